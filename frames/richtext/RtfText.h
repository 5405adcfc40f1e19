// Plain text of an RTF file: paragraphs, tabs, escaped and Unicode characters;
// formatting, pictures, fields' instructions and destination groups (font and
// colour tables, style sheet, document info) are dropped.
#pragma once

#include <QByteArray>
#include <QString>

namespace richtools {

// Text with "\n" between paragraphs; empty when the bytes are not RTF.
QString RtfPlainText(const QByteArray& rtf);

}  // namespace richtools
