// A long text of numbered words ("Word0 Word1 ..."), cut to a length: the
// texts of the tests that measure or draw long regions.
#pragma once

#include <QString>

namespace testsupport {

inline QString Words(int chars, const QString& word = QStringLiteral("Word"))
{
    QString text;
    for (int i = 0; text.size() < chars; ++i)
        text += word + QString::number(i) + QLatin1Char(' ');
    text.truncate(chars);
    return text;
}

}  // namespace testsupport
