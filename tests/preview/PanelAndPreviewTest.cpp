// The count-down, day name and temperature that the editor's panel shows are
// the ones the preview shows once the region is compiled and played: each
// case goes through the real compiler into the preview player, and through
// the panel's own drawing.
#include "display/preview/BorderPlayers.h"
#include "display/preview/LiveRegions.h"
#include "display/preview/RegionPlayer.h"

#include "display/dials/CountDown.h"
#include "display/dials/TimeRegion.h"
#include "display/pipeline/DispDataRenderer.h"
#include "display/pipeline/ScreenCompiler.h"
#include "display/render/NDispData.h"

#include "document/NStream.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <map>
#include <vector>

using namespace preview;

namespace {

constexpr int kW = 112;
constexpr int kH = 16;
using Attrs = std::map<QString, int>;

NkqRegion& RegionOf(NkqProgram& program, std::uint32_t type, const Attrs& attrs)
{
    program.regions.push_back(std::make_unique<NkqRegion>(&program, type));
    NkqRegion& r = *program.regions.back();
    r.RegionW = kW;
    r.RegionH = kH;
    r.DispEffect = 0;
    r.ClearEffect = 201;
    r.DispSpeed = 1;
    r.DwellTime = 0;
    for (const auto& [name, value] : attrs)
        r.SetAttribute(name, value);
    return r;
}

// The region's LEDs as the preview plays its compiled block at `now`, one
// row of '#' and '.' per LED row.
std::vector<std::string> Played(std::uint32_t type, const Attrs& attrs, const QDateTime& now)
{
    NkqFile doc;
    doc.width = kW;
    doc.height = kH;
    doc.color = 0;
    NkqProgram& program = *doc.AddProgram();
    RegionOf(program, type, attrs);
    display::NDispData disp;
    pipeline::DispDataRenderer renderer(disp, [now] { return now; });
    pipeline::CompileServices services;
    services.renderer = &renderer;
    QString error;
    EXPECT_TRUE(pipeline::CompileProgram(program, services, error)) << error.toStdString();
    NStream block;
    EXPECT_TRUE(program.CreateData(block, 0));
    PreviewParams params;
    params.width = kW;
    params.height = kH;
    params.program = block.Bytes();
    ScreenPlanes planes(kW, kH);
    const auto offset = GetRegionOffset(params, 0);
    EXPECT_NE(offset, 0u);
    RegionPlayer player(params, offset, planes, [now] { return now; });
    player.Start();
    for (int pass = 0; pass < 3; ++pass)
        player.Pass();
    std::vector<std::string> rows(kH, std::string(kW, '.'));
    planes.Modify([&](PlaneBits& red, PlaneBits&) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (red.Get(x, y))
                    rows[std::size_t(y)][std::size_t(x)] = '#';
    });
    return rows;
}

// The panel's picture of the region, in the same form.
std::vector<std::string> Rows(const QImage& picture)
{
    std::vector<std::string> rows(kH, std::string(kW, '.'));
    for (int y = 0; y < std::min(kH, picture.height()); ++y)
        for (int x = 0; x < std::min(kW, picture.width()); ++x)
            if (qRed(picture.pixel(x, y)) >= 128)
                rows[std::size_t(y)][std::size_t(x)] = '#';
    return rows;
}

int Lit(const std::vector<std::string>& rows)
{
    int n = 0;
    for (const auto& row : rows)
        n += int(std::count(row.begin(), row.end(), '#'));
    return n;
}

// The leftmost and rightmost lit columns, or {-1, -1}.
std::pair<int, int> LitColumns(const std::vector<std::string>& rows)
{
    std::pair<int, int> span{-1, -1};
    for (const auto& row : rows)
        for (int x = 0; x < kW; ++x)
            if (row[std::size_t(x)] == '#') {
                span.first = span.first < 0 ? x : std::min(span.first, x);
                span.second = std::max(span.second, x);
            }
    return span;
}

const QDateTime kTarget(QDate(2026, 12, 20), QTime(12, 0, 0));

QString PanelCountText(const Attrs& attrs, const QDateTime& now)
{
    const auto reader = [&attrs](const QString& n) { const auto it = attrs.find(n); return it == attrs.end() ? 0 : it->second; };
    QStringList parts;
    for (const dials::CountUnit& u : dials::LayOutCount(reader, dials::LocalSeconds(now)).units)
        parts << u.text + u' ' + u.word;
    return parts.join(u' ');
}

} // namespace

// A count whose smallest unit is rounded up carries into the larger units:
// the preview and the panel both show what the exact span after rounding
// shows, and the panel's words say it.
TEST(PanelAndPreview, CountDownCarriesTheRoundedUnit)
{
    constexpr int D = 86400, Hr = 3600, Mi = 60;
    struct Case {
        const char* what;
        int units;
        int span;        // seconds from now to the target
        int exact;       // a span that shows the same with nothing to round
        const char* panel;
    };
    const Case cases[] = {
        {"days, hours, minutes", 14, 3 * D + 59 * Mi + 23, 3 * D + Hr, "003 Day 01 Hour 00 Min"},
        {"days and hours", 12, D + 23 * Hr + 1, 2 * D, "002 Day 00 Hour"},
        {"days and minutes", 10, D + 23 * Hr + 59 * Mi + 1, 2 * D, "002 Day 00 Min"},
        {"hours, minutes, seconds: nothing to round", 7, 5 * Hr + 7 * Mi + 9, 5 * Hr + 7 * Mi + 9, "05 Hour 07 Min 09 Sec"},
        {"minutes alone count the hours in", 2, 2 * Hr + 30, 2 * Hr + Mi, "121 Min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Attrs attrs{{"Unit", c.units}, {"dispLang", 2}, {"FontSize", 0}, {"PosHMiddle", 1}, {"PosVMiddle", 1},
                          {"TargetTime", int(dials::LocalSeconds(kTarget))}};
        const QDateTime now = kTarget.addSecs(-c.span);
        const QDateTime exactNow = kTarget.addSecs(-c.exact);

        EXPECT_EQ(PanelCountText(attrs, now), QString::fromLatin1(c.panel));
        const auto shown = Played(RegionCountDown, attrs, now);
        EXPECT_GT(Lit(shown), 20);
        EXPECT_EQ(shown, Played(RegionCountDown, attrs, exactNow));

        NkqProgram program(nullptr);
        const auto panel = dials::DialRegionOf(RegionOf(program, RegionCountDown, attrs), false);
        EXPECT_EQ(dials::DrawCountDown(panel, true, dials::LocalSeconds(now)),
                  dials::DrawCountDown(panel, true, dials::LocalSeconds(exactNow)));
        // The preview's count lies inside the panel's box, centred alike.
        const int box = dials::LayOutCount(panel.attr, dials::LocalSeconds(now)).boxWidth;
        const auto [left, right] = LitColumns(shown);
        EXPECT_GE(left, (kW - box) / 2);
        EXPECT_LT(right, (kW - box) / 2 + box);
    }
}

// Every day name of every week style is shown by the preview as wide as the
// panel shows it; the joined Persian names are the panel's very LEDs.
TEST(PanelAndPreview, DayNamesOfEveryWeekStyle)
{
    for (int style : {1, 2, 3, 4}) {
        for (int day = 0; day < 7; ++day) {
            SCOPED_TRACE(testing::Message() << "style " << style << " day " << day);
            const Attrs attrs{{"showWeek", 1}, {"weekStyle", style}, {"size", 0}, {"display", 1}};
            // 2026-12-13 is a Sunday.
            const QDateTime now(QDate(2026, 12, 13).addDays(day), QTime(10, 0, 0));
            const auto reader = [&attrs](const QString& n) { const auto it = attrs.find(n); return it == attrs.end() ? 0 : it->second; };
            const QImage panel = dials::CentreInRegion(dials::DrawTime(reader, now), kW, kH);
            const auto shown = Played(RegionTime, attrs, now);
            const int width = dials::TimeWidth(reader, dials::TimePart::Week, now);
            ASSERT_GT(width, 0);
            const auto [left, right] = LitColumns(shown);
            EXPECT_GT(Lit(shown), 10);
            EXPECT_GE(left, (kW - width) / 2);
            EXPECT_LT(right, (kW - width) / 2 + width);
            if (style == 4) {
                EXPECT_EQ(shown, Rows(panel));
            }
        }
    }
}

// The sample temperature takes the region's correction in the preview as on
// the panel: the LEDs equal those of the plain sample's digits redrawn.
TEST(PanelAndPreview, SampleTemperatureWithItsCorrection)
{
    struct Case { int unit, adjust; int shown; };
    const Case cases[] = {{0, -3, 13}, {0, 0, 16}, {0, 20, 36}, {1, -20, 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " correction " << c.adjust);
        const Attrs attrs{{"TempUnit", c.unit}, {"TempAdjust", c.adjust}, {"FontSize", 0}, {"PosH", 2}, {"PosV", 1}};
        const auto shown = Played(RegionTemperature, attrs, kTarget);

        // The same number drawn with the preview's glyphs at the same place.
        RegionFrames want(0, kW, kH, false);
        int x = 2;
        for (int p = DigitCount(c.shown, 2) - 1; p >= 0; --p)
            x = DrawGlyph(want, x, 1, 0, DigitAt(c.shown, p), 0);
        DrawGlyph(want, x, 1, 0, c.unit == 0 ? kGlyphCelsius : kGlyphFahrenheit, 0);
        std::vector<std::string> rows(kH, std::string(kW, '.'));
        for (int y = 0; y < kH; ++y)
            for (int xx = 0; xx < kW; ++xx)
                if (want.GetPixel(Buf::Shown, xx, y) != kOff)
                    rows[std::size_t(y)][std::size_t(xx)] = '#';
        EXPECT_EQ(shown, rows);

        // The panel draws the same number.
        NkqProgram program(nullptr);
        const auto panel = dials::DialRegionOf(RegionOf(program, RegionTemperature, attrs), false);
        const Attrs plain{{"TempUnit", c.unit}, {"TempAdjust", 0}, {"FontSize", 0}, {"PosH", 2}, {"PosV", 1}};
        const auto plainPanel = dials::DialRegionOf(RegionOf(program, RegionTemperature, plain), false);
        EXPECT_EQ(dials::DrawTemperature(panel, true) == dials::DrawTemperature(plainPanel, true), c.adjust == 0);
    }
}
