#include "comm/ManufactureDate.h"

#include <QDateTime>
#include <QTimeZone>

QString ManufactureDateLine(const QString& label, std::uint32_t secondsSince1970, const QLocale& locale)
{
    const QDate date = QDateTime::fromSecsSinceEpoch(secondsSince1970, QTimeZone::utc()).date();
    // First strong isolate ... pop directional isolate.
    return label + QStringLiteral(" : ") + QChar(0x2068) + locale.toString(date, QLocale::ShortFormat) + QChar(0x2069);
}
