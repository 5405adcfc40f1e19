/*
 * Reads RTF bytes into a flat list of formatted text runs and inserts them into a Qt text
 * document. Reader walks the bytes once with a stack of Group states: each '{' copies the
 * enclosing group and each '}' pops it, so formatting and skipping are scoped by braces. Control
 * words change the top group's format or emit characters, and Put merges consecutive text of equal
 * format into one run. ReadRtf checks the "{\rtf" prefix, runs the reader, returns what was left
 * out through RtfCuts and trims trailing paragraph marks. RtfPlainText joins the run texts, and
 * InsertRtf turns each run into a QTextCharFormat over a base format inside a separate
 * QTextDocument that is then passed to InsertDocument.
 */
#include "frames/richtext/RtfText.h"

#include "frames/richtext/RichPictures.h"

#include <QStringDecoder>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cctype>

namespace richtools {

namespace {

// Groups whose content is never text.
bool IsSkippedDestination(const QByteArray& word)
{
    // Matching is exact, so "fonttbl" does not match "fonttbl2"; a matching word sets skip on the
    // current group, and every group nested in it inherits skip when it is copied.
    static const char* const kSkipped[] = {"fonttbl", "stylesheet", "info", "fldinst",
                                            "header", "footer", "headerl", "headerr", "footerl", "footerr",
                                            "object", "listtable", "listoverridetable", "rsidtbl",
                                            "generator", "themedata", "colorschememapping", "latentstyles",
                                            "datastore", "xmlnstbl", "mmathPr", "filetbl", "revtbl"};
    for (const char* s : kSkipped)
        if (word == s)
            return true;
    return false;
}

// State scoped by braces: a nested group starts as a copy of its parent, and closing it restores
// the parent's format and flags.
struct Group {
    bool skip = false;
    // Set by \nonshppict, so a \pict inside it is skipped without being counted as a cut picture.
    bool alternate = false; // a picture's fallback copy for older readers
    bool inTable = false;   // the paragraph belongs to a table's cell
    bool colorTable = false;
    int unicodeSkip = 1; // characters that stand in for each \u
    RtfRun::Format format;
};

// Nesting is bounded so that hostile input cannot grow the group stack
// without end; sizes and colour indexes are bounded likewise.
constexpr size_t kMaxDepth = kMaxRtfDepth;
// \fs counts half-points, so this caps sizes at 3276 half-points, that is 1638 points.
constexpr int kMaxHalfPoints = 2 * 1638;
constexpr size_t kMaxColors = 4096;

class Reader {
public:
    // The decoder turns \'hh bytes into characters; when it is not valid, the byte is taken as
    // Latin-1.
    explicit Reader(const QByteArray& rtf) : rtf_(rtf), decoder_("windows-1252") {}

    std::vector<RtfRun> Run()
    {
        // The outermost group is never popped, because '}' pops only while more than one group
        // remains, so groups_.back() stays valid even with unbalanced braces.
        groups_.push_back(Group{});
        const qsizetype n = rtf_.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char c = rtf_[i];
            if (c == '{') {
                // At the depth limit the whole group, nested groups included, is passed over up to
                // its closing brace and counted once.
                if (groups_.size() >= kMaxDepth) {
                    i = SkipGroup(i);
                    ++cuts_.deepGroups;
                    continue;
                }
                // Only the group that reads \colortbl itself collects colour entries; its nested
                // groups do not.
                groups_.push_back(groups_.back());
                groups_.back().colorTable = false;
            } else if (c == '}') {
                if (groups_.size() > 1)
                    groups_.pop_back();
            } else if (c == '\r' || c == '\n') {
                // Raw line breaks are not text; new lines come only from control words such as
                // \par.
                continue;
            } else if (c == '\\') {
                i = Control(i);
            } else if (groups_.back().colorTable) {
                // Each ';' closes one entry, and an entry with no colour word is stored as an
                // invalid colour. For "{\colortbl;\red255\green0\blue0;}" the table is [invalid,
                // red], and \cf1 then picks red.
                if (c == ';' && colors_.size() < kMaxColors) {
                    colors_.push_back(entrySet_ ? QColor(red_, green_, blue_) : QColor());
                    red_ = green_ = blue_ = 0;
                    entrySet_ = false;
                }
            } else {
                // Any other byte is taken as a Latin-1 character of the current group.
                Literal(QChar::fromLatin1(c));
            }
        }
        return std::move(runs_);
    }

    // What was left out: groups nesting deeper than kMaxDepth, pictures,
    // the layout of tables.
    const RtfCuts& Cuts() const { return cuts_; }

private:
    // The index of the brace that closes the group opened at rtf_[open], or
    // the last index when it is never closed.
    qsizetype SkipGroup(qsizetype open) const
    {
        // Counts braces from the opening one; for "{a{b}c}" it returns the index of the final '}'.
        int depth = 0;
        const qsizetype n = rtf_.size();
        for (qsizetype i = open; i < n; ++i) {
            const char c = rtf_[i];
            if (c == '\\')
                ++i; // an escaped brace does not count
            else if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0)
                return i;
        }
        // An unclosed group consumes the rest of the input, so the loop in Run ends.
        return n - 1;
    }

    void Put(const QString& text)
    {
        const Group& g = groups_.back();
        if (g.skip || g.colorTable)
            return;
        // A new run starts only when the format differs from the last run's, so "\b a\b0 b" gives
        // two runs.
        if (runs_.empty() || !(runs_.back().format == g.format))
            runs_.push_back(RtfRun{QString(), g.format});
        runs_.back().text += text;
    }

    void Literal(QChar c)
    {
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        Put(QString(c));
    }

    // Handles the control at rtf_[i] (a backslash); returns the index of its
    // last character.
    qsizetype Control(qsizetype i)
    {
        const qsizetype n = rtf_.size();
        // A backslash at the very end: returning n ends the loop in Run.
        if (i + 1 >= n)
            return n;
        const char s = rtf_[i + 1];
        if (s == '\\' || s == '{' || s == '}') {
            Literal(QChar::fromLatin1(s));
            return i + 1;
        }
        if (s == '\'') {
            // A byte escape needs two hex digits after \'; when they do not parse, nothing is
            // emitted but all four characters are still consumed.
            if (i + 3 >= n)
                return n;
            bool ok = false;
            const int v = QByteArray(rtf_.constData() + i + 2, 2).toInt(&ok, 16);
            if (ok) {
                const char byte = char(v);
                const QString text = decoder_.isValid() ? decoder_.decode(QByteArrayView(&byte, 1))
                                                        : QString(QChar::fromLatin1(byte));
                if (!text.isEmpty())
                    Literal(text.at(0));
            }
            return i + 3;
        }
        // The star is read inside its group, so "{\*\foo ...}" drops that whole group.
        if (s == '*') { // an optional destination we do not know
            groups_.back().skip = true;
            return i + 1;
        }
        if (s == '~') { Literal(QChar(0x00A0)); return i + 1; }
        if (s == '_') { Literal(QChar(0x2011)); return i + 1; }
        // Other control symbols, such as \- or \:, are consumed with no effect.
        if (!std::isalpha(static_cast<unsigned char>(s)))
            return i + 1;

        qsizetype j = i + 1;
        while (j < n && std::isalpha(static_cast<unsigned char>(rtf_[j])))
            ++j;
        const QByteArray word = rtf_.mid(i + 1, j - i - 1);
        bool hasParam = false;
        long long param = 0;
        // The parameter is an optional '-' and digits, at most 12 characters, which keeps
        // toLongLong in range; "\fs24" gives the word "fs" and 24.
        if (j < n && (rtf_[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf_[j])))) {
            qsizetype m = j + 1;
            while (m < n && m - j < 12 && std::isdigit(static_cast<unsigned char>(rtf_[m])))
                ++m;
            param = rtf_.mid(j, m - j).toLongLong();
            hasParam = true;
            j = m;
        }
        // Returns the index before the next unread character, because the loop in Run increments
        // i.
        if (j < n && rtf_[j] == ' ')
            ++j; // the delimiter belongs to the word
        Word(word, hasParam, param);
        return j - 1;
    }

    void Word(const QByteArray& word, bool hasParam, long long param)
    {
        Group& g = groups_.back();
        RtfRun::Format& f = g.format;
        // A toggle is on with no parameter or a nonzero one; "\b0" turns bold off.
        const bool on = !hasParam || param != 0;
        if (word == "colortbl") {
            g.colorTable = true;
        } else if (word == "pict") {
            if (!g.alternate)
                ++cuts_.pictures;
            g.skip = true;
        } else if (word == "nonshppict") {
            g.alternate = true;
            g.skip = true;
        } else if (IsSkippedDestination(word)) {
            g.skip = true;
        } else if (g.colorTable) {
            // Colour components are clamped to 0..255.
            const int v = int(std::clamp<long long>(param, 0, 255));
            if (word == "red") red_ = v, entrySet_ = true;
            else if (word == "green") green_ = v, entrySet_ = true;
            else if (word == "blue") blue_ = v, entrySet_ = true;
        } else if (word == "trowd") {
            // A row definition: the first after text outside a table starts
            // a table, whose cells are read as text between tabs.
            if (!tableOpen_ && !g.skip)
                ++cuts_.tables;
            tableOpen_ = true;
        } else if (word == "intbl") {
            g.inTable = true;
        } else if (word == "pard") {
            // \pard resets paragraph properties, so the table-cell flag clears.
            g.inTable = false;
        } else if (word == "par" && !g.inTable && !g.skip) {
            // A paragraph end outside any cell closes the table, so the next \trowd counts a new
            // table.
            tableOpen_ = false;
            Literal(QLatin1Char('\n'));
        } else if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
            Literal(QLatin1Char('\n'));
        } else if (word == "tab" || word == "cell") {
            // Cells are separated by tabs; rows end in a new line.
            Literal(QLatin1Char('\t'));
        } else if (word == "uc" && hasParam) {
            g.unicodeSkip = int(std::clamp<long long>(param, 0, 16));
        } else if (word == "u" && hasParam) {
            const long long code = param < 0 ? param + 65536 : param;
            if (code >= 0 && code <= 0xFFFF)
                Put(QString(QChar(char16_t(code))));
            // The next unicodeSkip characters are the fallback for readers without Unicode support
            // and are dropped.
            skipChars_ = g.unicodeSkip;
        } else if (word == "emdash") {
            Literal(QChar(0x2014));
        } else if (word == "endash") {
            Literal(QChar(0x2013));
        } else if (word == "bullet") {
            Literal(QChar(0x2022));
        } else if (word == "b") {
            f.bold = on;
        } else if (word == "i") {
            f.italic = on;
        } else if (word == "ul") {
            f.underline = on;
        } else if (word == "ulnone") {
            f.underline = false;
        } else if (word == "fs" && hasParam) {
            // "\fs24" stores 24 half-points, later shown as 12 points.
            f.halfPoints = int(std::clamp<long long>(param, 0, kMaxHalfPoints));
        } else if (word == "cf" && hasParam) {
            // Index 0 and indexes beyond the table give an invalid colour, which keeps the base
            // colour.
            f.color = param > 0 && size_t(param) < colors_.size() ? colors_[size_t(param)] : QColor();
        } else if (word == "plain") {
            // \plain resets the group's character format to defaults.
            f = RtfRun::Format{};
        }
    }

    // The reader keeps only a reference, so the array must outlive it.
    const QByteArray& rtf_;
    QStringDecoder decoder_;
    std::vector<Group> groups_;
    std::vector<RtfRun> runs_;
    std::vector<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool entrySet_ = false;
    int skipChars_ = 0; // fallback characters still to drop after a \u
    bool tableOpen_ = false;
    RtfCuts cuts_;
};

}  // namespace

// Only bytes that begin exactly with "{\rtf" count, so leading whitespace makes a file not RTF.
bool IsRtf(const QByteArray& bytes) { return bytes.startsWith("{\\rtf"); }

QString NotRtfReason() { return QStringLiteral("not an RTF file"); }

std::vector<RtfRun> ReadRtf(const QByteArray& rtf, RtfCuts* cuts)
{
    // Cleared first so the caller sees no cuts when the input is not RTF.
    if (cuts)
        *cuts = RtfCuts{};
    if (!IsRtf(rtf))
        return {};
    Reader reader(rtf);
    std::vector<RtfRun> runs = reader.Run();
    if (cuts)
        *cuts = reader.Cuts();
    // Trailing paragraph marks would only add empty lines.
    while (!runs.empty()) {
        // Newlines are trimmed run by run: a run left empty is removed and the one before it is
        // trimmed in turn.
        QString& t = runs.back().text;
        while (t.endsWith(QLatin1Char('\n')))
            t.chop(1);
        if (!t.isEmpty())
            break;
        runs.pop_back();
    }
    return runs;
}

QString RtfPlainText(const QByteArray& rtf)
{
    QString out;
    for (const RtfRun& run : ReadRtf(rtf))
        out += run.text;
    return out;
}

bool InsertRtf(QTextCursor& cursor, const QByteArray& rtf, const QTextCharFormat& base, RtfCuts* cuts)
{
    const std::vector<RtfRun> runs = ReadRtf(rtf, cuts);
    // Returns false without touching the cursor when no text remains, for instance with an input
    // of only markup.
    if (runs.empty())
        return false;
    QTextDocument piece;
    QTextCursor at(&piece);
    // One edit: outside an edit block every insertion lays the paragraph
    // out again.
    at.beginEditBlock();
    for (const RtfRun& run : runs) {
        // Each run starts from the base format, so anything the RTF does not set keeps the
        // caller's format.
        QTextCharFormat f = base;
        if (run.format.bold)
            f.setFontWeight(QFont::Bold);
        if (run.format.italic)
            f.setFontItalic(true);
        if (run.format.underline)
            f.setFontUnderline(true);
        if (run.format.halfPoints > 0) {
            // Clearing the pixel size leaves the run's point size as its only size.
            f.clearProperty(QTextFormat::FontPixelSize);
            f.setFontPointSize(run.format.halfPoints / 2.0);
        }
        // An invalid colour leaves the base foreground.
        if (run.format.color.isValid())
            f.setForeground(run.format.color);
        at.insertText(run.text, f);
    }
    at.endEditBlock();
    return InsertDocument(cursor, piece);
}

}  // namespace richtools
