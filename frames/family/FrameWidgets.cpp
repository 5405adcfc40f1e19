#include "frames/family/FrameWidgets.h"

#include "ui/DigitFields.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace frames {

namespace {

// Widens a box's drop-down list to its entries as it opens. The list opens as
// wide as the box, which is as wide as its longest entry; but the list draws
// its entries as menu items, beside a check column, and shortened the longer
// ones in the middle ("Красный" read "Кр...ый").
class WholeEntriesList : public QObject {
public:
    static constexpr const char* kName = "wholeEntriesList";

    explicit WholeEntriesList(QComboBox& combo) : QObject(&combo), combo_(combo)
    {
        setObjectName(QLatin1String(kName));
        combo.view()->window()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            Widen(*static_cast<QWidget*>(watched));
        return false;
    }

private:
    void Widen(QWidget& popup) const
    {
        QAbstractItemView* list = combo_.view();
        // The entries' width, and what the list keeps around them (frames,
        // margins, a scroll bar).
        const int need = list->sizeHintForColumn(combo_.modelColumn()) + popup.width() - list->viewport()->width();
        if (need <= popup.width())
            return;
        QRect place = popup.geometry();
        if (combo_.layoutDirection() == Qt::RightToLeft)
            place.setLeft(place.right() - need + 1);
        else
            place.setWidth(need);
        if (const QScreen* screen = combo_.screen()) {
            const QRect room = screen->availableGeometry();
            if (place.right() > room.right())
                place.moveRight(room.right());
            if (place.left() < room.left())
                place.moveLeft(room.left());
        }
        popup.setGeometry(place);
    }

    QComboBox& combo_;
};

}  // namespace

NumberEdit::NumberEdit(int maxChars, QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMaxLength(maxChars);
    setValidator(new ui::DigitsValidator(this));
    setText(QStringLiteral("0"));
}

int NumberEdit::Value() const { return text().toInt(); }

void NumberEdit::SetValue(int v) { setText(QString::number(v)); }

QSize NumberEdit::minimumSizeHint() const
{
    QSize size = QLineEdit::minimumSizeHint();
    // The text as QLineEdit lays it out: two pixels either side, inside the
    // text margins and the frame the style adds.
    const QMargins margins = textMargins();
    const QFontMetrics fm = fontMetrics();
    const QSize digits(fm.horizontalAdvance(QString(maxLength(), QLatin1Char('0'))) + 4 + margins.left() +
                           margins.right(),
                       fm.height());
    QStyleOptionFrame option;
    initStyleOption(&option);
    size.setWidth(std::max(size.width(), style()->sizeFromContents(QStyle::CT_LineEdit, &option, digits, this).width()));
    return size;
}

void AddSwatch(QComboBox& combo, const QString& text, QColor colour)
{
    QPixmap swatch(12, 12);
    swatch.fill(colour);
    combo.addItem(QIcon(swatch), text, combo.count());
}

void FitEntries(QComboBox& combo)
{
    combo.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QSizePolicy policy = combo.sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Minimum);
    combo.setSizePolicy(policy);
    if (!combo.findChild<QObject*>(QLatin1String(WholeEntriesList::kName), Qt::FindDirectChildrenOnly))
        new WholeEntriesList(combo);
}

int SelectById(QComboBox& combo, int id)
{
    const int i = combo.findData(id);
    combo.setCurrentIndex(i);
    return i;
}

int SelectedId(const QComboBox& combo, int fallback)
{
    const QVariant data = combo.currentData();
    return data.isValid() ? data.toInt() : fallback;
}

void SelectIndex(QComboBox& combo, int index)
{
    combo.setCurrentIndex(index >= 0 && index < combo.count() ? index : -1);
}

QGroupBox* CaptionedPanel(const char* objectName, QWidget* parent)
{
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    return box;
}

}  // namespace frames
