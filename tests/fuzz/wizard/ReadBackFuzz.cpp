// The screen wizard's read-back: a controller's answer to "get parameters"
// arrives as a serial reply frame or as an Ethernet reply frame, and the
// wizard fills its controls from it when the data is a 200-byte image head.
//
// Input: one byte choosing the mode, then the bytes.
//   mode 0: the bytes as they might arrive on each link, cut into replies by
//           the serial receiver and checked as one Ethernet datagram;
//   mode 1: the bytes as an answer's data, wrapped in a valid frame of each
//           transport;
//   mode 2: as 1, with the data made into a head ("HS", 200 bytes).
// Every answer that gets through is handed to a wizard of its own transport.
// Both wizards must end with every control inside its limits, and in modes 1
// and 2, where both received the same data, in the same state.
#include "document/NLanguage.h"
#include "document/NkqFile.h"
#include "comm/SerialCommand.h"
#include "comm/SerialFrame.h"
#include "comm/TranslateLanReply.h"
#include "comm/wizard/ScreenWizard.h"

#include "lanpost/EthFrame.h"
#include "lanpost/Reply.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace {

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

const NLanguage& Language()
{
    // The real texts and lists, so that the head's ids meet the lists the
    // program fills.
    static const auto language =
        std::make_unique<NLanguage>(NLanguage::English, QStringLiteral(TAVREL_FUZZ_LANGUAGE_DIR));
    return *language;
}

bool ListOk(const WizardList& l)
{
    return l.current >= -1 && l.current < l.Count();
}

void RequireWithinLimits(const ScreenWizard& w)
{
    Require(w.sWidth >= 0 && w.sWidth <= ScreenWizard::kMaxSizeDigits);
    Require(w.sHeight >= 0 && w.sHeight <= ScreenWizard::kMaxSizeDigits);
    Require(w.sOEDelay >= ScreenWizard::kMinOEDelay && w.sOEDelay <= ScreenWizard::kMaxOEDelay);
    Require(w.sOptimize >= 0 && w.sOptimize <= ScreenWizard::kMaxOptimize);
    for (const WizardList* l : {&w.sModule, &w.sModule2, &w.sColor, &w.sDataPola, &w.sOE, &w.sDataMirror, &w.sScan,
                                &w.sFrequency, &w.sClkDelay, &w.sStrDelay})
        Require(ListOk(*l));
}

bool SameControls(const ScreenWizard& a, const ScreenWizard& b)
{
    auto same = [](const WizardList& x, const WizardList& y) { return x.current == y.current && x.enabled == y.enabled; };
    return same(a.sModule, b.sModule) && same(a.sModule2, b.sModule2) && a.gen3 == b.gen3 &&
           same(a.sColor, b.sColor) && same(a.sDataPola, b.sDataPola) && same(a.sOE, b.sOE) &&
           same(a.sDataMirror, b.sDataMirror) && same(a.sScan, b.sScan) && same(a.sFrequency, b.sFrequency) &&
           same(a.sClkDelay, b.sClkDelay) && same(a.sStrDelay, b.sStrDelay) && a.sWidth == b.sWidth &&
           a.sHeight == b.sHeight && a.sUse138 == b.sUse138 && a.sOEDelay == b.sOEDelay &&
           a.sOptimize == b.sOptimize && a.rbChangeProgram == b.rbChangeProgram && a.maxPixels == b.maxPixels &&
           a.maxWidth == b.maxWidth && a.maxHeight == b.maxHeight;
}

// A serial reply frame: "KQ", length, device type, unused, serial number,
// command, result, data, checksum, trailer.
std::vector<std::uint8_t> SerialAnswer(std::span<const std::uint8_t> data)
{
    const std::size_t length = data.size() + kSerialReplyOverhead;
    std::vector<std::uint8_t> f{'K', 'Q', std::uint8_t(length >> 8), std::uint8_t(length), kSerialDeviceType, 0,
                                0x12, 0x34, SC_GetParameters, 0};
    f.insert(f.end(), data.begin(), data.end());
    std::uint32_t sum = 0;
    for (std::uint8_t b : f)
        sum += b;
    f.push_back(std::uint8_t(sum >> 8));
    f.push_back(std::uint8_t(sum));
    f.push_back(kSerialTrailer);
    return f;
}

// The serial engine reports a reply to "get parameters" that succeeded, and
// the wizard then reads the reply's data.
void DeliverSerial(ScreenWizard& w, std::span<const std::uint8_t> bytes)
{
    SerialReceiver rx;
    for (std::uint8_t b : bytes) {
        if (!rx.ParseByte(b))
            continue;
        const SerialReply& r = rx.LastReply();
        if (r.command != SC_GetParameters || r.result != 0)
            continue;
        w.TakeReadBack(std::span(reinterpret_cast<const std::uint8_t*>(r.data.constData()), std::size_t(r.data.size())));
    }
}

// lanpost matches the frame to the read-back request and posts the reply to
// the wizard's window.
void DeliverEthernet(ScreenWizard& w, std::span<const std::uint8_t> frame)
{
    lanpost::PacketNode request;
    request.command = 4;
    KQP_Reply reply{};
    if (!lanpost::MatchReply(request, request.address, frame, reply))
        return;
    w.HandleMessage({0, WM_KQP_REPLY, platform::WPARAM(&reply), 0});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0] % 3;
    std::vector<std::uint8_t> bytes(data + 1, data + size);

    NkqFile serialScreen, lanScreen;
    auto post = [](const KQP_Packet*) { return std::int32_t(0); }; // nothing is ever sent
    ScreenWizard serial(serialScreen, Language(), {nullptr, post, {}});
    ScreenWizard lan(lanScreen, Language(), {nullptr, post, {}});
    serial.timeText = lan.timeText = [] { return QString(); };
    serial.FormShow();
    lan.FormShow();

    if (mode == 0) {
        DeliverSerial(serial, bytes);
        DeliverEthernet(lan, bytes);
    } else {
        if (mode == 2) {
            bytes.resize(ScreenWizard::kHeadSize);
            bytes[0] = 'H';
            bytes[1] = 'S';
        }
        if (bytes.size() > KQP_MAX_DATA)
            bytes.resize(KQP_MAX_DATA);
        DeliverSerial(serial, SerialAnswer(bytes));
        lanpost::PacketNode answer;
        answer.command = 4 | lanpost::kReplyBit;
        answer.data = bytes;
        lanpost::FrameBuffer frame{};
        const std::size_t n = lanpost::BuildFrame(answer, frame);
        Require(n == bytes.size() + lanpost::kFrameOverhead);
        DeliverEthernet(lan, std::span(frame).first(n));
        Require(SameControls(serial, lan));
    }
    RequireWithinLimits(serial);
    RequireWithinLimits(lan);
    return 0;
}
