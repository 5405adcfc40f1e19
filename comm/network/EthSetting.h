// The logic of the Ethernet settings window for one screen's fixed address
// (its NETHERNETTYPE record; `mode` is never changed). Three pages: change the
// address the program keeps; set a new address in the controller and, when it
// confirms, in the program; scan the network and take a found controller's
// address. The window mirrors this state in its controls.
#pragma once

#include "comm/network/DeviceList.h"
#include "comm/network/LanLink.h"

#include <functional>
#include <optional>
#include <vector>

struct NETHERNETTYPE;

namespace network {

class EthSetting {
public:
    enum Page { ChangePage = 0, SettingPage = 1, ScanPage = 2 };

    // `record` is not owned and must outlive this object.
    EthSetting(NETHERNETTYPE& record, ScreenList screens, TextLookup text);

    void SetWindow(platform::HWND window) { window_ = window; }
    void SetPoster(PacketPoster poster) { poster_ = std::move(poster); }
    void SetClock(std::function<QTime()> now) { now_ = std::move(now); }

    // ---- state shown by the window
    int page = ChangePage;
    QString ecIPAddr, ecNetMask, ecGateWay;
    QString esIPAddr, esNetMask, esGateWay;
    bool useMac = false;
    bool udp = false;  // rbUDP checked; rbTCP otherwise
    RandomMac mac;
    std::vector<DeviceRow> rows;
    int selected = -1;
    bool scanning = false;  // btnScanScanning disabled
    Feedback sFeedback, scanFeedback;

    std::function<void(const QString& text)> OnMessageBox;
    // The window closes (after a change or an association).
    std::function<void()> OnClose;

    // ---- handlers
    void NewRandomMac();
    void NewRandomMac(RandomMac drawn);
    QString MacShown() const;
    void ChangeApply();
    void SettingApply();
    void Scan();
    void Associate();
    void LanReport(const QString& text, TColor color, NStream* data);

    const NETHERNETTYPE& Record() const { return record_; }

private:
    QString GetParam(const char* key) const { return text_ ? text_(QString::fromLatin1(key)) : QString::fromLatin1(key); }
    bool Check(const QString& ip, const QString& mask, const QString& gateway, std::uint32_t (&out)[3]);
    // Stores the three addresses as kept (without blanks around them); false,
    // with the record unchanged, when one of them is refused.
    bool Keep(const QString& ip, const QString& mask, const QString& gateway);
    void Close();

    NETHERNETTYPE& record_;
    // The addresses of the request now waiting for the controller's
    // confirmation, as typed when it was sent.
    std::optional<DeviceRow> sent_;
    ScreenList screens_;
    TextLookup text_;
    platform::HWND window_ = 0;
    PacketPoster poster_ = LanpostPoster();
    std::function<QTime()> now_ = [] { return QTime::currentTime(); };
};

}  // namespace network
