// Where characters are drawn when a text is laid out right to left, as a
// right-to-left interface lays out a label, a list entry or a title.
#pragma once

#include <QGlyphRun>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

namespace testsupport {

// The x of the glyph of the character at `index` of `text` laid out right to
// left; -1 when it draws no glyph. Cursor positions are ambiguous where the
// direction changes, glyphs are not.
inline qreal GlyphX(const QString& text, int index)
{
    QTextLayout layout(text);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(index, 1);
    return runs.isEmpty() || runs.front().positions().isEmpty() ? -1 : runs.front().positions().front().x();
}

// Whether the Persian file name `name` ("صفحه-1.kq3"), shown as `shown` in a
// right-to-left text, reads as a file name is written: the part before the
// extension right to left, then the extension at its right end.
inline bool ReadsAsFileName(const QString& shown, const QString& name)
{
    const int word = int(shown.indexOf(name.left(1)));
    const int dot = int(shown.lastIndexOf(QLatin1Char('.')));
    if (word < 0 || dot < word || dot + 2 >= shown.size())
        return false;
    return GlyphX(shown, word) < GlyphX(shown, dot) && GlyphX(shown, dot) < GlyphX(shown, dot + 1) &&
           GlyphX(shown, dot + 1) < GlyphX(shown, dot + 2);
}

}  // namespace testsupport
