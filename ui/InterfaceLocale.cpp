/*
 * Keeps the interface locale chosen last and Qt's own translator to match. The locale and the
 * translator live in statics for the program's life. UseInterfaceLocale removes the previous
 * translator before loading the new one, so at most one is installed, then hands the locale to
 * every date field and calendar already open. InterfaceLocale answers the stored locale, or the
 * system's before the first call.
 */
#include "ui/InterfaceLocale.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include <memory>
#include <optional>

namespace ui {

namespace {

std::optional<QLocale>& Chosen()
{
    static std::optional<QLocale> locale;
    return locale;
}

std::unique_ptr<QTranslator>& Installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

}  // namespace

bool UseInterfaceLocale(const QLocale& locale)
{
    Chosen() = locale;
    std::unique_ptr<QTranslator>& installed = Installed();
    // Installing or removing a translator tells every window of the change;
    // without either, the windows are told here.
    const bool swapped = installed != nullptr || locale.language() != QLocale::English;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    // English needs no file and counts as translated; for another language, a failed load leaves
    // no translator installed and returns false.
    bool translated = locale.language() == QLocale::English;
    if (!translated) {
        auto next = std::make_unique<QTranslator>();
        if (next->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(next.get());
            installed = std::move(next);
            translated = true;
        }
    }
    if (!swapped)
        for (QWidget* w : QApplication::topLevelWidgets())
            QCoreApplication::postEvent(w, new QEvent(QEvent::LanguageChange));
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<QDateTimeEdit*>(w) || qobject_cast<QCalendarWidget*>(w))
            w->setLocale(locale);
    return translated;
}

QLocale InterfaceLocale() { return Chosen().value_or(QLocale()); }

}  // namespace ui
