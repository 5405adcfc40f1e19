// The main window's own controller operations (read-back, clear, clock),
// each over the serial line when the screen's model has the serial bit and
// over Ethernet when it has the Ethernet bit.
#pragma once

#include "comm/firmware/ControllerTarget.h"
#include "lanpost/lanpost.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class NkqFile;
struct NETHERNETTYPE;

// The data of Ethernet command 1: the local seconds since 1970-01-01 00:00
// (rounded to the nearest second) big-endian, then 0xAA in maker mode.
QByteArray ClockRequestData(const QDateTime& localTime, bool makerMode);

class ControllerCommands {
public:
    struct Link {
        std::function<void()> serialGetParameters;
        std::function<void()> serialClearData;
        std::function<void(const QDateTime&)> serialSetTime;
        std::function<void(const KQP_Packet&)> postLan;
        // A request that cannot go out (an unusable host address).
        std::function<void(const QString&)> refused;
    };

    ControllerCommands(Link link, KQP_HWND window, QString makerMarker);

    // `flags` are the screen model's CardCommFlags.
    void ReadBack(std::uint8_t flags, const NETHERNETTYPE& ethernet);
    void ClearData(std::uint8_t flags, const NETHERNETTYPE& ethernet);
    void AdjustTime(std::uint8_t flags, const NETHERNETTYPE& ethernet, const QDateTime& now);
    void ReadBack(const NkqFile& file);
    void ClearData(const NkqFile& file);
    void AdjustTime(const NkqFile& file, const QDateTime& now);

    // Posts one request with `command` and `data` to the screen's controller.
    bool PostEthernet(const NETHERNETTYPE& ethernet, std::uint32_t command, const QByteArray& data = {});
    bool MakerMode() const;

private:
    Link link_;
    KQP_HWND window_;
    QString makerMarker_;
};
