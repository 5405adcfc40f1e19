#include "comm/control/ReportLine.h"

#include <QLocale>

namespace control {

QString ReportTime(const QTime& time)
{
    // The long format may name the time zone ("t"), which a clock line does not need.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale().toString(time, format.trimmed());
}

QString ReportLine(const QString& text, const QTime& time)
{
    return ReportTime(time) + QStringLiteral(" >>> ") + text;
}

QString LumiReportLine(const QString& text, const QTime& time)
{
    return QStringLiteral(">>> ") + ReportTime(time) + QLatin1Char(' ') + text;
}

} // namespace control
