// Shared pieces of the engine tests: a configuration pointing at a simulator,
// request records and temporary files.
#pragma once

#include "tests/sim/ethernet/EthernetSim.h"
#include "tests/support/LanpostLoopback.h"
#include "tests/lanpost/Recorder.h"
#include "lanpost/Engine.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lanpost_test {

inline constexpr std::uint32_t kBroadcast = 0xFFFFFFFFu;

// Everything on the simulator's loopback block, with short waits.
inline lanpost::Config ConfigFor(const sim::EthernetSim& s)
{
    return testsupport::LoopbackConfig(s);
}

struct Request {
    std::uint32_t transport = KQP_TRANSPORT_TCP;
    std::uint32_t command = 1;
    std::uint32_t address = 0;
    KQP_HWND window = 0;
    std::uint32_t tag = 0;
    std::vector<std::uint8_t> data;
    std::uint16_t word1 = 0;
    std::uint16_t word2 = 0;

    // Posts a record that lives only for the call, as callers are allowed to.
    void PostTo(lanpost::Engine& e) const
    {
        auto copy = data;
        KQP_Packet p{transport, command, word1, word2, address, copy.empty() ? nullptr : copy.data(),
                     static_cast<std::uint32_t>(copy.size()), window, tag};
        e.PostPacket(&p);
        std::fill(copy.begin(), copy.end(), 0xEE);
        p = KQP_Packet{};
    }
};

// Polls `done` until it holds or the time is up.
template <class F>
bool Eventually(F done, std::chrono::milliseconds timeout = 5s)
{
    const auto end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

inline std::vector<std::uint8_t> PathData(const std::string& path)
{
    std::vector<std::uint8_t> d(path.begin(), path.end());
    d.push_back(0);
    return d;
}

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lanpost-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        const auto p = (path_ / name).string();
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p;
    }

private:
    std::filesystem::path path_;
};

// A file of `size` bytes with a recognisable pattern; an image's id at 16-17.
inline std::vector<std::uint8_t> Pattern(std::size_t size, std::uint16_t imageId = 0x1234)
{
    std::vector<std::uint8_t> v(size);
    for (std::size_t i = 0; i < size; ++i)
        v[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    if (size >= 18) {
        v[16] = std::uint8_t(imageId >> 8);
        v[17] = std::uint8_t(imageId);
    }
    return v;
}

inline std::vector<std::uint8_t> Commands(const std::vector<sim::Received>& got)
{
    std::vector<std::uint8_t> out;
    for (auto& r : got)
        out.push_back(r.frame.command);
    return out;
}

} // namespace lanpost_test
