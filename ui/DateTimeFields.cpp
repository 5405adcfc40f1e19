#include "ui/DateTimeFields.h"

#include "ui/InterfaceLocale.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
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

// Typing a time as it is written, "06:30:00", fills the sections one after
// another. Two things in Qt stand in the way. Typed over a selection that
// spans several sections (Ctrl+A, Shift+End), the first character replaces
// the whole text and Qt keeps the old value of the first section: the typed
// hours were lost. The selection is narrowed to the section where it starts.
// And a section filled to its width moves on to the next by itself, so the
// separator typed after it moved on once more, into the seconds. A separator
// typed right after such a move is taken as already done.
class TypingOverSections : public QObject {
public:
    static constexpr const char* kName = "typingOverSections";
    TypingOverSections(QDateTimeEdit& field, QLineEdit& edit) : QObject(&field), field_(field), edit_(edit)
    {
        setObjectName(QLatin1String(kName));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &field_)
            return false;
        if (event->type() == QEvent::FocusOut || event->type() == QEvent::MouseButtonPress) {
            lastTypedIn_ = -1;
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty() || !text[0].isPrint() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            lastTypedIn_ = -1;
            return false;
        }
        const bool part = text[0].isLetterOrNumber();
        const bool movedOn = lastTypedIn_ >= 0 && field_.currentSectionIndex() != lastTypedIn_;
        lastTypedIn_ = -1;
        if (!part && movedOn)
            return true;
        if (edit_.hasSelectedText() && SpansSections(edit_.selectedText())) {
            edit_.setCursorPosition(edit_.selectionStart());
            field_.setSelectedSection(field_.currentSection());
        }
        if (part)
            lastTypedIn_ = field_.currentSectionIndex();
        return false;
    }

private:
    // A section of digits or letters ends where a separator begins.
    static bool SpansSections(const QString& selected)
    {
        bool inSection = false, ended = false;
        for (const QChar c : selected) {
            const bool part = c.isLetterOrNumber();
            if (part && ended)
                return true;
            if (!part && inSection)
                ended = true;
            inSection = inSection || part;
        }
        return false;
    }

    QDateTimeEdit& field_;
    QLineEdit& edit_;
    int lastTypedIn_ = -1; // the section the last character was typed into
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
    if (edit && !field.findChild<QObject*>(QLatin1String(TypingOverSections::kName), Qt::FindDirectChildrenOnly))
        field.installEventFilter(new TypingOverSections(field, *edit));
}

}  // namespace ui
