// Reading the bytes of a text file as text: the byte-order mark, when there
// is one, names the encoding (UTF-8, UTF-16 or UTF-32, either byte order);
// without one the text is UTF-8. Bytes that are not valid in that encoding
// are refused rather than read as replacement characters, so a file in an
// older 8-bit code page is said to be unreadable instead of turning into
// boxes and question marks.
#pragma once

#include <QByteArray>
#include <QString>

namespace richtools {

struct DecodedText {
    QString text;     // without the byte-order mark and carriage returns
    QString encoding; // the encoding read: "UTF-8", "UTF-16LE", ...
    bool valid = false;
};

DecodedText DecodeTextFile(const QByteArray& bytes);

}  // namespace richtools
