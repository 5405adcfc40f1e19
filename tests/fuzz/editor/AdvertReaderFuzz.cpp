// Feeds arbitrary bytes to the Advert file's reader as the main window uses
// it: the interval is off or no faster than the floor, every line the
// rotation can reach is found, and what is shown stays bounded.
#include "editor/app/AdvertFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const AdvertFile file =
        AdvertFile::FromText(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    const int interval = file.Interval();
    if (interval > 0 && interval < AdvertFile::kMinInterval)
        std::abort();
    const qsizetype count = file.AdvertLineCount();
    if (count != file.SectionLines(QStringLiteral("Advert")).size())
        std::abort();
    for (unsigned i = 0; i < 4; ++i) {
        const QString shown = AdvertFile::Shown(file.LineAt(i));
        if (shown.size() > AdvertFile::kMaxShown + 2)
            std::abort();
        if (count > 0 && file.LineAt(i) != file.SectionLines(QStringLiteral("Advert"))[qsizetype(i % count)].mid(4))
            std::abort();
    }
    return 0;
}
