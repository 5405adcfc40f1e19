/*
 * Builds a fresh document holding one paragraph. It walks every block of the source in order and
 * copies each non-empty fragment with its character format. A single space goes before the first
 * fragment of each later paragraph that has any. Pictures are inserted again, with their image
 * resources copied across so the new document can draw them.
 */
#include "display/render/JoinParagraphs.h"

#include "display/richtext/RichContent.h"
#include "display/richtext/SealedDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace display {

std::unique_ptr<QTextDocument> JoinParagraphs(const QTextDocument& doc)
{
    auto joined = std::make_unique<richtext::SealedDocument>();
    joined->setDefaultFont(doc.defaultFont());
    QTextCursor out(joined.get());
    const QTextBlock firstBlock = doc.begin();
    if (firstBlock.isValid()) {
        // The joined paragraph keeps the first paragraph's block format, less its horizontal rule.
        QTextBlockFormat bf = firstBlock.blockFormat();
        bf.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        out.setBlockFormat(bf);
        out.setBlockCharFormat(firstBlock.charFormat());
    }

    // The space between two paragraphs takes the format of the text before it.
    QTextCharFormat spaceFormat = firstBlock.isValid() ? firstBlock.charFormat() : QTextCharFormat();
    bool wroteAny = false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // No space goes before the first written fragment, and a paragraph with no fragment never
        // writes one, so "A", "", "B" gives "A B".
        bool spaced = !wroteAny;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.length() == 0)
                continue;
            if (!spaced) {
                out.insertText(QStringLiteral(" "), spaceFormat);
                spaced = true;
            }
            const QTextCharFormat cf = fragment.charFormat();
            if (cf.isImageFormat()) {
                const QTextImageFormat image = cf.toImageFormat();
                const QUrl name(image.name());
                // A name the source document cannot resolve adds no resource, but the image is
                // still inserted.
                const QVariant picture = doc.resource(QTextDocument::ImageResource, name);
                if (picture.isValid())
                    joined->addResource(QTextDocument::ImageResource, name, picture);
                // The picture stands at its object character; any other
                // character of its format is text.
                for (QChar ch : fragment.text()) {
                    if (ch == QChar::ObjectReplacementCharacter)
                        out.insertImage(image);
                    else
                        out.insertText(QString(ch), richtext::TextFormatBeside(cf));
                }
            } else {
                QString text = fragment.text();
                // Line breaks inside a paragraph become spaces too, so everything stays on one
                // line.
                text.replace(QChar::LineSeparator, QLatin1Char(' '));
                out.insertText(text, cf);
                // Only text sets the next space's format, so a picture never lends its format to a
                // space.
                spaceFormat = cf;
            }
            wroteAny = true;
        }
    }
    return joined;
}

}  // namespace display
