#include "family/FrameWidgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

#include <algorithm>

namespace frames {

namespace {

// Decimal digits only. The Persian (U+06F0-U+06F9) and Arabic-Indic
// (U+0660-U+0669) digits that keyboards of those languages type are turned
// into ASCII digits as they come in, so the edit's text is always ASCII.
class DigitsValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        for (QChar& c : input) {
            const char16_t u = c.unicode();
            if (u >= 0x06F0 && u <= 0x06F9)
                c = QChar(char16_t(u'0' + (u - 0x06F0)));
            else if (u >= 0x0660 && u <= 0x0669)
                c = QChar(char16_t(u'0' + (u - 0x0660)));
            else if (u < u'0' || u > u'9')
                return Invalid;
        }
        return Acceptable;
    }
};

}  // namespace

NumberEdit::NumberEdit(int maxChars, QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMaxLength(maxChars);
    setValidator(new DigitsValidator(this));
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
