// Cost of one preview of the dial regions, as the region panel redraws them
// (the time and clock previews follow the clock every second).
#include "display/dials/ClockDial.h"
#include "display/dials/CountDown.h"
#include "display/dials/TimeRegion.h"

#include <QMap>

#include <benchmark/benchmark.h>

namespace {

// Wraps a fixed name-to-value map as an AttributeReader. The lambda captures the map by value, so
// the reader stays valid after the argument is gone, and any name not in the map reads as 0.
dials::AttributeReader Attrs(QMap<QString, int> values)
{
    return [values](const QString& name) { return values.value(name, 0); };
}

// Builds a two-colour region of w x h at x = 3 that reads its attributes through attr. Geometry
// fields not set here keep whatever DialRegion starts them with.
dials::DialRegion Region(int w, int h, dials::AttributeReader attr)
{
    dials::DialRegion r;
    r.geometry.x = 3;
    r.geometry.width = w;
    r.geometry.height = h;
    r.geometry.twoColor = true;
    r.attr = std::move(attr);
    return r;
}

// One fixed moment is handed to every render through a lambda, so each iteration draws the same
// time and the results don't drift with the real clock.
const QDateTime kNow(QDate(2012, 5, 9), QTime(13, 4, 5));

void BM_TimePreview(benchmark::State& state)
{
    display::NDispData disp;
    // Only these attributes are set; every other name the renderer asks for reads 0 through Attrs.
    const auto region = Region(192, 64, Attrs({{"display", 1}, {"size", 1}, {"space", 2}, {"showDate", 1},
                                               {"dateStyle", 5}, {"showWeek", 1}, {"showTime", 1},
                                               {"timeStyle", 2}}));
    for (auto _ : state)
        benchmark::DoNotOptimize(dials::RenderTime(disp, region, nullptr, [] { return kNow; }));
}
BENCHMARK(BM_TimePreview)->Unit(benchmark::kMicrosecond);

void BM_ClockPreview(benchmark::State& state)
{
    display::NDispData disp;
    // The clock is drawn in a square region, 64 or 256 on a side, to show how its cost grows with
    // the region's area.
    const int side = int(state.range(0));
    const auto region = Region(side, side, Attrs({{"HourRadius", 2}, {"SecondRadius", 1}, {"HourHand", 3},
                                                 {"MinuteHand", 2}, {"SecondHand", 1}, {"hourColor", 1}}));
    for (auto _ : state)
        benchmark::DoNotOptimize(dials::RenderClock(disp, region, nullptr, true, [] { return kNow; }));
}
BENCHMARK(BM_ClockPreview)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_CountDownPreview(benchmark::State& state)
{
    display::NDispData disp;
    // Only the listed attributes are set, the rest read 0; the target and the clock time stay
    // fixed, so each preview draws the same result.
    const auto region = Region(128, 32, Attrs({{"TargetTime", 2000000000}, {"Unit", 15}, {"PosHMiddle", 1},
                                               {"PosVMiddle", 1}, {"FontSize", 1}}));
    for (auto _ : state)
        benchmark::DoNotOptimize(dials::RenderCountDown(disp, region, nullptr, true, [] { return kNow; }));
}
BENCHMARK(BM_CountDownPreview)->Unit(benchmark::kMicrosecond);

}  // namespace

