// Reading and writing the values of our XML files: decimal numbers and
// booleans ("true"/"false" in any letter case, or a decimal number with 0
// for false). A reader records the first value that does not convert, with
// the element's line, so a caller can refuse the whole file.
#pragma once

#include <QDomElement>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

#include <cstdint>
#include <optional>

namespace xmlvalues {

std::optional<std::int64_t> ParseInteger(QStringView text); // decimal, optional sign
std::optional<std::uint32_t> ParseUnsigned(QStringView text); // 0..2^32-1; a minus sign is refused
// A signed or an unsigned 32-bit value (-2^31..2^32-1), kept as its bit
// pattern: the reading of fields the file writes signed.
std::optional<std::uint32_t> ParseBits(QStringView text);
std::optional<std::int32_t> ParseSigned(QStringView text);    // -2^31..2^31-1
std::optional<bool> ParseBool(QStringView text);

// The text with every character that XML 1.0 cannot carry removed (control
// characters other than tab, line feed and carriage return, lone surrogates,
// U+FFFE and U+FFFF): the writer would otherwise produce a file that no
// reader accepts.
QString XmlSafe(const QString& text);

// Writes element text so that it reads back unchanged: carriage returns go
// out as character references (a reader turns a literal CR LF into LF).
void WriteText(QXmlStreamWriter& xml, const QString& text);

inline QString BoolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// Reads the attributes of one element; each Read* leaves the target alone
// when the attribute is absent.
class AttributeReader {
public:
    AttributeReader(const QDomElement& element, QString* error) : element_(element), error_(error) {}

    // An unsigned number: negative text is refused.
    void ReadU32(const char* name, std::uint32_t& out);
    // A signed or unsigned 32-bit number kept as its bit pattern.
    void ReadBits(const char* name, std::uint32_t& out);
    void ReadS32(const char* name, std::int32_t& out);
    // Unsigned number whose low byte is kept.
    void ReadByte(const char* name, std::uint8_t& out);
    // Unsigned number whose low byte is kept in a wider field.
    void ReadLowByte(const char* name, std::uint32_t& out);
    // The low byte taken as a signed number, sign-extended into `out`.
    void ReadS8(const char* name, std::uint32_t& out);
    void ReadBool(const char* name, bool& out);
    // The longest name the tree's editor takes (a line field's limit); a
    // longer one (a hostile file) would cost every paint of the tree dearly.
    static constexpr qsizetype kMaxName = 32767;
    // The longest path the system takes (a serial device typed by hand).
    static constexpr qsizetype kMaxPath = 4096;
    // Text of at most maxLength characters; a longer one fails.
    void ReadText(const char* name, QString& out, qsizetype maxLength = kMaxName);

    bool ok() const { return ok_; }
    // Every attribute that was present but did not convert, as name="value",
    // in the order read.
    const QStringList& Failed() const { return failed_; }

private:
    std::optional<QString> Value(const char* name) const;
    void Fail(const char* name, const QString& value, const char* what);

    QDomElement element_;
    QString* error_;
    bool ok_ = true;
    QStringList failed_;
};

enum class Walk { Descend, Skip, Stop };

// Visits the elements below `root` (not `root` itself) in document order
// without recursion, so a deeply nested file cannot exhaust the stack.
// `visit` returns Descend to go into an element's children, Skip to pass
// over them, Stop to end the walk. Returns false when stopped.
template <typename Visit>
bool WalkElements(const QDomNode& root, Visit visit)
{
    QDomNode node = root.firstChild();
    while (!node.isNull()) {
        Walk next = Walk::Skip;
        if (node.isElement()) {
            next = visit(node.toElement());
            if (next == Walk::Stop)
                return false;
        }
        if (next == Walk::Descend && !node.firstChild().isNull()) {
            node = node.firstChild();
            continue;
        }
        while (!node.isNull() && node != root && node.nextSibling().isNull())
            node = node.parentNode();
        if (node.isNull() || node == root)
            break;
        node = node.nextSibling();
    }
    return true;
}

// Error text for something wrong at an element: "line N: <message>".
QString AtElement(const QDomNode& node, const QString& message);

// Deepest element nesting a file may have.
inline constexpr int kMaxDepth = 256;

// The line of the first element nested deeper than kMaxDepth, or 0 when
// there is none. Reads the text once, without building a tree.
qint64 TooDeepAt(const QByteArray& xml);

// Loads XML text; on failure returns false with "line N, column M: message".
bool ParseDocument(const QByteArray& xml, class QDomDocument& doc, QString* error);

} // namespace xmlvalues
