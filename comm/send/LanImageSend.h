// Handing a compiled display image to lanpost: the temporary image file in
// the scratch directory and the command-8 request that names it.
#pragma once

#include "comm/send/PendingImages.h"
#include "lanpost/lanpost.h"
#include "platform/Messages.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class NkqFile;
class NLanguage;

namespace sending {

// Controller model bits (CardCommFlags).
inline constexpr std::uint8_t kCommSerial = 1;
inline constexpr std::uint8_t kCommDisk = 2;
inline constexpr std::uint8_t kCommEthernet = 4;

inline constexpr std::uint32_t kSendFileCommand = 8;

// What a send needs to know of a screen, taken when the send starts.
struct SendTarget {
    std::uint8_t commFlags = 0;
    std::int32_t ethernetMode = 0;   // 0: UDP broadcast, otherwise TCP to hostAddr
    QString hostAddr;
    QString fileName;

    static SendTarget Of(const NkqFile& screen);
};

// Posts one request to lanpost (which copies it before returning).
using LanPostFn = std::function<void(const KQP_Packet& packet)>;
// KQP_PostPacket.
LanPostFn DefaultLanPost();

// scratch directory + window handle + "_" + job index + ".hs": handle 70 and
// job 0 give "70_0.hs". The separator keeps the names of two windows apart
// (handle 2 with job 10 and handle 21 with job 0 would otherwise both be
// "210.hs"), so sends running at once never write each other's file.
QString TempImagePath(const QString& tempDir, platform::HWND window, std::int32_t jobIndex);

// How the request is addressed: by the screen's mode (broadcast when it is
// 0), or always to the screen's host address (the multi-screen send).
enum class LanAddressing { ByMode, AlwaysHost };

// The request for a prepared image file: owns the bytes the packet points at.
struct LanImageRequest {
    std::uint32_t transport = KQP_TRANSPORT_UDP;
    std::uint32_t address = 0xFFFFFFFFu;   // network order
    std::vector<std::uint8_t> data;        // the 8-bit path and a zero byte
    platform::HWND window = 0;
    std::uint32_t tag = 0;

    KQP_Packet Packet() const;
};

struct LanSendOutcome {
    bool posted = false;
    QString error;   // the red report line's text when nothing was posted
    QString path;    // the temporary image file
    std::uint32_t tag = 0;  // the request's tag (PendingImages)
};

// Writes `image` to the temporary file of (window, jobIndex) and posts the
// command-8 request for it, kept in `pending` (which gives the request's tag,
// jobIndex in its low 16 bits) until the request ends and the file is removed.
// Nothing is posted when the host address is not an IPv4 address (it would
// otherwise turn into the broadcast address) or the file cannot be written;
// `error` then says why.
LanSendOutcome PostImageOverLan(const QByteArray& image, const SendTarget& target, LanAddressing addressing,
                                platform::HWND window, std::int32_t jobIndex, const QString& tempDir,
                                const LanPostFn& post, const NLanguage* language,
                                PendingImages& pending = PendingImages::Shared());

} // namespace sending
