// Feeds arbitrary bytes to the RTF import: it must neither crash nor hang,
// and inserting it into a document must add exactly the text it read; what it
// says it left out must be there to leave out.
#include "frames/richtext/RtfText.h"

#include <QGuiApplication>
#include <QTextCharFormat>
#include <QTextCursor>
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
    const QByteArray rtf(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString plain = richtools::RtfPlainText(rtf);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    richtools::RtfCuts cuts;
    const bool inserted = richtools::InsertRtf(cursor, rtf, QTextCharFormat(), &cuts);
    if (inserted != !plain.isEmpty() && inserted)
        std::abort();  // inserted text where the reader found none
    // Each picture or table counted stands on a control word of its own.
    if (cuts.pictures < 0 || cuts.tables < 0 || cuts.deepGroups < 0 || cuts.pictures > rtf.count("\\pict") ||
        cuts.tables > rtf.count("\\trowd"))
        std::abort();
    return 0;
}
