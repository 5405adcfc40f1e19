// The firmware file the user chose, read and checked once before anything of
// it is sent over the serial line or over Ethernet: the same rule on both
// paths (lanpost::CheckFirmwareFile), the same report line for a refusal.
#pragma once

#include "lanpost/FirmwareHead.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

using FirmwareTexts = std::function<QString(const char* key)>;

// The red line that refuses a file of `fault`: "FirmwareMismatching" for what
// is not firmware or has no body, "Error ( update init )" for a body larger
// than a transfer carries. Empty for FirmwareFault::None.
QString FirmwareRefusal(lanpost::FirmwareFault fault, const FirmwareTexts& texts);

struct FirmwareFile {
    // The file's bytes when it may be sent.
    std::optional<QByteArray> bytes;
    // Else the red line to show: "Error ( <file>: <reason> )" for a file
    // that cannot be read, or FirmwareRefusal.
    QString refusal;
};

FirmwareFile ReadFirmwareFile(const QString& path, const FirmwareTexts& texts);
