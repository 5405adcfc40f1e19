/*
 * Turns scan answers into device rows and links them with screens: RowFromReply decodes an answer,
 * IsFixedEthernetScreen and RowMatches find the screens a row names, and KeptAddresses with
 * AssignRow write a row's addresses into a fixed address.
 */
#include "comm/network/DeviceList.h"

#include "comm/HostAddress.h"

#include "document/NCardType.h"
#include "document/NStream.h"
#include "document/NkqFile.h"

#include <QLocale>
#include <QRegularExpression>

namespace network {

std::optional<DeviceRow> RowFromReply(const NStream& data)
{
    // An answer too short for a DeviceInfo yields no row.
    const auto info = DeviceInfo::FromBytes({data.Data(), std::size_t(data.Size())});
    if (!info)
        return std::nullopt;
    // The caption starts empty; the row holds only the answer's addresses.
    return DeviceRow{QString(), info->MacText(), info->IpText(), info->MaskText(), info->GatewayText()};
}

bool IsFixedEthernetScreen(const NkqFile& file, const std::function<std::uint8_t(const NkqFile&)>& flagsOf)
{
    const std::uint8_t flags = flagsOf ? flagsOf(file) : file.GetCommFlags();
    // Mode 0 is the broadcast case, a screen without a fixed address.
    return (flags & CardCommEthernet) && file.ethernet.mode != 0;
}

bool RowMatches(const DeviceRow& row, const NkqFile& file)
{
    // All three addresses must match.
    return SameAddress(row.ip, file.ethernet.hostAddr) && SameAddress(row.mask, file.ethernet.netMark) &&
           SameAddress(row.gateway, file.ethernet.routerAddr);
}

void AssignRow(const DeviceRow& row, NETHERNETTYPE& ethernet)
{
    ethernet.hostAddr = row.ip;
    ethernet.netMark = row.mask;
    ethernet.routerAddr = row.gateway;
}

std::optional<DeviceRow> KeptAddresses(DeviceRow row)
{
    // All three are checked before any is replaced, so a refused row leaves nothing half changed.
    const auto ip = AcceptedAddressText(row.ip);
    const auto mask = AcceptedAddressText(row.mask);
    const auto gateway = AcceptedAddressText(row.gateway);
    if (!ip || !mask || !gateway)
        return std::nullopt;
    row.ip = *ip;
    row.mask = *mask;
    row.gateway = *gateway;
    return row;
}

QString ReportLine(const QString& text, const QTime& time)
{
    // The locale's long time format names the zone; a report line does not.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // Drops each run of 't' with the blanks around it: "h:mm:ss t" becomes "h:mm:ss".
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    return QLocale::system().toString(time, format.trimmed()) + QStringLiteral(" >>> ") + text;
}

}  // namespace network
