#include "ui/DirectionMarks.h"

namespace ui {

namespace {
constexpr QChar kLeftToRightMark(0x200E);
}  // namespace

QString LeftToRightRun(const QString& run)
{
    return kLeftToRightMark + run + kLeftToRightMark;
}

QString JoinLeftToRight(const QString& text, const QString& run)
{
    return text + QLatin1Char(' ') + LeftToRightRun(run);
}

}  // namespace ui
