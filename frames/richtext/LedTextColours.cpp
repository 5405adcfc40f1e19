/*
 * Maps text colours to what the LED panel shows, through display::LedColorOf under a rule.
 * ShowAsLeds walks the fragments of a range, recolours those that name a colour to ShownColour's
 * choice, and counts dark characters that sit on no lit cell. CellBackground and LegibleOnCell
 * look at the table cell around a position.
 */
#include "frames/richtext/LedTextColours.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <vector>

namespace richtools {

namespace {

bool LitCell(const QTextDocument& doc, int pos, const display::LedRule& rule)
{
    // A position counts as lit only inside a cell whose background lights some LED; a position
    // with no cell background is not lit.
    const QColor cell = CellBackground(doc, pos);
    return cell.isValid() && display::LedColorOf(cell.rgb(), rule) != display::LedColor::Dark;
}

}  // namespace

QColor ShownColour(display::LedColor led, const display::LedRule& rule, const QColor& original)
{
    using display::LedColor;
    // The colour box's entry first, then the pure colour, for thresholds
    // above the entry's channels.
    std::array<QRgb, 2> candidates{};
    switch (led) {
    case LedColor::Red: candidates = {kColors[0].rgb, qRgb(255, 0, 0)}; break;
    case LedColor::Green: candidates = {kColors[1].rgb, qRgb(0, 255, 0)}; break;
    case LedColor::Yellow: candidates = {kColors[2].rgb, qRgb(255, 255, 0)}; break;
    // Dark has one candidate, tried twice: the box entry, or else original.
    case LedColor::Dark: candidates = {kColors[3].rgb, kColors[3].rgb}; break;
    }
    for (const QRgb rgb : candidates)
        if (display::LedColorOf(rgb, rule) == led)
            return QColor(rgb);
    // Neither candidate maps back to led under this rule, so the colour is left as it came.
    return original;
}

QColor CellBackground(const QTextDocument& doc, int pos)
{
    // Only frames are read; the cast is there because QTextCursor takes a non-const document.
    QTextCursor at(const_cast<QTextDocument*>(&doc));
    at.setPosition(pos);
    // Walks outward from the innermost frame, so a nested cell's background goes before an outer
    // cell's; frames that are not tables are passed over.
    for (QTextFrame* frame = at.currentFrame(); frame; frame = frame->parentFrame()) {
        const auto* table = qobject_cast<const QTextTable*>(frame);
        if (!table)
            continue;
        const QTextTableCell cell = table->cellAt(pos);
        const QBrush background = cell.isValid() ? cell.format().background() : QBrush();
        // A fully transparent background counts as none.
        if (background.style() != Qt::NoBrush && background.color().alpha() > 0)
            return background.color();
    }
    return {};
}

QColor LegibleOnCell(const QColor& typing, const QColor& cell, const display::LedRule& rule)
{
    using display::LedColor;
    const LedColor under = display::LedColorOf(cell.rgb(), rule);
    // Text of another LED colour than its cell's already shows against it.
    if (display::LedColorOf(typing.rgb(), rule) != under)
        return typing;
    // On a cell that lights nothing the text goes red; on a lit cell, dark.
    return under == LedColor::Dark ? ShownColour(LedColor::Red, rule, typing) : ShownColour(LedColor::Dark, rule, typing);
}

qsizetype ShowAsLeds(QTextDocument& doc, int from, int to, const display::LedRule& rule)
{
    struct Run {
        int position;
        int length;
        QColor colour;
    };
    // The runs are collected before any is changed: a changed format can
    // merge fragments under a walk.
    std::vector<Run> runs;
    qsizetype dark = 0;
    // Blocks are walked from the one holding from until one starts at or past to, and each
    // fragment is clipped to [from, to).
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int start = std::max(frag.position(), from);
            const int end = std::min(frag.position() + frag.length(), to);
            const QTextCharFormat format = frag.charFormat();
            // Only runs that name a colour are touched: images and text without a foreground of
            // its own stay as they are.
            if (start >= end || format.isImageFormat() || !format.hasProperty(QTextFormat::ForegroundBrush))
                continue;
            const QColor colour = format.foreground().color();
            const display::LedColor led = display::LedColorOf(colour.rgb(), rule);
            // Dark text is counted unless its cell is lit; spaces and object characters are not
            // counted.
            if (led == display::LedColor::Dark && !LitCell(doc, start, rule)) {
                const QString text = frag.text().mid(start - frag.position(), end - start);
                dark += std::count_if(text.begin(), text.end(), [](QChar c) {
                    return !c.isSpace() && c != QChar::ObjectReplacementCharacter;
                });
            }
            const QColor shown = ShownColour(led, rule, colour);
            // A run is recorded only when the shown colour differs in RGB, so text already in an
            // LED colour is not changed.
            if (shown.rgb() != colour.rgb())
                runs.push_back({start, end - start, shown});
        }
    }
    QTextCursor c(&doc);
    for (const Run& run : runs) {
        c.setPosition(run.position);
        c.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setForeground(run.colour);
        // The merge sets only the foreground and keeps each run's other properties.
        c.mergeCharFormat(f);
    }
    return dark;
}

QString DarkTextReport(qsizetype characters, const Texts& texts)
{
    return texts.GetParam(QStringLiteral("TextLightsNoLed")).arg(characters);
}

}  // namespace richtools
