// Reading and writing the values of our XML files: decimal numbers and
// booleans ("true"/"false" in any letter case, or a decimal number with 0
// for false). A reader records the first value that does not convert, with
// the element's line, so a caller can refuse the whole file.
#pragma once

#include <QDomElement>
#include <QString>
#include <QXmlStreamWriter>

#include <cstdint>
#include <optional>

namespace xmlvalues {

std::optional<std::int64_t> ParseInteger(QStringView text); // decimal, optional sign
std::optional<std::uint32_t> ParseUnsigned(QStringView text); // 0..2^32-1, or a signed 32-bit value taken as its bit pattern
std::optional<std::int32_t> ParseSigned(QStringView text);    // -2^31..2^31-1
std::optional<bool> ParseBool(QStringView text);

inline QString BoolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// Reads the attributes of one element; each Read* leaves the target alone
// when the attribute is absent.
class AttributeReader {
public:
    AttributeReader(const QDomElement& element, QString* error) : element_(element), error_(error) {}

    void ReadU32(const char* name, std::uint32_t& out);
    void ReadS32(const char* name, std::int32_t& out);
    // Unsigned number whose low byte is kept.
    void ReadByte(const char* name, std::uint8_t& out);
    // Unsigned number whose low byte is kept in a wider field.
    void ReadLowByte(const char* name, std::uint32_t& out);
    // The low byte taken as a signed number, sign-extended into `out`.
    void ReadS8(const char* name, std::uint32_t& out);
    void ReadBool(const char* name, bool& out);
    void ReadText(const char* name, QString& out);

    bool ok() const { return ok_; }

private:
    std::optional<QString> Value(const char* name) const;
    void Fail(const char* name, const QString& value, const char* what);

    QDomElement element_;
    QString* error_;
    bool ok_ = true;
};

// Error text for something wrong at an element: "line N: <message>".
QString AtElement(const QDomNode& node, const QString& message);

// Loads XML text; on failure returns false with "line N, column M: message".
bool ParseDocument(const QByteArray& xml, class QDomDocument& doc, QString* error);

} // namespace xmlvalues
