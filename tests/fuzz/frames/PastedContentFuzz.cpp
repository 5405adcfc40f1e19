// Feeds arbitrary bytes to a paste into a rich editor, as HTML and as RTF
// (what web browsers and word processors put on the clipboard): the paste
// must neither crash nor hang, and the editor must stay within the room a
// content has.
#include "frames/richtext/RichClipboard.h"
#include "frames/richtext/RichReports.h"

#include <QApplication>
#include <QMimeData>
#include <QTextEdit>

#include <cstdint>
#include <cstdlib>

// Laying text out asks fontconfig for each family the content names; it keeps
// what it found for the life of the process, which is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QMimeData mime;
    if (bytes.startsWith("{\\rtf"))
        mime.setData(QStringLiteral("text/rtf"), bytes);
    else
        mime.setHtml(QString::fromUtf8(bytes));
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("before after"));
    QTextCursor caret = edit.textCursor();
    caret.setPosition(7);
    edit.setTextCursor(caret);
    richtools::InsertRich(edit, mime, richtools::Texts{}, QSize(128, 32));
    if (edit.document()->characterCount() - 1 > richtools::kMaxContentCharacters)
        std::abort();  // the paste brought in more than a content holds
    return 0;
}
