/*
 * Drives the Ethernet settings window for one screen's record. Each apply handler checks the typed
 * addresses before acting, and LanReport routes lanpost reports into the scan list or a page's
 * feedback line. The record changes only on a change apply, on an association of a scanned row, or
 * on the controller's confirmation of a setting request. Between SettingApply and that
 * confirmation, the typed addresses wait in sent_.
 */
#include "comm/network/EthSetting.h"

#include "comm/HostAddress.h"

#include "document/NkqFile.h"

namespace network {

EthSetting::EthSetting(NETHERNETTYPE& record, ScreenList screens, TextLookup text)
    : record_(record), screens_(std::move(screens)), text_(std::move(text))
{
    // Both pages start from the addresses the record holds now, so either page can be applied
    // unchanged.
    ecIPAddr = esIPAddr = record_.hostAddr;
    ecNetMask = esNetMask = record_.netMark;
    ecGateWay = esGateWay = record_.routerAddr;
    NewRandomMac();
}

void EthSetting::NewRandomMac()
{
    NewRandomMac(RandomMac::Draw());
}

void EthSetting::NewRandomMac(RandomMac drawn)
{
    mac = drawn;
}

QString EthSetting::MacShown() const
{
    return MacText(mac.Pairs(), QStringLiteral(" - "));
}

bool EthSetting::Check(const QString& ip, const QString& mask, const QString& gateway, std::uint32_t (&out)[3])
{
    const QString* texts[] = {&ip, &mask, &gateway};
    const char* keys[] = {"IPAddress", "NetMark", "RouterAddress"};
    for (int i = 0; i < 3; ++i) {
        // The IP must be a usable host address, while mask and gateway need only be dotted
        // addresses. The first refused field is named in the message, and the later entries of out
        // stay unwritten.
        out[i] = i == 0 ? ParseHostField(*texts[i]) : ParseAddress(*texts[i]);
        if (out[i] == kInvalidAddress) {
            if (OnMessageBox)
                OnMessageBox(QStringLiteral("ERROR : ") + GetParam(keys[i]));
            return false;
        }
    }
    return true;
}

void EthSetting::Close()
{
    if (OnClose)
        OnClose();
}

bool EthSetting::Keep(const QString& ip, const QString& mask, const QString& gateway)
{
    // The two leading fields stay empty; only the three addresses reach the record.
    const auto kept = KeptAddresses({{}, {}, ip, mask, gateway});
    if (!kept)
        return false;
    AssignRow(*kept, record_);
    return true;
}

void EthSetting::ChangeApply()
{
    std::uint32_t a[3];
    if (!Check(ecIPAddr, ecNetMask, ecGateWay, a))
        return;
    Keep(ecIPAddr, ecNetMask, ecGateWay);
    Close();
}

void EthSetting::SettingApply()
{
    std::uint32_t a[3];
    if (!Check(esIPAddr, esNetMask, esGateWay, a))
        return;
    // No current MAC is passed, so this is the 20-byte form of the request, carrying the MAC shown
    // in the window.
    const auto data = SetAddressRequest(a[0], a[1], a[2], mac.Pairs(), std::nullopt);
    LanTarget target = BroadcastTarget();
    if (!udp) {
        // TCP goes to the address the controller has now (before the change).
        const auto host = ParseHostAddress(record_.hostAddr);
        if (!host) {
            // Nothing is posted, and sent_ keeps its earlier value.
            RefuseRequest(window_);
            return;
        }
        target = {KQP_TRANSPORT_TCP, *host};
    }
    PostRequest(poster_, target, kCmdSetAddress, useMac ? kSetAddressWithMac : kSetAddressKeepMac, kSetAddressWord2,
                data, window_);
    // This overwrites any earlier unconfirmed request, so only the last one sent can be confirmed.
    sent_ = DeviceRow{{}, {}, esIPAddr, esNetMask, esGateWay};
}

void EthSetting::Scan()
{
    rows.clear();
    selected = -1;
    PostRequest(poster_, BroadcastTarget(), kCmdScan, 0, 0, {}, window_);
    scanning = true;
    scanFeedback = {GetParam("Scanning") + QStringLiteral("..."), clReportGreen};
}

void EthSetting::Associate()
{
    if (selected < 0 || selected >= int(rows.size())) {
        if (OnMessageBox)
            OnMessageBox(GetParam("PleaseSelectAItem"));
        return;
    }
    AssignRow(rows[std::size_t(selected)], record_);
    Close();
}

void EthSetting::LanReport(const QString& text, TColor color, NStream* data)
{
    // Scan answers fill the list whatever page is shown: they are never a
    // result of the setting page.
    if (color == clReportGreen && data) {
        // A reply that decodes to no row is dropped. Data reports never touch the feedback lines
        // or the scanning flag.
        if (auto row = RowFromReply(*data)) {
            // Only screens with a nonzero ethernet mode are compared; when several match, the last
            // one's name wins.
            if (screens_)
                for (NkqFile* file : screens_())
                    if (file && file->ethernet.mode != 0 && RowMatches(*row, *file))
                        row->caption = file->fileName;
            rows.push_back(*row);
        }
        return;
    }
    // Scanning stops at the completion text, at any red report, or at any other report while the
    // scan page is shown.
    const bool scanEnd =
        scanning && (text == GetParam("ScanningComplete") || page == ScanPage || color == clReportRed);
    if (scanEnd)
        scanning = false;
    switch (page) {
    case SettingPage:
        sFeedback = {ReportLine(text, now_()), color};
        // Only the controller's confirmation of the new address moves the
        // record; other green lines (a scan ending) are no such confirmation.
        // It confirms the addresses that were sent, whatever the fields hold now.
        if (color == clReportGreen && text == GetParam("EthernetAddressSettingSuccess") && sent_) {
            Keep(sent_->ip, sent_->mask, sent_->gateway);
            sent_.reset();
        }
        break;
    case ScanPage:
        scanFeedback = {ReportLine(text, now_()), color};
        break;
    default:
        break;
    }
}

}  // namespace network
