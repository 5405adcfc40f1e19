// The controller's date of manufacture as its information line shows it.
#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

// "label : date": the date (UTC, from seconds since 1970) in `locale`'s short
// form, isolated so that it reads whole after a label of either writing
// direction ("تاریخ ساخت : ۱۲/۵/۲۰۱۲", not "May 2012 12 : ...").
QString ManufactureDateLine(const QString& label, std::uint32_t secondsSince1970, const QLocale& locale);
