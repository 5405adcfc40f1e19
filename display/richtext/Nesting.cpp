#include "display/richtext/Nesting.h"

#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>

#include <initializer_list>
#include <vector>

namespace richtext {

namespace {

bool NameIn(QStringView name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == QLatin1StringView(n))
            return true;
    return false;
}

// Elements that hold nothing and need no end tag.
bool IsEmptyElement(QStringView name)
{
    return NameIn(name, {"area", "base", "basefont", "br", "col", "embed", "frame", "hr", "img", "input", "isindex",
                         "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Elements whose content is not markup, read up to their end tag.
bool IsRawText(QStringView name) { return NameIn(name, {"script", "style"}); }

// True when `opening` starting ends the element `open` on top of the stack:
// a paragraph ends where a block starts, an item, term or cell where the
// next one starts, a row where the next row or a section starts.
bool EndedBy(QStringView open, QStringView opening)
{
    if (open == u"p")
        return NameIn(opening, {"address", "article", "aside", "blockquote", "center", "dd", "div", "dl", "dt",
                                "fieldset", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header",
                                "hr", "li", "menu", "nav", "ol", "p", "pre", "section", "table", "td", "th", "tr",
                                "ul"});
    if (open == u"li")
        return opening == u"li";
    if (open == u"dt" || open == u"dd")
        return NameIn(opening, {"dt", "dd"});
    if (open == u"option")
        return NameIn(opening, {"option", "optgroup"});
    if (open == u"td" || open == u"th")
        return NameIn(opening, {"td", "th", "tr", "tbody", "thead", "tfoot"});
    if (open == u"tr")
        return NameIn(opening, {"tr", "tbody", "thead", "tfoot"});
    if (NameIn(open, {"tbody", "thead", "tfoot"}))
        return NameIn(opening, {"tbody", "thead", "tfoot"});
    return false;
}

// An end tag closes the nearest open element of its name among this many
// on top; one that matches nothing so near is passed on untouched, and the
// elements stay counted as open (the count errs towards deeper).
constexpr int kEndTagReach = 32;

bool IsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' ||
           u == u':' || u == u'_';
}

class Scanner {
public:
    Scanner(QStringView html, int enclosing) : in_(html), enclosing_(enclosing) { out_.html.reserve(html.size()); }

    BoundedHtml Run()
    {
        const qsizetype n = in_.size();
        qsizetype i = 0;
        while (i < n) {
            const qsizetype lt = in_.indexOf(u'<', i);
            if (lt < 0) {
                Copy(i, n);
                break;
            }
            Copy(i, lt);
            i = Markup(lt);
        }
        return std::move(out_);
    }

private:
    struct Open {
        QString name;
        bool dropped;  // its tags are left out (beyond the markup depth)
    };

    void Copy(qsizetype from, qsizetype to)
    {
        if (skipTables_ == 0 && to > from)
            out_.html.append(in_.sliced(from, to - from));
    }

    // The end of the text that starts with `what` at `from` (case-insensitive),
    // or the end of the input.
    qsizetype After(qsizetype from, QStringView what) const
    {
        const qsizetype at = in_.indexOf(what, from, Qt::CaseInsensitive);
        return at < 0 ? in_.size() : at + what.size();
    }

    // The index just past the '>' that ends the tag whose name ends at
    // `from`; attribute values in quotes may hold '>'. -1 when the input
    // ends first. `selfClosed` tells a tag ending in "/>".
    qsizetype TagEnd(qsizetype from, bool& selfClosed) const
    {
        const qsizetype n = in_.size();
        QChar last;
        for (qsizetype i = from; i < n; ++i) {
            const QChar c = in_[i];
            if (c == u'>') {
                selfClosed = last == u'/';
                return i + 1;
            }
            if ((c == u'"' || c == u'\'') && last == u'=') {
                const qsizetype close = in_.indexOf(c, i + 1);
                if (close < 0)
                    return -1;
                i = close;
                last = c;
                continue;
            }
            if (!c.isSpace())
                last = c;
        }
        return -1;
    }

    // Handles the markup at `lt` (a '<'); returns where the text resumes.
    qsizetype Markup(qsizetype lt)
    {
        const qsizetype n = in_.size();
        const QStringView rest = in_.sliced(lt);
        if (rest.startsWith(u"<!--")) {
            const qsizetype end = After(lt + 4, u"-->");
            Copy(lt, end);
            return end;
        }
        if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
            const qsizetype gt = in_.indexOf(u'>', lt);
            const qsizetype end = gt < 0 ? n : gt + 1;
            Copy(lt, end);
            return end;
        }
        const bool closing = rest.startsWith(u"</");
        qsizetype nameStart = lt + (closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < n && IsNameChar(in_[nameEnd]))
            ++nameEnd;
        if (nameEnd == nameStart) {
            // A '<' that opens no tag is text.
            Copy(lt, lt + 1);
            return lt + 1;
        }
        bool selfClosed = false;
        const qsizetype end = TagEnd(nameEnd, selfClosed);
        if (end < 0) {
            Copy(lt, n);
            return n;
        }
        const QString name = in_.sliced(nameStart, nameEnd - nameStart).toString().toLower();
        if (closing)
            EndTag(name, lt, end);
        else
            StartTag(name, lt, end, selfClosed);
        if (!closing && !selfClosed && IsRawText(name)) {
            // Up to (not including) its end tag, which is handled as a tag.
            const qsizetype close = in_.indexOf(QStringLiteral("</") + name, end, Qt::CaseInsensitive);
            const qsizetype stop = close < 0 ? n : close;
            Copy(end, stop);
            return stop;
        }
        return end;
    }

    void StartTag(const QString& name, qsizetype lt, qsizetype end, bool selfClosed)
    {
        if (skipTables_ > 0) {
            if (name == u"table" && !selfClosed)
                ++skipTables_;
            return;
        }
        if (name == u"img" && ++pictures_ > kMaxPastedPictures) {
            ++out_.pictures;
            return;
        }
        if (selfClosed || IsEmptyElement(name)) {
            Copy(lt, end);
            return;
        }
        while (!open_.empty() && EndedBy(open_.back().name, name))
            Pop();
        if (open_.size() >= std::size_t(kMaxMarkupDepth)) {
            ++out_.flattened;
            open_.push_back({name, true});
            return;
        }
        if (name == u"table") {
            if (!TableFits(enclosing_ + tables_)) {
                ++out_.deepTables;
                skipTables_ = 1;
                return;
            }
            ++tables_;
        }
        open_.push_back({name, false});
        Copy(lt, end);
    }

    void EndTag(const QString& name, qsizetype lt, qsizetype end)
    {
        if (skipTables_ > 0) {
            if (name == u"table")
                --skipTables_;
            return;
        }
        const std::size_t reach = std::min<std::size_t>(open_.size(), kEndTagReach);
        for (std::size_t k = 1; k <= reach; ++k) {
            if (open_[open_.size() - k].name != name)
                continue;
            const bool dropped = open_[open_.size() - k].dropped;
            for (std::size_t j = 0; j < k; ++j)
                Pop();
            if (!dropped)
                Copy(lt, end);
            return;
        }
        Copy(lt, end);
    }

    void Pop()
    {
        if (!open_.back().dropped && open_.back().name == u"table")
            --tables_;
        open_.pop_back();
    }

    QStringView in_;
    int enclosing_;
    BoundedHtml out_;
    std::vector<Open> open_;
    int tables_ = 0;      // tables open (read, not left out)
    int skipTables_ = 0;  // inside a table left out: tables open in it
    int pictures_ = 0;    // pictures met
};

}  // namespace

int TablesAround(const QTextCursor& cursor)
{
    int tables = 0;
    for (const QTextFrame* f = cursor.currentFrame(); f; f = f->parentFrame())
        if (qobject_cast<const QTextTable*>(f))
            ++tables;
    return tables;
}

BoundedHtml BoundHtmlNesting(QStringView html, int enclosing)
{
    return Scanner(html, enclosing).Run();
}

}  // namespace richtext
