// Feeds arbitrary bytes to the settings reader; corrected values must stay in
// range whatever the file says.
#include "document/NSetting.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static NSetting settings(AppPaths::ForProgramDir(dir.path()), QLocale::c());
    settings.UseDefaultParams();
    settings.ItemClear();
    settings.LoadFromXml(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (settings.PacketSize < NSetting::kMinPacketSize || settings.PacketSize > NSetting::kMaxPacketSize
        || settings.language < 0 || settings.language > 7)
        std::abort();
    settings.ToXml();
    return 0;
}
