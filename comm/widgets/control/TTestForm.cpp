/*
 * Builds the screen test window's eight buttons from control::kTestCodes and sends the clicked
 * code to the current screen's controller through ScreenControlDialog::RunRequest, giving it both
 * the serial call TestScreen and an Ethernet request carrying the code. Reports are shown in
 * Label1 while the window is shown, and it is cleared on each showing.
 */
#include "comm/widgets/control/TTestForm.h"

#include "comm/control/ControlPayload.h"
#include "comm/NCommBox.h"
#include "document/NLanguage.h"
#include "document/NkqFile.h"
#include "comm/control/ReportLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Pictures of the seven test patterns.
QIcon PatternIcon(int code)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colors[3] = {QColor(255, 0, 0), QColor(0, 200, 0), QColor(255, 220, 0)};
    // Codes 0 to 2 pick a red, green or yellow filled circle.
    if (code < 3) {
        p.setBrush(colors[code]);
        p.setPen(Qt::NoPen);
        p.drawEllipse(2, 2, 16, 16);
        return QIcon(pm);
    }
    p.setPen(QPen(QColor(255, 0, 0), 2));
    for (int k = 2; k < 20; k += 5) {
        switch (code) {
        case 3: p.drawLine(1, k, 19, k); break;
        case 4: p.drawLine(k, 1, k, 19); break;
        case 5: p.drawLine(k - 10, 0, k + 10, 20); break;
        default: p.drawLine(k - 10, 20, k + 10, 0); break;
        }
    }
    return QIcon(pm);
}

} // namespace

TTestForm::TTestForm(NLanguage& language, NCommBox* box, control::CurrentFileGetter currentFile, QWidget* parent)
    : ScreenControlDialog(language, box, std::move(currentFile), parent)
{
    setObjectName(QStringLiteral("TTestForm"));

    auto* row = new QHBoxLayout;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* b = new QPushButton(this);
        // The first button is named btnYellow, the others AdvGlowButton1 to AdvGlowButton7.
        b->setObjectName(i == 0 ? QStringLiteral("btnYellow") : QStringLiteral("AdvGlowButton%1").arg(i));
        const std::uint16_t code = control::kTestCodes[i];
        b->setProperty("tag", int(code));
        // The quit code's button gets no icon or fixed size; a stretch before it sets it apart,
        // and FormShow gives the last button its text.
        if (code != control::kQuitTestCode) {
            b->setIcon(PatternIcon(int(code)));
            b->setFixedSize(25, 25);
        } else {
            row->addStretch();
        }
        // The code is captured by value, so each button sends its own.
        connect(b, &QPushButton::clicked, this, [this, code] { btnYellowClick(code); });
        row->addWidget(b);
        buttons[i] = b;
    }
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(Label1);
}

TTestForm::~TTestForm()
{
    if (shown_ && box_) {
        box_->OnReport = nullptr;
        box_->OnProgress = nullptr;
    }
}

void TTestForm::btnYellowClick(std::uint16_t code)
{
    // Without a current screen nothing is sent and no report appears.
    NkqFile* file = CurrentFile();
    if (!file)
        return;
    RunRequest(
        *file, [code](NCommBox& box) { box.TestScreen(code); }, control::EthernetRequest{19, code, 0, {}});
}

void TTestForm::ClearReport()
{
    Label1->clear();
}

void TTestForm::CommReport(const QString& text, TColor color)
{
    control::SetLabelColor(Label1, color);
    Label1->setText(control::ReportLine(text));
}

void TTestForm::FormShow()
{
    Label1->clear();
    // Title and quit text are read on every showing, so a language change shows the next time.
    setWindowTitle(language_.GetParam(QStringLiteral("ScreenTest")));
    buttons.back()->setText(language_.GetParam(QStringLiteral("QuitTest")));
    if (box_) {
        box_->OnReport = [this](const QString& t, TColor c) { CommReport(t, c); };
        box_->OnProgress = nullptr;
    }
}

void TTestForm::FormClose()
{
    shown_ = false;
    if (box_) {
        box_->OnReport = nullptr;
        box_->OnProgress = nullptr;
    }
}
