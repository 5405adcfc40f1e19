/*
 * One forward scan over HTML text, with no tree built. Run jumps from one '<' to the next; Markup
 * skips comments, declarations and the content of script and style; Attributes reads a tag up to
 * its '>'. Handle keeps a stack of open tables whose col and colgroup widths build up. Closing a
 * table, or reaching the end of the text, turns its widths into QTextLength values in a slot
 * reserved when the table opened, so the output follows the order of openings. KeepColumnWidths
 * pairs that list with a document's tables by position.
 */
#include "frames/richtext/HtmlColumns.h"

#include "frames/richtext/TableWalk.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <optional>

namespace richtools {

namespace {

// Only ASCII letters, digits, '-', ':' and '_' continue a tag name, so '< table' or 'a < b' is not
// read as a tag.
bool IsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' ||
           u == u':' || u == u'_';
}

// A declared width: pixels, a percentage, or a relative share ("3*").
struct Width {
    // value is pixels, percentage points or shares according to kind; None means no width was
    // declared.
    enum Kind { None, Pixels, Percent, Relative } kind = None;
    double value = 0;
};

// The number that starts `text` (after spaces) and what follows it; nullopt
// when it does not start with one.
std::optional<std::pair<double, QStringView>> LeadingNumber(QStringView text)
{
    text = text.trimmed();
    qsizetype end = 0;
    // Only digits and dots are taken, with no sign or exponent: '-5' fails, and '3.5*' gives 3.5
    // followed by '*'.
    while (end < text.size() && (text[end].isDigit() || text[end] == u'.'))
        ++end;
    bool ok = false;
    const double value = text.left(end).toDouble(&ok);
    // An empty lead (text starting with a letter or '*') or one like '1.2.3' fails to convert;
    // !(value >= 0) also refuses NaN, and anything over a million is refused.
    if (!ok || !(value >= 0) || value > 1e6)
        return std::nullopt;
    return std::make_pair(value, text.mid(end).trimmed());
}

// A width attribute of HTML: "85" pixels, "20%", "3*" (and "*", one share).
Width AttributeWidth(QStringView text)
{
    text = text.trimmed();
    // A bare '*' has no number, so it is caught here before LeadingNumber would refuse it.
    if (text == u"*")
        return {Width::Relative, 1};
    const auto number = LeadingNumber(text);
    if (!number)
        return {};
    const auto [value, unit] = *number;
    // '85' and '85px' are pixels; an unknown unit such as 'em' gives no width.
    if (unit.isEmpty() || unit.compare(u"px", Qt::CaseInsensitive) == 0)
        return {Width::Pixels, value};
    if (unit == u"%")
        return {Width::Percent, value};
    if (unit == u"*")
        return {Width::Relative, value};
    return {};
}

// The width of a CSS style attribute ("width: 48pt"), in pixels at 96 to the
// inch as a browser takes them, or a percentage.
Width StyleWidth(QStringView style)
{
    // width must stand at the start or after ';' or a space, so 'max-width' or 'border-width' is
    // not taken; the value runs to the next ';'.
    static const QRegularExpression width(QStringLiteral(R"((?:^|[;\s])width\s*:\s*([^;]*))"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = width.match(style.toString());
    if (!m.hasMatch())
        return {};
    const auto number = LeadingNumber(m.capturedView(1));
    if (!number)
        return {};
    const auto [value, unit] = *number;
    const struct {
        const char16_t* unit;
        double pixels;
    } units[] = {{u"px", 1}, {u"pt", 96.0 / 72}, {u"pc", 16}, {u"in", 96}, {u"cm", 96 / 2.54}, {u"mm", 96 / 25.4}};
    for (const auto& u : units)
        if (unit.compare(QStringView(u.unit), Qt::CaseInsensitive) == 0)
            return {Width::Pixels, value * u.pixels};
    if (unit == u"%")
        return {Width::Percent, value};
    return {};
}

// Only the attributes col and colgroup can use are filled in; span is clamped to 1..1000 when
// read.
struct Tag {
    QString name;  // lower case
    bool closing = false;
    QString width;
    QString style;
    int span = 1;
};

// One table being read: its columns so far and the column group open in it.
struct OpenTable {
    // Index of this table's slot in out_, reserved when it opens.
    std::size_t entry;
    std::vector<Width> columns;
    bool groupOpen = false;
    // Set once a col appears inside the open group; EndGroup then adds no columns for the group
    // itself.
    bool groupHasCols = false;
    Width groupWidth;
    int groupSpan = 1;
};

class Reader {
public:
    explicit Reader(QStringView html) : in_(html) {}

    std::vector<ColumnWidths> Run()
    {
        const qsizetype n = in_.size();
        qsizetype i = 0;
        while (i < n) {
            // Text between tags is ignored; only the next '<' matters.
            const qsizetype lt = in_.indexOf(u'<', i);
            if (lt < 0)
                break;
            i = Markup(lt);
        }
        // Tables still open at the end are closed innermost first, so their widths are written all
        // the same.
        while (!open_.empty())
            CloseTable();
        return std::move(out_);
    }

private:
    // Handles the markup at `lt`; returns where the text resumes.
    qsizetype Markup(qsizetype lt)
    {
        const qsizetype n = in_.size();
        const QStringView rest = in_.sliced(lt);
        if (rest.startsWith(u"<!--")) {
            const qsizetype end = in_.indexOf(u"-->", lt + 4);
            // An unclosed comment swallows the rest of the input.
            return end < 0 ? n : end + 3;
        }
        // Doctypes, CDATA and processing instructions end at the first '>' after them.
        if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
            const qsizetype gt = in_.indexOf(u'>', lt);
            return gt < 0 ? n : gt + 1;
        }
        Tag tag;
        tag.closing = rest.startsWith(u"</");
        const qsizetype nameStart = lt + (tag.closing ? 2 : 1);
        qsizetype at = nameStart;
        while (at < n && IsNameChar(in_[at]))
            ++at;
        // A '<' with no name after it is text: scanning resumes one character on.
        if (at == nameStart)
            return lt + 1;
        tag.name = in_.sliced(nameStart, at - nameStart).toString().toLower();
        const qsizetype end = Attributes(at, tag);
        // A tag whose '>' never comes ends the scan.
        if (end < 0)
            return n;
        Handle(tag);
        if (!tag.closing && (tag.name == u"script" || tag.name == u"style")) {
            // Their content is not markup.
            const qsizetype close = in_.indexOf(QStringLiteral("</") + tag.name, end, Qt::CaseInsensitive);
            return close < 0 ? n : close;
        }
        return end;
    }

    // Reads the attributes from `at` to the tag's '>', keeping those a
    // column's width is told by; the index past the '>', or -1 when the
    // input ends first.
    qsizetype Attributes(qsizetype at, Tag& tag) const
    {
        const qsizetype n = in_.size();
        // Attributes of other tags are still parsed, to find the real '>' past quoted values, but
        // are not kept.
        const bool wanted = tag.name == u"col" || tag.name == u"colgroup";
        while (at < n) {
            const QChar c = in_[at];
            if (c == u'>')
                return at + 1;
            // A '/' is passed over, as in '<col/>'.
            if (c.isSpace() || c == u'/') {
                ++at;
                continue;
            }
            const qsizetype nameStart = at;
            while (at < n && !in_[at].isSpace() && in_[at] != u'=' && in_[at] != u'>' && in_[at] != u'/')
                ++at;
            const QStringView name = in_.sliced(nameStart, at - nameStart);
            while (at < n && in_[at].isSpace())
                ++at;
            QStringView value;
            if (at < n && in_[at] == u'=') {
                ++at;
                while (at < n && in_[at].isSpace())
                    ++at;
                if (at < n && (in_[at] == u'"' || in_[at] == u'\'')) {
                    // A quoted value runs to the matching quote, even past a '>'; a missing quote
                    // ends the scan.
                    const qsizetype close = in_.indexOf(in_[at], at + 1);
                    if (close < 0)
                        return -1;
                    value = in_.sliced(at + 1, close - at - 1);
                    at = close + 1;
                } else {
                    const qsizetype valueStart = at;
                    // An unquoted value stops at a space or '>', so '<col width=20>' gives '20'.
                    while (at < n && !in_[at].isSpace() && in_[at] != u'>')
                        ++at;
                    value = in_.sliced(valueStart, at - valueStart);
                }
            }
            if (!wanted)
                continue;
            if (name.compare(u"width", Qt::CaseInsensitive) == 0)
                tag.width = value.toString();
            else if (name.compare(u"style", Qt::CaseInsensitive) == 0)
                tag.style = value.toString();
            else if (name.compare(u"span", Qt::CaseInsensitive) == 0)
                tag.span = std::clamp(value.trimmed().toInt(), 1, 1000);
        }
        return -1;
    }

    static Width WidthOf(const Tag& tag)
    {
        // A style's width goes before the attribute, as in a browser.
        const Width styled = StyleWidth(tag.style);
        return styled.kind != Width::None ? styled : AttributeWidth(tag.width);
    }

    void Handle(const Tag& tag)
    {
        if (tag.name == u"table") {
            if (tag.closing) {
                // A closing table tag with no table open is ignored.
                if (!open_.empty())
                    CloseTable();
            } else {
                // The slot is reserved at the opening tag, so an outer table's entry comes before
                // those of tables nested in it.
                open_.push_back({out_.size(), {}});
                out_.emplace_back();
            }
            return;
        }
        // col and colgroup outside any table are ignored.
        if (open_.empty())
            return;
        OpenTable& t = open_.back();
        if (tag.name == u"col" && !tag.closing) {
            Width w = WidthOf(tag);
            if (w.kind == Width::None && t.groupOpen)
                w = t.groupWidth;
            // Outside a group this leaves false; inside one it marks the group as having columns.
            t.groupHasCols = t.groupOpen;
            Add(t, w, tag.span);
        } else if (tag.name == u"colgroup") {
            // A new colgroup, or its closing tag, first finishes the previous group; a closing
            // tag's attributes are not used.
            EndGroup(t);
            if (!tag.closing) {
                t.groupOpen = true;
                t.groupHasCols = false;
                t.groupWidth = WidthOf(tag);
                t.groupSpan = tag.span;
            }
        } else if (!tag.closing && (tag.name == u"tr" || tag.name == u"td" || tag.name == u"th" ||
                                    tag.name == u"thead" || tag.name == u"tbody" || tag.name == u"tfoot")) {
            // The columns are declared before the first row.
            EndGroup(t);
        }
    }

    // A group without columns of its own stands for `span` columns of its
    // width.
    void EndGroup(OpenTable& t)
    {
        // Example: '<colgroup span=3 width=20%>' with no col inside gives three 20% columns; with
        // a col inside, the group adds none itself.
        if (t.groupOpen && !t.groupHasCols)
            Add(t, t.groupWidth, t.groupSpan);
        t.groupOpen = false;
    }

    static void Add(OpenTable& t, Width w, int span)
    {
        // A table never holds more than 1000 columns, however many spans add up.
        for (int k = 0; k < span && t.columns.size() < 1000; ++k)
            t.columns.push_back(w);
    }

    void CloseTable()
    {
        OpenTable& t = open_.back();
        // A trailing colgroup with no rows after it still counts.
        EndGroup(t);
        out_[t.entry] = Lengths(t.columns);
        open_.pop_back();
    }

    // Relative shares become percentages of what the percentages leave.
    static ColumnWidths Lengths(const std::vector<Width>& columns)
    {
        // Example: 20%, 1*, 3* and 100px give 20 percent and 4 shares, so 80 is left: 1* becomes
        // 20%, 3* becomes 60% and 100px stays fixed.
        double percent = 0;
        double shares = 0;
        bool any = false;
        for (const Width& w : columns) {
            percent += w.kind == Width::Percent ? w.value : 0;
            shares += w.kind == Width::Relative ? w.value : 0;
            any = any || w.kind != Width::None;
        }
        // A table declaring no width at all gets an empty list, which KeepColumnWidths passes
        // over.
        if (!any)
            return {};
        // Percentages of 100 or more leave nothing, and relative columns become 0%.
        const double left = std::max(0.0, 100 - percent);
        ColumnWidths out;
        for (const Width& w : columns) {
            switch (w.kind) {
            case Width::Pixels:
                out << QTextLength(QTextLength::FixedLength, w.value);
                break;
            case Width::Percent:
                out << QTextLength(QTextLength::PercentageLength, w.value);
                break;
            case Width::Relative:
                // A 0* share, or no shares at all, gives a variable length.
                out << (shares > 0 && w.value > 0 ? QTextLength(QTextLength::PercentageLength, left * w.value / shares)
                                                  : QTextLength());
                break;
            case Width::None:
                // A variable length, which KeepColumnWidths leaves as the reader set it.
                out << QTextLength();
                break;
            }
        }
        return out;
    }

    QStringView in_;
    std::vector<ColumnWidths> out_;
    std::vector<OpenTable> open_;
};

}  // namespace

std::vector<ColumnWidths> DeclaredColumnWidths(QStringView html)
{
    return Reader(html).Run();
}

void KeepColumnWidths(QTextDocument& doc, const std::vector<ColumnWidths>& declared)
{
    // Pairing by index relies on ForEachTable visiting tables in the order the scan saw them open.
    std::vector<QTextTable*> tables;
    ForEachTable(*doc.rootFrame(), [&tables](QTextTable& table) { tables.push_back(&table); });
    // A differing count leaves every table as it is.
    if (tables.size() != declared.size())
        return;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const ColumnWidths& widths = declared[i];
        if (widths.isEmpty())
            continue;
        QTextTable& table = *tables[i];
        QTextTableFormat f = table.format();
        ColumnWidths columns = f.columnWidthConstraints();
        // resize drops extra constraints and fills missing ones with variable lengths, matching
        // the table's real column count.
        columns.resize(table.columns());
        // Declared widths beyond the table's columns are ignored.
        for (int c = 0; c < table.columns() && c < widths.size(); ++c)
            if (widths[c].type() != QTextLength::VariableLength)
                columns[c] = widths[c];
        f.setColumnWidthConstraints(columns);
        table.setFormat(f);
    }
}

}  // namespace richtools
