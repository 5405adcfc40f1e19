#include "comm/network/IpManagement.h"

#include "document/NkqFile.h"

#include <algorithm>
#include <utility>

namespace network {

IpManagement::IpManagement(ScreenList screens, TextLookup text) : screens_(std::move(screens)), text_(std::move(text))
{
}

void IpManagement::FormShow()
{
    associatedList.clear();
    associatedList << QStringLiteral("--- ") + GetParam("DontChange") + QStringLiteral(" ---");
    if (screens_)
        for (NkqFile* file : screens_())
            if (file && IsFixedEthernetScreen(*file, flagsOf_))
                associatedList << file->fileName;
    // Rows found earlier stay, linked to the screens as they are now (a screen
    // may have been closed, renamed or given another address meanwhile).
    for (DeviceRow& row : rows) {
        row.caption.clear();
        UpdateAssociation(row);
    }
    // The window opens as new: no row selected, no address or MAC change
    // armed, the link box at its first entry, so that a key pressed at once
    // sends nothing to a controller.
    SelectRow(-1);
}

int IpManagement::LinkOfSelected() const
{
    if (selected < 0 || selected >= int(rows.size()))
        return 0;
    // A row linked to no screen shows the first entry: a change of its
    // addresses leaves every screen as it is.
    const QString& caption = rows[std::size_t(selected)].caption;
    return caption.isEmpty() ? 0 : int(std::max<qsizetype>(associatedList.indexOf(caption), 0));
}

void IpManagement::Scan()
{
    rows.clear();
    selected = -1;
    PostRequest(poster_, BroadcastTarget(), kCmdScan, 0, 0, {}, window_);
    scanning = true;
    feedback = {GetParam("Scanning") + QStringLiteral("......"), clReportGreen};
}

void IpManagement::UpdateAssociation(DeviceRow& row) const
{
    if (!screens_)
        return;
    for (NkqFile* file : screens_())
        if (file && IsFixedEthernetScreen(*file, flagsOf_) && RowMatches(row, *file))
            row.caption = file->fileName;  // a later match wins
}

void IpManagement::LanReport(const QString& text, TColor color, NStream* data)
{
    if (color == clReportGreen && data) {
        if (auto row = RowFromReply(*data)) {
            UpdateAssociation(*row);
            rows.push_back(*row);
        }
        return;
    }
    feedback = {ReportLine(text, now_()), color};
    // A scan ends with one final report: "ScanningComplete", or a lanpost
    // error; either way the window becomes usable again.
    if (text == GetParam("ScanningComplete") || (scanning && color == clReportRed))
        scanning = false;
    if (text == GetParam("EthernetAddressSettingSuccess") && sent_ && sentRow_ == selected && selected >= 0 &&
        selected < int(rows.size())) {
        // The row (and the associated screen) keep the addresses that were
        // sent, each alone without the blanks typed around it, as a scan
        // would show it; what the fields hold now may have been typed since.
        if (const auto sent = KeptAddresses(*std::exchange(sent_, std::nullopt))) {
            DeviceRow& row = rows[std::size_t(selected)];
            row.mac = sent->mac;
            row.ip = sent->ip;
            row.mask = sent->mask;
            row.gateway = sent->gateway;
            AssociateSelected();
        }
    }
}

void IpManagement::AssociateSelected()
{
    if (associatedIndex <= 0 || associatedIndex >= associatedList.size() || selected < 0 ||
        selected >= int(rows.size()))
        return;
    DeviceRow& row = rows[std::size_t(selected)];
    const QString name = associatedList[associatedIndex];
    row.caption = name;
    if (!screens_)
        return;
    for (NkqFile* file : screens_())
        if (file && file->fileName == name)
            AssignRow(row, file->ethernet);
}

void IpManagement::SelectRow(int row)
{
    SetReSetting(false);
    if (row < 0 || row >= int(rows.size())) {
        selected = -1;
        editIPAddr.clear();
        editNetMask.clear();
        editGateWay.clear();
        editMacAddr.clear();
        associatedIndex = 0;
        return;
    }
    selected = row;
    const DeviceRow& r = rows[std::size_t(row)];
    editIPAddr = r.ip;
    editNetMask = r.mask;
    editGateWay = r.gateway;
    editMacAddr = r.mac;
    associatedIndex = LinkOfSelected();
}

void IpManagement::SetReSetting(bool checked)
{
    reSetting = checked;
    if (!checked)
        SetUseMac(false);
}

void IpManagement::SetUseMac(bool checked)
{
    useMac = checked;
}

void IpManagement::GetMac()
{
    editMacAddr = MacText(RandomMac::Draw().Pairs());
}

bool IpManagement::CheckAddresses(std::uint32_t& ip, std::uint32_t& mask, std::uint32_t& gateway)
{
    const struct {
        const QString& text;
        std::uint32_t& out;
        const char* key;
        std::uint32_t (*parse)(const QString&);
    } fields[] = {{editIPAddr, ip, "IPAddress", ParseHostField},
                  {editNetMask, mask, "NetMark", ParseAddress},
                  {editGateWay, gateway, "RouterAddress", ParseAddress}};
    for (const auto& f : fields) {
        f.out = f.parse(f.text);
        if (f.out == kInvalidAddress) {
            if (OnMessageBox)
                OnMessageBox(QStringLiteral("ERROR : ") + GetParam(f.key));
            return false;
        }
    }
    return true;
}

void IpManagement::Setting()
{
    if (selected < 0 || selected >= int(rows.size())) {
        if (OnMessageBox)
            OnMessageBox(GetParam("PleaseSelectAItem"));
        return;
    }
    if (!reSetting) {
        AssociateSelected();
        return;
    }
    std::uint32_t ip = 0, mask = 0, gateway = 0;
    if (!CheckAddresses(ip, mask, gateway))
        return;
    const auto newMac = ParseMacText(editMacAddr);
    const auto current = ParseMacText(rows[std::size_t(selected)].mac);
    if (!newMac || !current) {
        if (OnMessageBox)
            OnMessageBox(QStringLiteral("ERROR : ") + GetParam("MACAddress"));
        return;
    }
    const auto data = SetAddressRequest(ip, mask, gateway, *newMac, current);
    PostRequest(poster_, BroadcastTarget(), kCmdSetAddress, useMac ? kSetAddressWithMac : kSetAddressKeepMac,
                kSetAddressWord2, data, window_);
    sent_ = DeviceRow{{}, editMacAddr, editIPAddr, editNetMask, editGateWay};
    sentRow_ = selected;
}

}  // namespace network
