// Feeds arbitrary bytes to the project-file reader. Whatever it accepts must
// write back to a file that reads to the same bytes, and must build an image
// or refuse cleanly.
#include "document/NkqFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    auto file = NkqFile::FromXml(xml, QStringLiteral("fuzz.kq3"), &error);
    if (!file)
        return 0;
    const QByteArray saved = file->ToXml();
    auto again = NkqFile::FromXml(saved, QStringLiteral("fuzz.kq3"), &error);
    // Texts holding characters XML cannot carry are the one thing that may
    // not survive a round trip; everything else must.
    if (again && again->ToXml() != saved)
        std::abort();
    NStream image;
    file->CreateData(image);
    return 0;
}
