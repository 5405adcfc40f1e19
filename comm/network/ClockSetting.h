// Setting the controller clock of the current screen: over the serial link
// (model bit 1) through the engine, then over Ethernet (bit 4) as command 1
// with the four-byte clock value. Both links carry the same time.
#pragma once

#include "comm/network/LanLink.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdint>
#include <functional>

class NCommBox;
class NkqFile;

namespace network {

class ClockSetting {
public:
    // `currentFile` gives the editor's current screen or null; `box` may be
    // null (no serial engine: the serial step is skipped).
    ClockSetting(std::function<NkqFile*()> currentFile, NCommBox* box);

    void SetWindow(platform::HWND window) { window_ = window; }
    void SetPoster(PacketPoster poster) { poster_ = std::move(poster); }
    // Replaces the controller model table's lookup (tests use models the table lacks).
    void SetCommFlagsSource(std::function<std::uint8_t(const NkqFile&)> flagsOf) { flagsOf_ = std::move(flagsOf); }
    // Replaces the computer's clock.
    void SetClock(std::function<QDateTime()> now) { now_ = std::move(now); }
    // Red reports of this class (a time the controller cannot hold).
    std::function<void(const QString& text)> OnError;

    // The picked date with the picked time of day: a wall-clock reading, kept
    // without a zone so that every reading exists (also one that the local
    // zone skips at a daylight-saving change).
    static QDateTime Picked(const QDate& date, const QTime& time);
    // Earliest and latest dates whose every time of day has a clock value.
    static QDate FirstDate() { return {1970, 1, 1}; }
    static QDate LastDate() { return {2106, 2, 6}; }

    enum class Outcome { NoScreen, Sent, OutOfRange };
    // Sends `picked`, or the computer's current time when `useSystemTime`.
    // `picked` is a wall-clock reading: its date and time of day are sent as
    // they are, whatever time zone it names.
    Outcome Send(bool useSystemTime, const QDateTime& picked);

private:
    std::function<NkqFile*()> currentFile_;
    NCommBox* box_;
    platform::HWND window_ = 0;
    PacketPoster poster_ = LanpostPoster();
    std::function<std::uint8_t(const NkqFile&)> flagsOf_;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
};

}  // namespace network
