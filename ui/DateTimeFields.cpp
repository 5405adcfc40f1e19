#include "ui/DateTimeFields.h"

#include "ui/InterfaceLocale.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace ui {

namespace {

// One click puts the cursor into a section; the digits typed next replace
// that section. Qt would insert them beside the digits already there, which
// makes the value invalid, and nothing would change.
class SectionUnderClick : public QObject {
public:
    static constexpr const char* kName = "sectionUnderClick";
    SectionUnderClick(QDateTimeEdit& field, QLineEdit& edit) : QObject(&field), field_(field), edit_(edit)
    {
        setObjectName(QLatin1String(kName));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &edit_ && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !edit_.hasSelectedText())
            field_.setSelectedSection(field_.currentSection());
        return false;
    }

private:
    QDateTimeEdit& field_;
    QLineEdit& edit_;
};

}  // namespace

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
    auto* edit = field.findChild<QLineEdit*>();
    if (edit && !field.findChild<QObject*>(QLatin1String(SectionUnderClick::kName), Qt::FindDirectChildrenOnly))
        edit->installEventFilter(new SectionUnderClick(field, *edit));
}

}  // namespace ui
