// Input: one byte choosing how the rest is cut into receives, then bytes as
// they might arrive from the network. Every piece goes through the datagram
// check and the stream assembler; every frame found is offered to a plain
// request, a search and a running transfer.
#include "lanpost/EthFrame.h"
#include "lanpost/Reply.h"
#include "lanpost/Transfer.h"

#include <cstdlib>
#include <vector>

using namespace lanpost;

namespace {

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

struct Heads {
    PacketNode plain;
    PacketNode search;
    PacketNode imageStep;
    PacketNode firmwareStep;
    std::optional<Transfer> image;
    std::optional<Transfer> firmware;

    Heads()
    {
        plain.command = 5;
        search.command = 17;
        PacketNode req;
        req.command = 8;
        image.emplace(std::get<Transfer>(Transfer::FromBytes(req, std::vector<std::uint8_t>(200 + 3500, 1))));
        req.command = 11;
        // A firmware file starts with its magic, or it is refused.
        std::vector<std::uint8_t> firmwareFile(20 + 2500, 2);
        firmwareFile[0] = 'K';
        firmwareFile[1] = 'Q';
        firmware.emplace(std::get<Transfer>(Transfer::FromBytes(req, firmwareFile)));
        imageStep = image->PhasePacket(0);
        firmwareStep = firmware->PhasePacket(0);
    }

    void Offer(std::span<const std::uint8_t> frame)
    {
        KQP_Reply r{};
        if (MatchReply(plain, plain.address, frame, r))
            Require(r.command == 5 && (r.length == 0) == (r.data == nullptr));
        if (MatchReply(search, search.address, frame, r)) {
            RememberSearchAnswer(search, r);
            Require(search.data.size() <= KQP_MAX_DATA && search.data.size() % 6 == 0);
        }
        Step(image, imageStep, frame);
        Step(firmware, firmwareStep, frame);
    }

    static void Step(std::optional<Transfer>& t, PacketNode& step, std::span<const std::uint8_t> frame)
    {
        KQP_Reply r{};
        if (!t || !MatchReply(step, step.address, frame, r))
            return;
        const auto out = t->Acknowledge(static_cast<std::uint8_t>(r.command), r.status, r.word2);
        if (out.ended) {
            t.reset();
            return;
        }
        step = t->PhasePacket(0);
        Require(step.data.size() <= lanpost::kBlockSize);
        FrameBuffer buf{};
        Require(BuildFrame(step, buf) == step.data.size() + kFrameOverhead);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    std::span<const std::uint8_t> rest(data + 1, size - 1);

    Heads heads;
    StreamAssembler stream;
    while (!rest.empty()) {
        const auto piece = rest.first(std::min(chunk, rest.size()));
        rest = rest.subspan(piece.size());

        KQP_Reply r{};
        if (CheckFrame(r, piece)) {
            Require(r.length + kFrameOverhead <= piece.size());
            heads.Offer(piece);
        }
        stream.Append(piece);
        while (auto frame = stream.Next()) {
            KQP_Reply f{};
            Require(CheckFrame(f, *frame) && frame->size() == f.length + kFrameOverhead);
            heads.Offer(*frame);
        }
        Require(stream.Pending() < kFrameBufferSize);  // a drained assembler never hoards bytes
    }
    return 0;
}
