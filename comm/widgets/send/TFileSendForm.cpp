/*
 * Builds the send dialog: a scrolling rich-text report above one progress bar, both redrawn from a
 * FileSendSession each time it reports a change. The constructor gives the session the comm box,
 * language, scratch directory and packet poster. It then creates a window handle through which
 * lanpost notifications and build-thread answers arrive. WndProc passes lanpost messages to
 * LanMessage and build answers to DataCreated or DataFailed. The session is shown on the first
 * showing only and closed both in done and in the destructor.
 */
#include "comm/widgets/send/TFileSendForm.h"

#include "comm/widgets/NoDefaultButton.h"

#include "comm/widgets/send/BuildRequests.h"

#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NStream.h"
#include "document/NkqFile.h"
#include "display/pipeline/NCreateDataThread.h"
#include "lanpost/lanpost.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

TFileSendForm::TFileSendForm(NkqFile* screen, std::shared_ptr<IScreenCompiler> compiler, NSetting& settings, NLanguage& language,
                             NCommBox* commBox, NCreateDataThread& buildThread, QWidget* parent,
                             sending::LanPostFn postPacket)
    : QDialog(parent)
{
    commui::NoDefaultButton(*this);
    setObjectName(QStringLiteral("TFileSendForm"));
    setWindowTitle(language.GetParam(QStringLiteral("send")));
    resize(420, 260);

    auto* group = new QGroupBox(this);
    group->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid silver; border-radius: 6px; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->addWidget(group);
    auto* inner = new QVBoxLayout(group);

    feedbackArea_ = new QScrollArea(group);
    feedbackArea_->setWidgetResizable(true);
    feedbackArea_->setStyleSheet(QStringLiteral("QScrollArea { background: white; border: 1px solid silver; }"));
    Feedback = new QLabel(feedbackArea_);
    Feedback->setObjectName(QStringLiteral("Feedback"));
    Feedback->setTextFormat(Qt::RichText);
    Feedback->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Feedback->setWordWrap(true);
    Feedback->setContentsMargins(5, 5, 5, 5);
    Feedback->setStyleSheet(QStringLiteral("background: white;"));
    feedbackArea_->setWidget(Feedback);
    inner->addWidget(feedbackArea_, 1);

    progress = new QProgressBar(group);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setFixedHeight(20);
    progress->setTextVisible(false);
    inner->addWidget(progress);

    sending::SendServices services;
    services.commBox = commBox;
    services.language = &language;
    services.tempDir = settings.tempDir;
    services.postPacket = std::move(postPacket);
    // A null screen gives the session a default-constructed target, but the session is still
    // created, so Refresh and WndProc always have one to work with.
    session_ = std::make_unique<sending::FileSendSession>(
        screen ? sending::SendTarget::Of(*screen) : sending::SendTarget{}, std::move(services));
    // OnChanged is wired before the first Refresh, so every change the session reports after
    // construction repaints the report and the bar.
    session_->OnChanged = [this] { Refresh(); };
    Refresh();

    window_ = std::make_unique<platform::QtWindow>(
        this, [this](platform::UINT m, platform::WPARAM w, platform::LPARAM l) { return WndProc(m, w, l); });
    session_->SetWindow(window_->Handle());
    // buildRequested_ stays false when no compiler is given and when PostBuildRequest returns
    // false; the request uses job index 0 and this window's handle as the answer window.
    if (compiler)
        buildRequested_ = PostBuildRequest(buildThread, std::move(compiler), window_->Handle(), 0);
}

TFileSendForm::~TFileSendForm()
{
    // The window handle is destroyed first, so WndProc is no longer reached while the session is
    // being closed.
    window_.reset();
    session_->Close();
}

platform::LRESULT TFileSendForm::WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (msg == WM_KQP_ERROR || msg == WM_KQP_REPLY)
        session_->LanMessage({Handle(), msg, wParam, lParam});
    else
        TakeBuildAnswer(
            msg, wParam, [this](const CreateDataParams& r) { session_->DataCreated(*r.stream, r.index); },
            [this](const CreateDataParams& r) { session_->DataFailed(r.error); });
    return 0;
}

void TFileSendForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // shown_ makes Show run on the first showing only; hiding the dialog and showing it again does
    // not call it a second time.
    if (!shown_) {
        shown_ = true;
        session_->Show();
    }
}

void TFileSendForm::done(int result)
{
    // The session is closed before the dialog finishes, on every way out that passes through done.
    session_->Close();
    QDialog::done(result);
}

void TFileSendForm::Refresh()
{
    Feedback->setText(session_->Html());
    // Clamping the maximum to 1 keeps a plain bar when the session reports 0, because Qt draws a
    // range of 0..0 as a busy indicator; with Maximum 0 and Position 0 the range becomes 0..1 and
    // the bar shows empty.
    progress->setMaximum(std::max(session_->Maximum(), 1));
    progress->setValue(session_->Position());
    // The newest line stays in view once the label has been laid out again.
    QTimer::singleShot(0, this, [this] {
        if (QScrollBar* bar = feedbackArea_->verticalScrollBar())
            bar->setValue(bar->maximum());
    });
}
