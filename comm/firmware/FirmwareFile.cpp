/*
 * Reads the chosen firmware file once and maps lanpost's check of it to a report line.
 * ReadFirmwareFile returns either the bytes or the refusal to show.
 */
#include "comm/firmware/FirmwareFile.h"

#include "document/FileRead.h"

#include <span>

QString FirmwareRefusal(lanpost::FirmwareFault fault, const FirmwareTexts& texts)
{
    switch (fault) {
    case lanpost::FirmwareFault::None: return {};
    case lanpost::FirmwareFault::NotFirmware:
    case lanpost::FirmwareFault::NoBody: return texts("FirmwareMismatching");
    case lanpost::FirmwareFault::TooLarge: return QStringLiteral("Error ( update init )");
    }
    // Reached only for a fault value that the switch does not list; it counts as no refusal.
    return {};
}

FirmwareFile ReadFirmwareFile(const QString& path, const FirmwareTexts& texts)
{
    FirmwareFile file;
    fileread::Result read = fileread::Read(path, fileread::Kind::Firmware);
    if (!read.Ok()) {
        file.refusal = QStringLiteral("Error ( ") + read.error + QStringLiteral(" )");
        return file;
    }
    // The span only views the read buffer; the buffer is moved out after the check.
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(read.bytes.constData()),
                                 std::size_t(read.bytes.size()));
    file.refusal = FirmwareRefusal(lanpost::CheckFirmwareFile(bytes), texts);
    // Bytes are kept only when the refusal is empty, so a caller can test `bytes` alone.
    if (file.refusal.isEmpty())
        file.bytes = std::move(read.bytes);
    return file;
}
