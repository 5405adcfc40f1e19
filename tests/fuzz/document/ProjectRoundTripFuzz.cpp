// Feeds arbitrary bytes to the project-file reader and puts the rich content
// of its regions through the editors' reader and writer, as touching a
// region does. Whatever the readers accept must come back the same:
// written, read and written again gives the same bytes, for each content and
// for the whole project. What the rich reader does not lay out it must
// report, and keep in its place.
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "display/richtext/RichContent.h"

#include "tests/fuzz/display/EditorRoundTrip.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// Contents put through the editors per input: each may hold tables of up to
// the cell budget, and an input must stay well within the fuzzer's timeout.
constexpr int kContentsPerInput = 2;

using fuzzcheck::Check;
using fuzzcheck::ThroughEditor;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    auto file = NkqFile::FromXml(xml, QStringLiteral("fuzz.kq3"));
    if (!file)
        return 0;
    int contents = 0;
    for (const auto& program : file->programs) {
        for (const auto& region : program->regions) {
            const QByteArray& bytes = region->content.Bytes();
            if (!richtext::IsRichContent(bytes) || contents++ >= kContentsPerInput)
                continue;
            if (std::optional<QByteArray> written = ThroughEditor(bytes))
                region->content.Assign(*written);
        }
    }
    const QByteArray saved = file->ToXml();
    auto again = NkqFile::FromXml(saved, QStringLiteral("fuzz.kq3"));
    // Texts holding characters XML cannot carry are the one thing that may
    // not survive the project file; everything else must.
    if (!again)
        return 0;
    Check(again->ToXml() == saved);
    // Contents an editor wrote come back as written, and an editor writes
    // them again to the same bytes.
    contents = 0;
    for (const auto& program : again->programs) {
        for (const auto& region : program->regions) {
            const QByteArray& bytes = region->content.Bytes();
            if (!richtext::IsRichContent(bytes) || contents++ >= kContentsPerInput)
                continue;
            if (std::optional<QByteArray> written = ThroughEditor(bytes))
                Check(*written == bytes);
        }
    }
    return 0;
}
