// The send dialog: shows the build of the current screen and every result of
// sending it to its controller, as coloured lines and one progress bar.
//
// Wiring (main window, send command):
//   TFileSendForm form(screen, compiler, settings, language, &commBox, buildThread);
//   form.exec();
// The constructor posts the build request (job index 0, this window as the
// answer window); the request shares the compiler, so closing the dialog
// before the answer leaves the build whole (its answer is then dropped).
#pragma once

#include "comm/send/FileSendSession.h"

#include "platform/qt/QtWindow.h"

#include <QDialog>

#include <memory>

class IScreenCompiler;
class NCommBox;
class NCreateDataThread;
class NkqFile;
class NLanguage;
class NSetting;
class QLabel;
class QProgressBar;
class QScrollArea;

class TFileSendForm : public QDialog {
public:
    TFileSendForm(NkqFile* screen, std::shared_ptr<IScreenCompiler> compiler, NSetting& settings, NLanguage& language,
                  NCommBox* commBox, NCreateDataThread& buildThread, QWidget* parent = nullptr,
                  sending::LanPostFn postPacket = {});
    ~TFileSendForm() override;

    platform::HWND Handle() const { return window_ ? window_->Handle() : 0; }
    // False when the build thread refused the request (it is shutting down).
    bool BuildRequested() const { return buildRequested_; }
    const sending::FileSendSession& Session() const { return *session_; }
    // Where an Ethernet transfer still running when the window closes shows
    // its progress from then on (the main window's status bar).
    void ContinueProgressIn(std::function<void(std::int32_t maximum, std::int32_t position)> sink)
    {
        session_->SetContinueProgress(std::move(sink));
    }

    // The window procedure: lanpost's notifications and the build answers.
    platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();

    std::unique_ptr<sending::FileSendSession> session_;
    QLabel* Feedback = nullptr;
    QScrollArea* feedbackArea_ = nullptr;
    QProgressBar* progress = nullptr;
    bool shown_ = false;
    bool buildRequested_ = false;
    std::unique_ptr<platform::QtWindow> window_;   // last: unregistered first
};
