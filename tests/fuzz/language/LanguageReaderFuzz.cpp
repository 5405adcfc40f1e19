// Feeds arbitrary bytes to the language-file reader: it must either return
// texts or throw NLanguageError, never crash or leak.
#include "document/NLanguageReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const NLanguageTexts texts = ReadLanguageXml(bytes, QStringLiteral("fuzz.dll"));
        // Touch every record so the sanitizers see the whole result.
        std::size_t total = 0;
        for (const auto& param : texts.params)
            total += static_cast<std::size_t>(param.name.size() + param.text.size());
        for (const auto& entry : texts.lists)
            total += static_cast<std::size_t>(entry.name.size() + entry.text.size()) + (entry.id & 1);
        (void)total;
    } catch (const NLanguageError&) {
    }
    return 0;
}
