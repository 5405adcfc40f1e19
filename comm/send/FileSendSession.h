// What the send dialog does, without the dialog: it waits for the build
// thread's answer, hands the image to the serial engine when the screen's
// model has the serial bit and to lanpost when it has the Ethernet bit, and
// keeps every result as a coloured line with one progress bar.
//
// Everything runs on the user-interface thread: the engine's callbacks, the
// build answer and lanpost's notifications (sent to the dialog's window).
#pragma once

#include "comm/send/LanImageSend.h"
#include "comm/TransferProgress.h"
#include "comm/ReportColors.h"

#include <QStringList>

#include <cstdint>
#include <functional>

class NCommBox;
class NLanguage;
class NStream;

namespace sending {

struct SendServices {
    NCommBox* commBox = nullptr;           // null: no serial transfers
    const NLanguage* language = nullptr;   // texts; the keys themselves without
    QString tempDir;                       // scratch directory, ends with a separator
    LanPostFn postPacket;                  // empty: KQP_PostPacket
    // Where an Ethernet transfer's progress goes on when the dialog closes
    // before it ends (its answers then reach the main window): the count and
    // the blocks acknowledged so far.
    std::function<void(std::int32_t maximum, std::int32_t position)> continueProgress;
};

class FileSendSession {
public:
    // Becomes the engine's report and progress receiver until Close: of the
    // answers to its own requests, and of the download it starts.
    FileSendSession(SendTarget target, SendServices services);
    ~FileSendSession();
    FileSendSession(const FileSendSession&) = delete;
    FileSendSession& operator=(const FileSendSession&) = delete;

    // The dialog's window: answer window of the build and of lanpost.
    void SetWindow(platform::HWND window) { window_ = window; }
    platform::HWND Window() const { return window_; }
    void SetContinueProgress(std::function<void(std::int32_t maximum, std::int32_t position)> sink)
    {
        services_.continueProgress = std::move(sink);
    }

    // The dialog is shown: "GeneratingData" in green.
    void Show();
    // The dialog closes: later serial results, and those of a download it
    // started that still runs, go to the main window.
    void Close();

    // The build thread's answers.
    void DataCreated(const NStream& image, std::int32_t jobIndex);
    void DataFailed(const QString& error);
    // lanpost's notifications; every other message passes without effect.
    void LanMessage(const platform::Message& msg);

    // The report callbacks.
    void CommReport(const QString& text, TColor color);
    void CommProgress(std::int32_t position);
    void LanReport(const QString& text, TColor color, NStream* data);
    void LanProgress(std::int32_t value, std::int32_t flag);
    void CommTransferEnded(bool completed);

    const QStringList& Lines() const { return lines_; }
    QString Html() const { return lines_.join(QString()); }
    std::int32_t Maximum() const { return progress_.maximum; }
    std::int32_t Position() const { return progress_.position; }
    // The temporary image file of the last Ethernet send (empty before).
    const QString& TempFile() const { return tempFile_; }

    // Called after every change of the lines or the progress.
    std::function<void()> OnChanged;

private:
    QString GetParam(const QString& key) const;
    void Changed();
    // "Waiting to send", or the earlier transfer to the same controller this
    // send waits for, with its progress.
    QString WaitingText() const;
    void ShowWaiting();
    void StopWaiting();

    SendTarget target_;
    SendServices services_;
    platform::HWND window_ = 0;
    bool callbacksInstalled_ = false;
    std::uint32_t serialTransfer_ = 0;  // the engine's download this dialog started
    QStringList lines_;
    TransferProgress progress_;
    // Whether the transfer the bar shows goes over Ethernet (the main window
    // takes it over when the dialog closes first).
    bool lanTransfer_ = false;
    QString tempFile_;
    std::uint32_t lanTag_ = 0;
    qsizetype waitingLine_ = -1;  // the line ShowWaiting rewrites, while lanpost has not answered
    int waitListener_ = 0;
};

} // namespace sending
