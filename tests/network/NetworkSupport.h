// Shared pieces of the network tests: a poster that records lanpost requests,
// screens with chosen models and addresses, the English texts, and an event
// loop runner.
#pragma once

#include "tests/support/EventLoopWait.h"
#include "tests/support/PostedPackets.h"
#include "lanpost/lanpost.h"
#include "document/NLanguage.h"
#include "document/NkqFile.h"
#include "tests/support/SourceTree.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <functional>
#include <memory>
#include <vector>

namespace network_test {

// Sets the process's time zone for one test (POSIX rules: no zone database).
class ZoneGuard {
public:
    explicit ZoneGuard(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ZoneGuard()
    {
        if (old_.empty())
            ::unsetenv("TZ");
        else
            ::setenv("TZ", old_.c_str(), 1);
        ::tzset();
    }

private:
    std::string old_;
};


// A copy of one posted request.
using Posted = testsupport::PostedPacket;

class PostLog {
public:
    std::function<void(const KQP_Packet&)> Poster()
    {
        return [this](const KQP_Packet& p) { posted.push_back(testsupport::CopyOf(p)); };
    }
    std::vector<Posted> posted;
};

inline std::uint32_t Ip(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    // Network order: the first written number in the lowest byte.
    return std::uint32_t(a) | std::uint32_t(b) << 8 | std::uint32_t(c) << 16 | std::uint32_t(d) << 24;
}

// A screen with a file name and a fixed address (mode 1) or none (mode 0).
inline std::unique_ptr<NkqFile> Screen(const QString& fileName, int mode, const QString& host = {},
                                       const QString& mask = {}, const QString& gateway = {})
{
    auto file = std::make_unique<NkqFile>();
    file->fileName = fileName;
    file->ethernet.mode = mode;
    if (!host.isEmpty())
        file->ethernet.hostAddr = host;
    if (!mask.isEmpty())
        file->ethernet.netMark = mask;
    if (!gateway.isEmpty())
        file->ethernet.routerAddr = gateway;
    return file;
}

inline NLanguage& English()
{
    static NLanguage language(NLanguage::English, testsupport::LanguageDir());
    return language;
}

inline QString Text(const char* key)
{
    return English().GetParam(QString::fromLatin1(key));
}

using testsupport::RunUntil;

// A DeviceInfo record: MAC bytes 0-5 as given, then IP, mask and gateway as
// written (stored lowest byte first).
inline std::vector<std::uint8_t> DeviceInfoBytes(std::array<std::uint8_t, 6> mac, std::array<std::uint8_t, 4> ip,
                                                 std::array<std::uint8_t, 4> mask, std::array<std::uint8_t, 4> gateway)
{
    std::vector<std::uint8_t> out(mac.begin(), mac.end());
    out.insert(out.end(), {0, 0});
    for (const auto& a : {ip, mask, gateway})
        out.insert(out.end(), {a[3], a[2], a[1], a[0]});
    return out;
}

}  // namespace network_test
