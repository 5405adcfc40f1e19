/*
 * Parses integers and booleans from attribute text within 32-bit ranges, drops characters XML 1.0
 * cannot hold, writes carriage returns as character references, and refuses documents nested too
 * deep before building a DOM. The typed readers of AttributeReader leave their output untouched
 * when the attribute is absent. On a bad value they record an error message only for the first
 * failure, and they list every failing name and value.
 */
#include "document/XmlValues.h"

#include <QDomDocument>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>

namespace xmlvalues {

std::optional<std::int64_t> ParseInteger(QStringView text)
{
    const QStringView t = text.trimmed();
    // Twenty characters hold every int64 with its sign, such as -9223372036854775808; longer text,
    // even with leading zeros, is refused before conversion.
    if (t.isEmpty() || t.size() > 20)
        return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return std::int64_t(v);
}

std::optional<std::uint32_t> ParseUnsigned(QStringView text)
{
    // "-0" is refused as well: no unsigned field is ever written with a sign.
    if (text.trimmed().startsWith(u'-'))
        return std::nullopt;
    const auto v = ParseInteger(text);
    // The range check refuses, for example, 4294967296.
    if (!v || *v < 0 || *v > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return std::uint32_t(*v);
}

std::optional<std::uint32_t> ParseBits(QStringView text)
{
    const auto v = ParseInteger(text);
    // Both the signed and the unsigned spellings of a bit pattern are taken: -1 and 4294967295
    // both give 0xFFFFFFFF.
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return std::uint32_t(std::uint64_t(*v) & 0xFFFFFFFFu);
}

std::optional<std::int32_t> ParseSigned(QStringView text)
{
    const auto v = ParseInteger(text);
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(*v);
}

std::optional<bool> ParseBool(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    // Any integer counts: 0 is false, and 2 or -1 is true.
    if (const auto v = ParseInteger(t))
        return *v != 0;
    return std::nullopt;
}

QString XmlSafe(const QString& text)
{
    const auto allowed = [](char32_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
               || (c >= 0x10000 && c <= 0x10FFFF);
    };
    // The first pass returns the text as it is, without building a copy, when every code point is
    // allowed.
    bool clean = true;
    for (const char32_t c : QStringView(text).toUcs4())
        if (!allowed(c))
            clean = false;
    if (clean)
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is copied as a unit. A lone high or low surrogate fails the isSurrogate
        // test and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (!c.isSurrogate() && allowed(c.unicode())) {
            out += c;
        }
    }
    return out;
}

void WriteText(QXmlStreamWriter& xml, const QString& text)
{
    const QString safe = XmlSafe(text);
    qsizetype from = 0;
    // Each \r is written as the reference &#13;, because a parser turns a literal \r\n into \n.
    // Example: "a\r\nb" is written as "a", then &#13;, then "\nb".
    for (qsizetype cr = safe.indexOf(QLatin1Char('\r')); cr >= 0; cr = safe.indexOf(QLatin1Char('\r'), from)) {
        if (cr > from)
            xml.writeCharacters(safe.mid(from, cr - from));
        xml.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    if (from < safe.size())
        xml.writeCharacters(safe.mid(from));
}

QString AtElement(const QDomNode& node, const QString& message)
{
    // A node built in memory rather than parsed from text has no line number, so the message is
    // given without a line prefix.
    if (node.lineNumber() > 0)
        return QStringLiteral("line %1: %2").arg(node.lineNumber()).arg(message);
    return message;
}

qint64 TooDeepAt(const QByteArray& xml)
{
    QXmlStreamReader scan(xml);
    int depth = 0;
    while (!scan.atEnd()) {
        const auto token = scan.readNext();
        // The line is at least 1, so a hit is never taken for the 0 that means none. A malformed
        // document ends the scan early with 0, leaving setContent to report the fault.
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxDepth)
            return std::max<qint64>(1, scan.lineNumber());
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return 0;
}

bool ParseDocument(const QByteArray& xml, QDomDocument& doc, QString* error)
{
    // The DOM builder slows down with the square of the nesting depth; a
    // quick pass refuses files nested far deeper than ours ever are.
    if (const qint64 line = TooDeepAt(xml)) {
        if (error)
            *error = QStringLiteral("line %1: elements nested deeper than %2 levels").arg(line).arg(kMaxDepth);
        return false;
    }
    QString msg;
    int line = 0, column = 0;
    if (doc.setContent(xml, false, &msg, &line, &column))
        return true;
    if (error)
        *error = QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(msg);
    return false;
}

std::optional<QString> AttributeReader::Value(const char* name) const
{
    const QString key = QString::fromLatin1(name);
    if (!element_.hasAttribute(key))
        return std::nullopt;
    return element_.attribute(key);
}

void AttributeReader::Fail(const char* name, const QString& value, const char* what)
{
    // Only the first failure sets the message; each failure is still added to failed_. In both,
    // the value is cut to 40 characters.
    if (ok_ && error_)
        *error_ = AtElement(element_, QStringLiteral("attribute %1 of <%2>: \"%3\" is not %4")
                                          .arg(QString::fromLatin1(name), element_.tagName(), value.left(40),
                                               QString::fromLatin1(what)));
    ok_ = false;
    failed_ << QStringLiteral("%1=\"%2\"").arg(QString::fromLatin1(name), value.left(40));
}

void AttributeReader::ReadU32(const char* name, std::uint32_t& out)
{
    if (const auto v = Value(name)) {
        if (const auto n = ParseUnsigned(*v))
            out = *n;
        else
            Fail(name, *v, "a number");
    }
}

void AttributeReader::ReadBits(const char* name, std::uint32_t& out)
{
    if (const auto v = Value(name)) {
        if (const auto n = ParseBits(*v))
            out = *n;
        else
            Fail(name, *v, "a number");
    }
}

void AttributeReader::ReadS32(const char* name, std::int32_t& out)
{
    if (const auto v = Value(name)) {
        if (const auto n = ParseSigned(*v))
            out = *n;
        else
            Fail(name, *v, "a number");
    }
}

void AttributeReader::ReadByte(const char* name, std::uint8_t& out)
{
    // Starting from out keeps the old byte when the attribute is absent; above 255 only the low
    // byte stays, e.g. 300 gives 44.
    std::uint32_t n = out;
    ReadU32(name, n);
    out = std::uint8_t(n & 0xFF);
}

void AttributeReader::ReadLowByte(const char* name, std::uint32_t& out)
{
    if (const auto v = Value(name)) {
        if (const auto n = ParseUnsigned(*v))
            out = *n & 0xFF;
        else
            Fail(name, *v, "a number");
    }
}

void AttributeReader::ReadS8(const char* name, std::uint32_t& out)
{
    if (const auto v = Value(name)) {
        if (const auto n = ParseBits(*v))
            out = std::uint32_t(std::int32_t(std::int8_t(std::uint8_t(*n & 0xFF))));
        else
            Fail(name, *v, "a number");
    }
}

void AttributeReader::ReadBool(const char* name, bool& out)
{
    if (const auto v = Value(name)) {
        if (const auto b = ParseBool(*v))
            out = *b;
        else
            Fail(name, *v, "a boolean");
    }
}

void AttributeReader::ReadText(const char* name, QString& out, qsizetype maxLength)
{
    if (const auto v = Value(name)) {
        // The length counts UTF-16 code units.
        if (v->size() <= maxLength)
            out = *v;
        else
            Fail(name, *v, QStringLiteral("a text of at most %1 characters").arg(maxLength).toLatin1().constData());
    }
}

} // namespace xmlvalues
