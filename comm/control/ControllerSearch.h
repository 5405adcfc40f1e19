// The controller search: a sweep of the bit-rate detection over every serial
// port of the computer.
#pragma once

#include "comm/control/ControllerLink.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

class NCommBox;

namespace control {

// Runs the detection on one port after another with a pause between them,
// without blocking the caller's event loop. The engine is left on the port
// of the last detection.
class PortSweep : public QObject {
public:
    // `box` must outlive the sweep.
    explicit PortSweep(NCommBox* box, int pauseMs = 3000, QObject* parent = nullptr);

    // Starts a sweep over `ports` (in order); ignored while one runs.
    void Start(const QStringList& ports);
    bool Running() const { return next_ >= 0; }
    // Ends the sweep after the detection that runs.
    void Stop();
    // Called once the last port's pause has passed (also for an empty list).
    std::function<void()> OnFinished;
    // Called before each port's detection with its position in the list.
    std::function<void(int index, int count)> OnPort;

private:
    void Step();

    NCommBox* box_;
    QTimer pause_;
    QStringList ports_;
    int next_ = -1;
};

} // namespace control

namespace control {
// The serial ports the system lists, as device paths, in the listing's order.
QStringList SystemSerialPorts();
} // namespace control
