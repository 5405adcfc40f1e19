#include "ui/DirectionMarks.h"

namespace ui {

namespace {
constexpr QChar kLeftToRightMark(0x200E);
constexpr QChar kLeftToRightIsolate(0x2066);
constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);
}  // namespace

QString LeftToRightRun(const QString& run)
{
    return kLeftToRightMark + run + kLeftToRightMark;
}

QString JoinLeftToRight(const QString& text, const QString& run)
{
    return text + QLatin1Char(' ') + LeftToRightRun(run);
}

QString LeftToRightToEnd(const QString& run)
{
    return kLeftToRightIsolate + run;
}

QString IsolatedName(const QString& name)
{
    return kFirstStrongIsolate + name + kPopDirectionalIsolate;
}

}  // namespace ui
