#include "ControllerSearch.h"

#include "NCommBox.h"

namespace control {

QString MacText(std::span<const std::uint8_t, 6> mac)
{
    QStringList parts;
    for (int i = 5; i >= 0; --i)
        parts.append(QStringLiteral("%1").arg(mac[std::size_t(i)], 2, 16, QLatin1Char('0')).toUpper());
    return parts.join(QLatin1Char('-'));
}

std::optional<FoundController> ParseScanAnswer(std::span<const std::uint8_t> data)
{
    if (data.size() < 6)
        return std::nullopt;
    FoundController found;
    found.mac = MacText(data.first<6>());
    // The full address record puts the IPv4 address in bytes 8-11, last byte first.
    if (data.size() >= 20)
        found.ip = QStringLiteral("%1.%2.%3.%4").arg(data[11]).arg(data[10]).arg(data[9]).arg(data[8]);
    return found;
}

void PostScan(const PacketPoster& poster, platform::HWND window)
{
    const KQP_Packet packet{KQP_TRANSPORT_UDP, 17, 0, 0, kBroadcastAddress, nullptr, 0, window, 0};
    poster(packet);
}

PortSweep::PortSweep(NCommBox* box, int pauseMs, QObject* parent) : QObject(parent), box_(box)
{
    pause_.setSingleShot(true);
    pause_.setInterval(pauseMs);
    connect(&pause_, &QTimer::timeout, this, &PortSweep::Step);
}

void PortSweep::Start(const QStringList& ports)
{
    if (Running())
        return;
    ports_ = ports;
    next_ = 0;
    Step();
}

void PortSweep::Stop()
{
    if (Running())
        next_ = int(ports_.size());
}

void PortSweep::Step()
{
    if (next_ >= int(ports_.size())) {
        next_ = -1;
        pause_.stop();
        if (OnFinished)
            OnFinished();
        return;
    }
    const int index = next_++;
    if (OnPort)
        OnPort(index, int(ports_.size()));
    box_->SetActive(false);
    box_->SetPort(ports_[index]);
    box_->DetectBaudrate();
    pause_.start();
}

} // namespace control

#include <QSerialPortInfo>

namespace control {

QStringList SystemSerialPorts()
{
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.append(info.systemLocation());
    return ports;
}

} // namespace control
