// Feeds arbitrary bytes to the settings reader; corrected values must stay in
// range whatever the file says.
#include "NSetting.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const AppPaths paths = AppPaths::ForProgramDir(dir.path());
    NSetting settings(paths, QLocale::c());
    settings.LoadFromXml(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (settings.PacketSize < NSetting::kMinPacketSize || settings.PacketSize > NSetting::kMaxPacketSize
        || settings.language < 0 || settings.language > 7)
        std::abort();
    settings.ToXml();
    settings.ItemClear();
    return 0;
}
