// What the status bar shows, worked out without widgets: the communication
// status of the current screen, the report line and the transfer progress.
#pragma once

#include <QString>
#include <QTime>

#include <cstdint>
#include <functional>
#include <optional>

class NkqFile;

// Main image list positions of the communication panel.
enum CommImage : int {
    kImageSerialOpen = 7,
    kImageSerialClosed = 8,
    kImageEthernet = 20,
};

struct CommStatus {
    int image = kImageSerialOpen;
    QString text;
    // How many leading characters of `text` (a serial port's name) may be
    // shortened where the panel is too narrow; the rest is always shown.
    qsizetype elidable = 0;
};

struct SerialState {
    QString port;
    int baudrate = 0;
    bool open = false;
};

// The panel for `file` (null: no current screen). Null when the screen's
// model has neither the serial nor the Ethernet bit: the panel then keeps
// what it showed.
std::optional<CommStatus> ComputeCommStatus(const NkqFile* file, const SerialState& serial,
                                            const std::function<QString(const QString&)>& text);

// The report line: green (red for a `failure`), the time in the user's
// format, the text.
QString ReportLineHtml(const QString& text, const QTime& time, bool failure = false);
