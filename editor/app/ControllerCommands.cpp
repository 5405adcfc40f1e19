/*
 * Sends the main window's read-back, clear and clock commands to a screen's controller: serial
 * parts through the Link callbacks, Ethernet parts as one KQP_Packet each, handed to
 * Link::postLan. A screen whose flags have both bits gets both. The NkqFile overloads only pass
 * the file's comm flags and ethernet settings on.
 */
#include "editor/app/ControllerCommands.h"

#include "document/NCardType.h"
#include "document/NkqFile.h"
#include "document/WallClock.h"

#include <QFileInfo>
#include <QTimeZone>


QByteArray ClockRequestData(const QDateTime& localTime, bool makerMode)
{
    const std::uint32_t seconds = wallclock::Seconds32(localTime);
    QByteArray data;
    // Big-endian: seconds 0x12345678 gives bytes 12 34 56 78; maker mode makes the data five
    // bytes.
    data.append(char(seconds >> 24)).append(char(seconds >> 16)).append(char(seconds >> 8)).append(char(seconds));
    if (makerMode)
        data.append(char(0xAA));
    return data;
}

ControllerCommands::ControllerCommands(Link link, KQP_HWND window, QString makerMarker)
    : link_(std::move(link)), window_(window), makerMarker_(std::move(makerMarker))
{
}

// Maker mode is the marker file's existence, checked again at each call, so creating or deleting
// that file takes effect without a restart.
bool ControllerCommands::MakerMode() const { return QFileInfo::exists(makerMarker_); }

bool ControllerCommands::PostEthernet(const NETHERNETTYPE& ethernet, std::uint32_t command, const QByteArray& data)
{
    // An unusable fixed address refuses the request rather than broadcast it.
    const std::optional<LanTarget> target = LanTargetOf(ethernet);
    if (!target) {
        if (link_.refused)
            link_.refused(ethernet.hostAddr);
        return false;
    }
    // Value-initialised, so any field not set below is zero.
    KQP_Packet p{};
    p.transport = target->transport;
    p.command = command;
    p.address = target->address;
    // An empty payload goes out as a null pointer with length 0.
    p.data = data.isEmpty() ? nullptr : data.constData();
    p.length = std::uint32_t(data.size());
    p.window = window_;
    p.tag = 0;
    // True is returned once the target resolves, whether or not postLan is set.
    if (link_.postLan)
        link_.postLan(p); // lanpost copies the request and its data
    return true;
}

void ControllerCommands::ReadBack(std::uint8_t flags, const NETHERNETTYPE& ethernet)
{
    if ((flags & CardCommSerial) && link_.serialGetParameters)
        link_.serialGetParameters();
    if (flags & CardCommEthernet)
        PostEthernet(ethernet, 4);
}

void ControllerCommands::ClearData(std::uint8_t flags, const NETHERNETTYPE& ethernet)
{
    if ((flags & CardCommSerial) && link_.serialClearData)
        link_.serialClearData();
    if (flags & CardCommEthernet)
        PostEthernet(ethernet, 18);
}

void ControllerCommands::AdjustTime(std::uint8_t flags, const NETHERNETTYPE& ethernet, const QDateTime& now)
{
    if ((flags & CardCommSerial) && link_.serialSetTime)
        link_.serialSetTime(now);
    if (flags & CardCommEthernet)
        PostEthernet(ethernet, 1, ClockRequestData(now, MakerMode()));
}

void ControllerCommands::ReadBack(const NkqFile& file) { ReadBack(file.GetCommFlags(), file.ethernet); }
void ControllerCommands::ClearData(const NkqFile& file) { ClearData(file.GetCommFlags(), file.ethernet); }
void ControllerCommands::AdjustTime(const NkqFile& file, const QDateTime& now)
{
    AdjustTime(file.GetCommFlags(), file.ethernet, now);
}
