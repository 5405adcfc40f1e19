// What a user pastes into stored rich content and then takes back with
// Undo: content of several paragraphs, each with its own size (the height
// of its empty line is stored with it), the kinds of paste, and the places
// the caret may stand. One table for every editor that stores content.
#pragma once

#include "display/richtext/RichContent.h"

#include <QColor>
#include <QImage>
#include <QMimeData>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

namespace testsupport {

// Three paragraphs of 12, 16 and 20 pixels and an empty last one of 24, in
// the stored format.
inline QByteArray ParagraphsOfSizes()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    const int sizes[] = {12, 16, 20, 24};
    for (int i = 0; i < 4; ++i) {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{QStringLiteral("Arial")});
        f.setProperty(QTextFormat::FontPixelSize, sizes[i]);
        f.setForeground(QColor(255, 0, 0));
        if (i > 0)
            c.insertBlock(QTextBlockFormat(), f);
        else
            c.setBlockCharFormat(f);
        if (i < 3)
            c.insertText(QStringLiteral("line %1").arg(i + 1), f);
    }
    return richtext::Write(doc);
}

struct PasteKind {
    const char* name;
    std::function<QMimeData*()> mime;
};

inline const PasteKind kPastesToUndo[] = {
    {"rich, two paragraphs with their own sizes",
     [] {
         auto* m = new QMimeData;
         m->setHtml(QStringLiteral("<p style=\"font-size:30px\">big</p><p style=\"font-size:8px\">small</p>"));
         return m;
     }},
    {"rich, one paragraph with its own size",
     [] {
         auto* m = new QMimeData;
         m->setHtml(QStringLiteral("<p style=\"font-size:30px\">big</p>"));
         return m;
     }},
    {"plain, one line", [] { auto* m = new QMimeData; m->setText(QStringLiteral("plain")); return m; }},
    {"plain, two lines", [] { auto* m = new QMimeData; m->setText(QStringLiteral("one\ntwo")); return m; }},
    {"a picture",
     [] {
         auto* m = new QMimeData;
         QImage image(8, 4, QImage::Format_RGB32);
         image.fill(Qt::green);
         m->setImageData(image);
         return m;
     }},
};

// Where the caret stands for the paste in ParagraphsOfSizes(): the start,
// the middle of the second paragraph, the start of the third, the end.
inline const int kPastePlaces[] = {0, 10, 14, 21};

}  // namespace testsupport
