#include "frames/family/FrameWidgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace frames {

NumberEdit::NumberEdit(int maxChars, QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMaxLength(maxChars);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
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
