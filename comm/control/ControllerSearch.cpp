#include "comm/control/ControllerSearch.h"

#include "comm/NCommBox.h"

namespace control {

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
    // The previous port's detection (or a transfer) may still hold the line:
    // its port stays open and the next one waits for another pause instead
    // of being passed over.
    if (box_->LineBusy()) {
        pause_.start();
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
