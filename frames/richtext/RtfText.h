// Reading RTF files for import: the text with paragraphs, tabs, escaped and
// Unicode characters, and the character formats a panel can show (bold,
// italic, underline, size, colour). Fonts, pictures, the layout of tables
// (their cells come as text between tabs), fields' instructions and
// destination groups (font and colour tables, style sheet, document info)
// are not carried over; the reader counts the pictures and tables it left
// out so that the user can be told.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <vector>

class QTextCharFormat;
class QTextCursor;

namespace richtools {

struct RtfRun {
    struct Format {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        int halfPoints = 0; // font size in half points; 0: not given
        QColor color;       // invalid: not given
        friend bool operator==(const Format&, const Format&) = default;
    };
    QString text; // "\n" between paragraphs
    Format format;
};

// True when the bytes start as an RTF file does.
bool IsRtf(const QByteArray& bytes);
// Why bytes that are not RTF are refused.
QString NotRtfReason();

// Groups nest at most this deep; a deeper group is left out with its text.
inline constexpr int kMaxRtfDepth = 1000;

// What the reader left out of an RTF file.
struct RtfCuts {
    int deepGroups = 0; // groups nested deeper than kMaxRtfDepth, with their text
    int pictures = 0;   // pictures (a picture's fallback copy does not count)
    int tables = 0;     // tables whose cells were read as text between tabs
};

// The runs of an RTF file; empty when the bytes are not RTF. cuts, when
// given, receives what was left out.
std::vector<RtfRun> ReadRtf(const QByteArray& rtf, RtfCuts* cuts = nullptr);

// Text with "\n" between paragraphs; empty when the bytes are not RTF.
QString RtfPlainText(const QByteArray& rtf);

// Inserts the runs at the cursor as one edit, each in `base` with the run's
// formats laid over it. False (nothing inserted) when there is no text.
// cuts as for ReadRtf.
bool InsertRtf(QTextCursor& cursor, const QByteArray& rtf, const QTextCharFormat& base, RtfCuts* cuts = nullptr);

}  // namespace richtools
