// Reading RTF files for import: the text with paragraphs, tabs, escaped and
// Unicode characters, and the character formats a panel can show (bold,
// italic, underline, size, colour). Fonts, pictures, tables, fields'
// instructions and destination groups (font and colour tables, style sheet,
// document info) are not carried over.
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

// The runs of an RTF file; empty when the bytes are not RTF. cutGroups, when
// given, receives the number of groups left out for nesting too deeply.
std::vector<RtfRun> ReadRtf(const QByteArray& rtf, int* cutGroups = nullptr);

// Text with "\n" between paragraphs; empty when the bytes are not RTF.
QString RtfPlainText(const QByteArray& rtf);

// Inserts the runs at the cursor as one edit, each in `base` with the run's
// formats laid over it. False (nothing inserted) when there is no text.
// cutGroups as for ReadRtf.
bool InsertRtf(QTextCursor& cursor, const QByteArray& rtf, const QTextCharFormat& base, int* cutGroups = nullptr);

}  // namespace richtools
