// The one-line result that controller dialogs show: the time of day in the
// user's format, " >>> " and the text (the brightness dialog puts ">>> " first).
#pragma once

#include <QString>
#include <QTime>

namespace control {

// The time of day in the user's locale with seconds, without a zone name.
QString ReportTime(const QTime& time);
QString ReportLine(const QString& text, const QTime& time = QTime::currentTime());
QString LumiReportLine(const QString& text, const QTime& time = QTime::currentTime());

} // namespace control
