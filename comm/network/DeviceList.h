// The list of controllers a scan found, shared by the IP management and
// Ethernet settings windows: one row per scan answer, and the association of a
// row with the open screens whose fixed address it matches.
#pragma once

#include "comm/network/NetworkCodec.h"

#include "comm/ReportColors.h"

#include <QString>
#include <QTime>

#include <functional>
#include <vector>

class NkqFile;
class NStream;
struct NETHERNETTYPE;

namespace network {

struct DeviceRow {
    QString caption;  // file name of the associated screen, or empty
    QString mac;
    QString ip;
    QString mask;
    QString gateway;
    bool operator==(const DeviceRow&) const = default;
};

// The open screens in editor order.
using ScreenList = std::function<std::vector<NkqFile*>()>;
// A text of the interface language by key.
using TextLookup = std::function<QString(const QString& key)>;

// A row from a scan answer's data; nothing when the data are shorter than a
// DeviceInfo (such an answer is ignored).
std::optional<DeviceRow> RowFromReply(const NStream& data);

// True when the screen has a fixed address and its model the Ethernet bit.
bool IsFixedEthernetScreen(const NkqFile& file, const std::function<std::uint8_t(const NkqFile&)>& flagsOf);
// True when the row's IP, mask and gateway name the screen's addresses
// (a screen's text may carry blanks around its address).
bool RowMatches(const DeviceRow& row, const NkqFile& file);
// Copies the row's IP, mask and gateway into a fixed address (a screen's, or
// the one an Ethernet settings window edits).
void AssignRow(const DeviceRow& row, NETHERNETTYPE& ethernet);
// The row with its IP, mask and gateway as they are kept (each address alone,
// without the blanks typed around it); nothing when one of them is refused.
std::optional<DeviceRow> KeptAddresses(DeviceRow row);

// The report line of a controller window: the time of day in the user's format
// (with seconds), " >>> " and the text.
QString ReportLine(const QString& text, const QTime& time = QTime::currentTime());

// A report line and its colour as a window shows it.
struct Feedback {
    QString text;
    TColor color = clReportGreen;
};

}  // namespace network
