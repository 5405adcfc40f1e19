/*
 * Hosts the firmware update dialog around a FirmwareUpdate engine. A platform window, created
 * first, supplies the handle given to the engine, and every message that window receives is passed
 * to the engine's HandleMessage. The buttons call GetVersion and UpdateFirmware. Whenever the
 * engine signals onChanged, Refresh appends its new report lines to the text view and mirrors its
 * progress. The engine is attached at creation and on each show, and detached on close, on done
 * and on destruction.
 */
#include "comm/widgets/firmware/TUpdateFirmwareForm.h"

#include "comm/widgets/NoDefaultButton.h"

#include "document/NLanguage.h"
#include "ui/FileDialogs.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

TUpdateFirmwareForm::TUpdateFirmwareForm(FirmwareUpdate::ScreenSource currentScreen, const NLanguage& language,
                                         NCommBox* box, LanPoster post, QWidget* parent)
    : QDialog(parent)
{
    commui::NoDefaultButton(*this);
    setObjectName(QStringLiteral("UpdateFirmwareForm"));
    setWindowTitle(language.GetParam(QStringLiteral("mUpdateFirmware")));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    getVersion = new QPushButton(language.GetParam(QStringLiteral("GetFirmwareVersion")), this);
    getVersion->setObjectName(QStringLiteral("getVersion"));
    getVersion->setFixedSize(160, 25);
    updateFirmware = new QPushButton(language.GetParam(QStringLiteral("mUpdateFirmware")), this);
    updateFirmware->setObjectName(QStringLiteral("updateFirmware"));
    updateFirmware->setFixedSize(160, 25);
    auto* group = new QGroupBox(this);
    auto* buttons = new QHBoxLayout(group);
    buttons->addWidget(getVersion);
    buttons->addWidget(updateFirmware);

    Feedback = new QTextEdit(this);
    Feedback->setObjectName(QStringLiteral("Feedback"));
    Feedback->setReadOnly(true);
    Feedback->setFrameShape(QFrame::NoFrame);
    // The filter goes on the viewport because that widget, not the text edit itself, receives the
    // view's mouse events.
    Feedback->viewport()->installEventFilter(this);
    auto* panel = new QFrame(this);
    panel->setStyleSheet(QStringLiteral("QFrame#FeedbackPanel { border: 1px solid silver; }"));
    panel->setObjectName(QStringLiteral("FeedbackPanel"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->addWidget(Feedback);

    updateProgress = new QProgressBar(this);
    updateProgress->setObjectName(QStringLiteral("updateProgress"));
    updateProgress->setFixedHeight(24);
    updateProgress->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(panel, 1);
    layout->addWidget(updateProgress);
    resize(420, 320);

    // window_ has to exist before logic_, which is constructed with its handle.
    window_ = std::make_unique<platform::QtWindow>(this, [this](platform::UINT msg, platform::WPARAM w,
                                                                platform::LPARAM l) -> platform::LRESULT {
        logic_->HandleMessage({Handle(), msg, w, l});
        return 0;
    });
    logic_ = std::make_unique<FirmwareUpdate>(std::move(currentScreen), box, std::move(post), window_->Handle());
    logic_->onChanged = [this] { Refresh(); };
    // The engine's callbacks belong to this window from its creation on.
    logic_->Attach();

    // Default chooser; a caller may replace chooseFile before the update button is used.
    chooseFile = [this](const QString& filter) { return ui::OpenFileName(this, QString(), QString(), filter); };
    connect(getVersion, &QPushButton::clicked, this, [this] { getVersionClick(); });
    connect(updateFirmware, &QPushButton::clicked, this, [this] { updateFirmwareClick(); });
    Refresh();
}

TUpdateFirmwareForm::~TUpdateFirmwareForm()
{
    // Unregister first so that no lanpost answer reaches a half-destroyed window.
    window_.reset();
    logic_->Detach();
}

void TUpdateFirmwareForm::getVersionClick()
{
    logic_->GetVersion();
}

void TUpdateFirmwareForm::updateFirmwareClick()
{
    // A cleared chooseFile or a cancelled dialog gives an empty path, and then nothing is sent.
    const QString path = chooseFile ? chooseFile(QStringLiteral("bin ( *.bin )")) : QString();
    if (path.isEmpty())
        return;
    logic_->UpdateFirmware(path);
}

void TUpdateFirmwareForm::FeedbackDblClick()
{
    logic_->ClearLines();
}

void TUpdateFirmwareForm::showEvent(QShowEvent* e)
{
    logic_->Attach();
    QDialog::showEvent(e);
}

void TUpdateFirmwareForm::closeEvent(QCloseEvent* e)
{
    // closeEvent and done both detach, since the dialog can end through the close button or
    // through accept or reject.
    logic_->Detach();
    QDialog::closeEvent(e);
}

void TUpdateFirmwareForm::done(int r)
{
    logic_->Detach();
    QDialog::done(r);
}

bool TUpdateFirmwareForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Feedback->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        FeedbackDblClick();
        // The double click is consumed, so the read-only view does not also select a word.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TUpdateFirmwareForm::Refresh()
{
    const auto& lines = logic_->Lines();
    if (lines.size() < shownLines_) {
        Feedback->clear();
        shownLines_ = 0;
    }
    for (; shownLines_ < lines.size(); ++shownLines_) {
        const FirmwareReportLine& line = lines[shownLines_];
        QTextCharFormat format;
        format.setForeground(QColor(ColorRed(line.color), ColorGreen(line.color), ColorBlue(line.color)));
        QTextCursor cursor(Feedback->document());
        cursor.movePosition(QTextCursor::End);
        // A block break goes only between lines, so the first line has no empty paragraph above
        // it.
        if (shownLines_ > 0)
            cursor.insertBlock();
        cursor.insertText(line.text, format);
    }
    // A maximum of 0 (a refused file) would turn the bar into a busy indicator.
    updateProgress->setMaximum(std::max(1, logic_->ProgressMaximum()));
    // The position is clamped into 0..maximum: with a maximum of 100, 120 shows as 100 and -5
    // shows as 0.
    updateProgress->setValue(std::clamp(logic_->ProgressPosition(), 0, updateProgress->maximum()));
}
