#include "ui/DateTimeFields.h"

#include "ui/InterfaceLocale.h"

#include <QDateTimeEdit>

namespace ui {

void ReadInFormatOrder(QDateTimeEdit& field, const QString& format)
{
    // displayFormat() answers the format as given even while the field holds
    // it reversed; switching direction alone keeps the reversed sections, so
    // the format is set again once the field is left to right. The explicit
    // direction also keeps it left to right when the interface changes later.
    const QString wanted = format.isEmpty() ? field.displayFormat() : format;
    field.setLayoutDirection(Qt::LeftToRight);
    field.setLocale(InterfaceLocale());
    field.setDisplayFormat(wanted);
}

}  // namespace ui
