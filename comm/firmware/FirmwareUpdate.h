// What the firmware update window does, without the window: reads the
// controller's firmware version and manufacturing date, and sends a firmware
// file, over the serial link first (model bit 1) and then over Ethernet
// (bit 4), always to the editor's current screen. Every report is kept as a
// coloured line; the window shows them.
#pragma once

#include "comm/firmware/ControllerTarget.h"
#include "comm/ReportColors.h"
#include "comm/TransferProgress.h"

#include "platform/Messages.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class NCommBox;
class NkqFile;
class NStream;

struct FirmwareReportLine {
    QString text;
    TColor color = 0;
    bool operator==(const FirmwareReportLine&) const = default;
};

class FirmwareUpdate {
public:
    using ScreenSource = std::function<NkqFile*()>;

    // `box` may be null (no serial engine); `window` receives lanpost's answers
    // and passes them to HandleMessage.
    FirmwareUpdate(ScreenSource currentScreen, NCommBox* box, LanPoster post, platform::HWND window);
    ~FirmwareUpdate();
    FirmwareUpdate(const FirmwareUpdate&) = delete;
    FirmwareUpdate& operator=(const FirmwareUpdate&) = delete;

    // Takes the serial engine's report and progress callbacks (window shown)
    // and gives them back (window closed). The destructor detaches too.
    void Attach();
    void Detach();

    void SetWindow(platform::HWND window) { window_ = window; }

    // Asks for the firmware version (the serial engine then asks for the date
    // by itself) and, over Ethernet, for version (5) and date (7).
    void GetVersion();
    // Sends the firmware file at `path`. Over the serial link the progress
    // maximum becomes the engine's packet count (0 when it refused the file).
    void UpdateFirmware(const QString& path);

    // Every message of the window: lanpost's answers become lines and progress.
    void HandleMessage(const platform::Message& msg);

    void ClearLines();
    const std::vector<FirmwareReportLine>& Lines() const { return lines_; }
    std::int32_t ProgressMaximum() const { return progress_.maximum; }
    std::int32_t ProgressPosition() const { return progress_.position; }

    // Called after every change of the lines or the progress.
    std::function<void()> onChanged;

    // Callbacks as the serial engine and the reply translation call them.
    void CommReport(const QString& text, TColor color);
    void CommProgress(std::int32_t position);
    void LanProgress(std::int32_t value, std::int32_t flag);
    void CommTransferEnded(bool completed);

private:
    void AddLine(const QString& text, TColor color);
    void Changed();
    // A text of the window's language.
    QString Text(const char* key) const;
    // A fixed address that is not an IPv4 address: reported as lanpost
    // reports a malformed request; nothing is sent.
    void RefuseAddress();

    ScreenSource currentScreen_;
    NCommBox* box_;
    LanPoster post_;
    platform::HWND window_;
    bool attached_ = false;
    std::uint32_t serialTransfer_ = 0;  // the engine's update this window started
    std::vector<FirmwareReportLine> lines_;
    TransferProgress progress_;
};
