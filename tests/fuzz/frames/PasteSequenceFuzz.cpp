// Two pastes into the real rich editor with typing between them, as a user
// does: paste, Ctrl+End, type, paste again, type. The input holds the pieces,
// separated by lines "----": the first paste, the typed text, the second
// paste, the text typed after it.
// A paste is RTF when it starts "{\rtf", HTML when it starts with "<", a
// picture when it decodes as one, else plain text. After each step the stored
// content must read back to what the editor shows, and write again to the
// same bytes. Then Ctrl+Z until nothing is left to undo must give back the
// bytes of the empty editor it started from.
#include "frames/richtext/RichClipboard.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichReports.h"

#include "display/richtext/RichContent.h"
#include "display/richtext/SealedDocument.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

// Laying text out asks fontconfig for each family the content names; it keeps
// what it found for the life of the process, which is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

const QByteArray kSeparator("\n----\n");

class Editor : public RichEdit {
public:
    void Paste(const QMimeData& mime) { insertFromMimeData(&mime); }
};

void Paste(Editor& edit, const QByteArray& bytes)
{
    QMimeData mime;
    if (bytes.startsWith("{\\rtf")) {
        mime.setData(QStringLiteral("text/rtf"), bytes);
    } else if (bytes.startsWith('<')) {
        mime.setHtml(QString::fromUtf8(bytes));
    } else if (const QImage image = QImage::fromData(bytes); !image.isNull() && image.width() <= 256 &&
                                                             image.height() <= 256) {
        mime.setImageData(image);
    } else {
        mime.setText(QString::fromUtf8(bytes));
    }
    edit.Paste(mime);
}

void Key(Editor& edit, int key, Qt::KeyboardModifiers mods, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(&edit, &release);
}

void Type(Editor& edit, const QString& text)
{
    for (QChar ch : text.left(64)) {
        if (ch == QLatin1Char('\n'))
            Key(edit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        else if (ch.isPrint())
            Key(edit, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    }
}

// The pictures of a document (image-format object characters) and its text.
struct Shown {
    int pictures = 0;
    QString text;
    bool operator==(const Shown&) const = default;
};

Shown ShownOf(const QTextDocument& doc)
{
    Shown out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                out.pictures += int(it.fragment().text().count(QChar::ObjectReplacementCharacter));
    out.text = doc.toPlainText();
    return out;
}

void CheckStored(const QTextDocument& doc)
{
    const QByteArray stored = richtext::Write(doc);
    richtext::SealedDocument back;
    if (!richtext::Read(stored, back, nullptr, nullptr, richtext::ReadBeyond::Keep))
        std::abort();  // the writer wrote what its reader refuses
    if (!(ShownOf(back) == ShownOf(doc)))
        std::abort();  // the stored content is not what the editor shows
    if (richtext::Write(back) != stored)
        std::abort();  // written again, the content changed
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the keyboard device the key events register goes
    // with the application, and tearing that down at exit crashes in Qt.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QByteArray> parts;
    for (qsizetype from = 0; from <= input.size();) {
        qsizetype at = input.indexOf(kSeparator, from);
        if (at < 0)
            at = input.size();
        parts << input.mid(from, at - from);
        from = at + kSeparator.size();
    }
    Editor edit;
    edit.regionSize = [] { return QSize(128, 32); };
    const QByteArray empty = richtext::Write(*edit.document());
    Paste(edit, parts.value(0));
    CheckStored(*edit.document());
    Key(edit, Qt::Key_End, Qt::ControlModifier);
    Type(edit, QString::fromUtf8(parts.value(1)));
    CheckStored(*edit.document());
    Paste(edit, parts.value(2));
    Type(edit, QString::fromUtf8(parts.value(3)));
    CheckStored(*edit.document());
    if (edit.document()->characterCount() - 1 > richtools::kMaxContentCharacters + 128)
        std::abort();  // the pastes brought in more than a content holds
    // Each paste is one step, and so is each typed word: a bounded count.
    for (int i = 0; i < 1000 && edit.document()->isUndoAvailable(); ++i)
        Key(edit, Qt::Key_Z, Qt::ControlModifier);
    if (richtext::Write(*edit.document()) != empty)
        std::abort();  // undone to the start, the content is not what it was
    return 0;
}
