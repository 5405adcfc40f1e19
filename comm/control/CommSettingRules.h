// Decisions of the communication settings window that need no widgets: which
// ports the port box offers and selects, whether a typed port name can be
// opened, which page a screen's controller model opens on, and what a report
// from the serial engine does to the window.
#pragma once

#include "comm/ReportColors.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace control {

// What the port box offers and which entry it selects.
struct PortChoice {
    QStringList items;
    int index = -1;
};
// `listed` is the system's listing, `current` the engine's port name (the one
// the status bar and the settings name). The current name is always offered,
// first when the listing lacks it (a pseudo-terminal, a device behind a
// symlink, an adapter the listing misses or one unplugged), and selected,
// open or closed, so the window names the port the status bar names; with no
// current name nothing is selected.
PortChoice ChoosePort(const QStringList& listed, const QString& current);

// Why a typed port name cannot be handed to the engine.
enum class PortProblem { None, NoName, NotADevice };
// A name without a slash is taken below /dev, as the serial port does.
QString PortDevicePath(const QString& name);
// The name must lead (through symlinks) to a character device.
PortProblem CheckPortName(const QString& name);

enum CommPage { SerialPage = 0, EthernetPage = 1 };
// The page shown for a screen whose model has `flags` (no screen: serial).
// Ethernet wins when both bits are set; with neither the last page stays.
int PageFor(const std::uint8_t* flags, int lastPage);

// The rates of the controller bit-rate list, in list order (list position =
// the rate's code).
inline const QStringList& DeviceRateItems()
{
    static const QStringList items{QStringLiteral("115200"), QStringLiteral("57600"), QStringLiteral("38400"),
                                   QStringLiteral("19200"), QStringLiteral("9600")};
    return items;
}
inline constexpr int kDefaultDeviceRateIndex = 1;  // "57600"
// The rate the port follows after the controller confirmed a new one: the
// number of the list's text, 57600 when that is not a number.
int RateOfItemText(const QString& text);

// What the window does for one report of the engine while it is shown.
struct ReportEffect {
    QString text;                 // what `feedback` shows after the time
    bool detectionDone = false;   // detection succeeded: show the engine's rate, store it, reset the button
    bool detectionFailed = false; // detection ended without a rate: button usable again (font stays red)
    bool followDeviceRate = false;// controller confirmed a new rate: switch the port to it and store it
};
ReportEffect ClassifyReport(const QString& text, const std::function<QString(const QString&)>& getParam);

} // namespace control
