#include "frames/richtext/TextFileDecoding.h"

#include <QStringDecoder>

#include <array>

namespace richtools {

namespace {

struct Mark {
    QByteArrayView bytes;
    QStringConverter::Encoding encoding;
    const char* name;
    qsizetype unit; // bytes a code unit
};

// UTF-32 LE before UTF-16 LE: its mark begins with the same two bytes.
constexpr std::array<Mark, 5> kMarks{{
    {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8, "UTF-8", 1},
    {QByteArrayView("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE, "UTF-32LE", 4},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE, "UTF-32BE", 4},
    {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE, "UTF-16LE", 2},
    {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE, "UTF-16BE", 2},
}};

}  // namespace

DecodedText DecodeTextFile(const QByteArray& bytes)
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    const char* name = "UTF-8";
    qsizetype unit = 1;
    QByteArrayView body(bytes);
    for (const Mark& mark : kMarks) {
        if (body.startsWith(mark.bytes)) {
            encoding = mark.encoding;
            name = mark.name;
            unit = mark.unit;
            body = body.sliced(mark.bytes.size());
            break;
        }
    }
    // Stateless: a sequence cut off at the end counts as an error too.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    DecodedText out;
    out.encoding = QLatin1String(name);
    out.text = decoder.decode(body);
    // The decoder lets pass a code unit cut off at the end and a lone
    // surrogate of UTF-16. A NUL is no character of a text either: UTF-16
    // without a mark gives one after every Latin letter when read as UTF-8.
    out.valid = !decoder.hasError() && body.size() % unit == 0 && QStringView(out.text).isValidUtf16() &&
                !out.text.contains(QChar(0));
    if (!out.valid) {
        out.text.clear();
        return out;
    }
    out.text.remove(QLatin1Char('\r'));
    return out;
}

}  // namespace richtools
