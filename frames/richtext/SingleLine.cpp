/*
 * Tells whether a QTextDocument already reads as one line and flattens it when it does not.
 * HasMultiLineItems looks for child frames of the root, a trailing horizontal rule on any block,
 * or a U+2028 line separator in block text, and IsSingleLine adds the one-paragraph test.
 * MergeToSingleLine removes frames, then separators, then paragraph breaks, all in one edit block.
 */
#include "frames/richtext/SingleLine.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace richtools {

namespace {

constexpr QChar kLineSeparator(0x2028);

bool HasRule(const QTextBlock& block)
{
    return block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
}

}  // namespace

bool HasMultiLineItems(const QTextDocument& doc)
{
    if (!doc.rootFrame()->childFrames().isEmpty())
        return true;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (HasRule(b) || b.text().contains(kLineSeparator))
            return true;
    return false;
}

bool IsSingleLine(const QTextDocument& doc)
{
    return doc.blockCount() <= 1 && !HasMultiLineItems(doc);
}

bool MergeToSingleLine(QTextDocument& doc, const std::function<bool()>& confirm)
{
    if (IsSingleLine(doc))
        return true;
    // Only multi-line items prompt the question; several plain paragraphs merge without asking.
    if (confirm && HasMultiLineItems(doc) && !confirm())
        return false;

    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // Tables and any other frames go with everything in them.
    while (!doc.rootFrame()->childFrames().isEmpty()) {
        // The loop ends only because each pass takes the first child frame out of the root's list.
        QTextFrame* frame = doc.rootFrame()->childFrames().constFirst();
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            table->removeRows(0, table->rows());
        } else {
            // One position before and one after the frame take in its boundary characters, so the
            // whole frame goes.
            cursor.setPosition(frame->firstPosition() - 1);
            cursor.setPosition(frame->lastPosition() + 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
    // Line breaks inside paragraphs.
    for (QTextCursor found = doc.find(QString(kLineSeparator)); !found.isNull();
         found = doc.find(QString(kLineSeparator), found.selectionStart()))
        found.removeSelectedText();
    // Every paragraph joins the first, without a separator.
    while (doc.blockCount() > 1) {
        // Deleting the character before the second block removes a paragraph break: blocks a, b, c
        // become ab, c and then abc.
        cursor.setPosition(doc.begin().next().position());
        cursor.deletePreviousChar();
    }
    QTextBlock first = doc.begin();
    // The joined paragraph keeps the first block's format, so a rule on it would otherwise
    // survive.
    if (HasRule(first)) {
        QTextBlockFormat bf = first.blockFormat();
        bf.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        cursor.setPosition(first.position());
        cursor.setBlockFormat(bf);
    }
    cursor.endEditBlock();
    return true;
}

}  // namespace richtools
