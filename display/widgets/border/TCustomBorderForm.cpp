/*
 * Builds the custom border dialog around a CustomBorderEditor: a top panel with two spin boxes,
 * four colour toggle buttons and OK, and a grey panel below holding the grid picture. Mouse events
 * on the grid label reach the editor through the label's three callbacks, and each press, and each
 * move while painting, redraws the grid through ShowGrid, which also resizes the dialog to fit it.
 * Spin box changes go to the editor's SizeChanged, and OK calls Confirm before accepting. Captions
 * are looked up through getParam each time the program shows the dialog.
 */
#include "display/widgets/border/TCustomBorderForm.h"
#include "ui/DigitFields.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace borderedit {

void BorderImage::mousePressEvent(QMouseEvent* event)
{
    // The position is in the label's own coordinates, which match the grid image's pixels because
    // ShowGrid sizes the label to the image; nothing happens while onDown is unset.
    if (onDown)
        onDown(event->position().toPoint(), event->button());
}

void BorderImage::mouseMoveEvent(QMouseEvent* event)
{
    if (onMove)
        onMove(event->position().toPoint());
}

// A release carries no position, so the editor is told only that the stroke ends.
void BorderImage::mouseReleaseEvent(QMouseEvent*)
{
    if (onUp)
        onUp();
}

}  // namespace borderedit

namespace {

// A 16x16 solid square of the colour, used as a colour button's icon.
QIcon Swatch(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

}  // namespace

TCustomBorderForm::TCustomBorderForm(NStream* stream, std::function<QString(const QString&)> getParam,
                                     QWidget* parent)
    : QDialog(parent), editor_(stream), getParam_(std::move(getParam))
{
    setObjectName(QStringLiteral("TCustomBorderForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    AdvPanel1 = new QWidget(this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setFixedHeight(30);
    widthLabel = new QLabel(AdvPanel1);
    widthEdit = new ui::DigitSpinBox(AdvPanel1);
    widthEdit->setObjectName(QStringLiteral("widthEdit"));
    widthEdit->setRange(borderedit::kMinLength, borderedit::kMaxLength);
    heightLabel = new QLabel(AdvPanel1);
    heightEdit = new ui::DigitSpinBox(AdvPanel1);
    heightEdit->setObjectName(QStringLiteral("heightEdit"));
    heightEdit->setRange(borderedit::kMinWidth, borderedit::kMaxWidth);
    for (QLabel* label : {widthLabel, heightLabel})
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* top = new QHBoxLayout(AdvPanel1);
    top->setContentsMargins(4, 0, 4, 0);
    top->addWidget(widthLabel);
    top->addWidget(widthEdit);
    top->addWidget(heightLabel);
    top->addWidget(heightEdit);
    // Indexed by tag 0 to 3, the same tag passed to PaintColor and stored as the "Tag" property
    // that btnRedClick reads back.
    const char* names[] = {"btnRed", "btnGreen", "btnYellow", "btnBlack"};
    for (int tag = 0; tag < 4; ++tag) {
        auto* b = new QToolButton(AdvPanel1);
        b->setObjectName(QString::fromLatin1(names[tag]));
        b->setCheckable(true);
        b->setProperty("Tag", tag);
        b->setIcon(Swatch(borderedit::ColorOf(borderedit::PaintColor(tag))));
        connect(b, &QToolButton::clicked, this, [this, tag] { btnRedClick(tag); });
        colorButtons[std::size_t(tag)] = b;
        top->addWidget(b);
    }
    top->addStretch(1);
    btnOK = new QPushButton(AdvPanel1);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    top->addWidget(btnOK);

    AdvPanel2 = new QWidget(this);
    AdvPanel2->setObjectName(QStringLiteral("AdvPanel2"));
    AdvPanel2->setAutoFillBackground(true);
    QPalette grey = AdvPanel2->palette();
    grey.setColor(QPalette::Window, borderedit::kGridGrey);
    AdvPanel2->setPalette(grey);
    AdvPanel2->setFocusPolicy(Qt::StrongFocus);
    // Cells are picked by their position from the left of the pattern.
    AdvPanel2->setLayoutDirection(Qt::LeftToRight);
    borderImage = new borderedit::BorderImage(AdvPanel2);
    borderImage->setObjectName(QStringLiteral("borderImage"));
    auto* centre = new QGridLayout(AdvPanel2);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(borderImage, 0, 0, Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(AdvPanel1);
    layout->addWidget(AdvPanel2, 1);

    // The grid is redrawn after the press so that a single click shows its painted cell at once.
    borderImage->onDown = [this](QPoint p, Qt::MouseButton b) {
        editor_.MouseDown(p, b);
        ShowGrid();
    };
    // Moves while no stroke is being painted are dropped, so hovering over the grid does not
    // redraw it.
    borderImage->onMove = [this](QPoint p) {
        if (!editor_.Painting())
            return;
        editor_.MouseMove(p);
        ShowGrid();
    };
    borderImage->onUp = [this] { editor_.MouseUp(); };

    // The first values are set before valueChanged is connected and with loading_ set, so
    // widthEditChange does not send them back to the editor.
    loading_ = true;
    widthEdit->setValue(editor_.Length());
    heightEdit->setValue(editor_.Width());
    loading_ = false;
    connect(widthEdit, &QSpinBox::valueChanged, this, [this] { widthEditChange(); });
    // Both spin boxes use the same handler, which passes both values to the editor together.
    connect(heightEdit, &QSpinBox::valueChanged, this, [this] { widthEditChange(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Starts with red chosen: the editor's colour is set and only the red button is checked.
    btnRedClick(borderedit::PaintRed);
    ShowGrid();
}

void TCustomBorderForm::SetMaxHeight(int maxBorderWidth)
{
    editor_.SetMaxHeight(maxBorderWidth);
    // Blocks valueChanged while the maximum and value change, so the width the editor holds after
    // SetMaxHeight is shown without being sent back through widthEditChange.
    const QSignalBlocker block(heightEdit);
    heightEdit->setMaximum(editor_.MaxWidth());
    heightEdit->setValue(editor_.Width());
    ShowGrid();
}

void TCustomBorderForm::ApplyCaptions()
{
    // Without getParam, each caption is its key.
    const auto GetParam = [this](const char* key) {
        return getParam_ ? getParam_(QString::fromLatin1(key)) : QString::fromLatin1(key);
    };
    setWindowTitle(GetParam("Custom"));
    widthLabel->setText(GetParam("Width"));
    heightLabel->setText(GetParam("Height"));
    btnOK->setText(GetParam("OK"));
}

void TCustomBorderForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, do not rerun FormShow.
    if (!event->spontaneous())
        FormShow();
}

void TCustomBorderForm::FormShow()
{
    ApplyCaptions();
    editor_.FormShow();
    ShowGrid();
    // The grid panel takes keyboard focus, as its policy is StrongFocus.
    AdvPanel2->setFocus();
}

void TCustomBorderForm::ShowGrid()
{
    const QImage& grid = editor_.Grid();
    borderImage->setPixmap(QPixmap::fromImage(grid));
    borderImage->setFixedSize(grid.size());
    // WindowSize gives the outer window size for the grid; subtracting the title bar and both
    // frame sides gives the client size, kept at least as tall as the tool panel plus the grid.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QSize size = borderedit::WindowSize(grid.size(), frame, frame, caption);
    // The client area: the tool panel on top, the grid panel below.
    setFixedSize(size.width() - 2 * frame, std::max(size.height() - caption - 2 * frame, AdvPanel1->height() + grid.height()));
}

void TCustomBorderForm::widthEditChange()
{
    // Set only while the constructor sets the first values.
    if (loading_)
        return;
    editor_.SizeChanged(widthEdit->value(), heightEdit->value());
    ShowGrid();
}

void TCustomBorderForm::btnRedClick(int tag)
{
    editor_.SetColor(borderedit::PaintColor(tag));
    // Exactly the button whose tag matches stays checked, so the buttons act as one choice.
    for (auto* b : colorButtons)
        b->setChecked(b->property("Tag").toInt() == tag);
}

void TCustomBorderForm::btnOKClick()
{
    // The editor saves before accept closes the dialog and ends its exec.
    editor_.Confirm();
    accept();
}
