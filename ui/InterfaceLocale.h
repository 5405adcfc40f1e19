// Qt's own texts (message-box buttons, file and colour dialogs, calendar
// pop-ups) and the date fields in the language of the interface. Qt's
// translations come from its translations folder (qtbase_xx.qm); a language
// without one keeps Qt's English.
#pragma once

#include <QLocale>

namespace ui {

// Loads Qt's translations for `locale` in place of the previous ones (every
// window then receives a language change) and gives every date field and
// calendar, open or made later by NewDateTimeField, the locale's month and
// day names. Returns false when Qt has no translation for the language.
bool UseInterfaceLocale(const QLocale& locale);

// The locale set last; the system's until then.
QLocale InterfaceLocale();

}  // namespace ui
