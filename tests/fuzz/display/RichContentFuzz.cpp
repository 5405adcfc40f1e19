// Feeds arbitrary bytes to the rich content reader. Whatever it accepts must
// write back and read again to the same bytes (the format is lossless), also
// as an editor reads it, keeping what it does not lay out.
#include "display/richtext/RichContent.h"

#include "tests/fuzz/display/EditorRoundTrip.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    if (!richtext::Read(bytes, doc))
        return 0;
    const QByteArray first = richtext::Write(doc);
    QTextDocument again;
    if (!richtext::Read(first, again))
        std::abort();  // we could not read what we wrote
    if (richtext::Write(again) != first)
        std::abort();  // not lossless
    fuzzcheck::ThroughEditor(bytes);
    return 0;
}
