// The logic of the IP management window: scanning the network for controllers,
// setting a controller's address (and optionally a new MAC address) by
// broadcast, and associating a found controller with an open screen by copying
// its addresses into the screen's fixed address. The window mirrors this state
// in its controls; it reads the edits into the public fields before calling.
#pragma once

#include "comm/network/DeviceList.h"
#include "comm/network/LanLink.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace network {

class IpManagement {
public:
    IpManagement(ScreenList screens, TextLookup text);

    void SetWindow(platform::HWND window) { window_ = window; }
    void SetPoster(PacketPoster poster) { poster_ = std::move(poster); }
    void SetCommFlagsSource(std::function<std::uint8_t(const NkqFile&)> flagsOf) { flagsOf_ = std::move(flagsOf); }
    void SetClock(std::function<QTime()> now) { now_ = std::move(now); }

    // ---- state shown by the window
    std::vector<DeviceRow> rows;
    int selected = -1;  // row index or -1
    QString editIPAddr, editNetMask, editGateWay, editMacAddr;
    bool reSetting = false;  // IPAddrReSetting
    bool useMac = false;
    QStringList associatedList;
    int associatedIndex = -1;  // -1: nothing selected
    bool scanning = false;     // AdvPanel1 and btnScan disabled
    Feedback feedback;

    // Called with a text for a message box.
    std::function<void(const QString& text)> OnMessageBox;

    // ---- handlers
    void FormShow();
    void Scan();
    void LanReport(const QString& text, TColor color, NStream* data);
    void SelectRow(int row);
    void SetReSetting(bool checked);
    void SetUseMac(bool checked);
    void GetMac();
    void Setting();

private:
    QString GetParam(const char* key) const { return text_ ? text_(QString::fromLatin1(key)) : QString::fromLatin1(key); }
    void UpdateAssociation(DeviceRow& row) const;
    void AssociateSelected();
    // The entry of associatedList the selected row is linked to; 0 ("don't
    // change") for a row linked to no screen and when no row is selected.
    int LinkOfSelected() const;
    bool CheckAddresses(std::uint32_t& ip, std::uint32_t& mask, std::uint32_t& gateway);

    // The row and addresses of the request now waiting for the controller's
    // confirmation, as they were when it was sent.
    std::optional<DeviceRow> sent_;
    int sentRow_ = -1;
    ScreenList screens_;
    TextLookup text_;
    platform::HWND window_ = 0;
    PacketPoster poster_ = LanpostPoster();
    std::function<std::uint8_t(const NkqFile&)> flagsOf_;
    std::function<QTime()> now_ = [] { return QTime::currentTime(); };
};

}  // namespace network
