// A program compiled by the real pipeline plays in the preview: the players
// read the blocks the compiler writes, frame sizes included.
#include "display/preview/BorderPlayers.h"
#include "display/preview/RegionPlayer.h"

#include "display/pipeline/DispDataRenderer.h"
#include "display/pipeline/ScreenCompiler.h"
#include "display/render/NDispData.h"
#include "display/richtext/RichContent.h"

#include "document/NStream.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"

#include <gtest/gtest.h>

#include <QRect>

using namespace preview;

namespace {

// Appends a region of the given type and gives it the rectangle, display effect 0, clear effect
// 201, speed 1 and no dwell time. The returned reference stays valid when more regions are added,
// because each region is its own heap object owned through a unique_ptr, and only the pointer
// moves when the vector grows. The test relies on this for text, time and count.
NkqRegion& AddRegion(NkqProgram& p, std::uint32_t type, QRect r)
{
    p.regions.push_back(std::make_unique<NkqRegion>(&p, type));
    NkqRegion& region = *p.regions.back();
    region.RegionX = std::uint32_t(r.x());
    region.RegionY = std::uint32_t(r.y());
    region.RegionW = std::uint32_t(r.width());
    region.RegionH = std::uint32_t(r.height());
    region.DispEffect = 0;
    region.ClearEffect = 201;
    region.DispSpeed = 1;
    region.DwellTime = 0;
    return region;
}

} // namespace

TEST(CompiledProgram, EveryRegionOfACompiledProgramPlays)
{
    // The same flag goes into the document and into the preview params, so both the one-colour and
    // the two-colour block layouts are played.
    for (std::uint8_t colour : {0, 1}) {
        SCOPED_TRACE(int(colour));
        NkqFile doc;
        doc.width = 128;
        doc.height = 32;
        doc.color = colour;
        NkqProgram& program = *doc.AddProgram();
        program.BorderMode = 1;
        program.classic_effect = 0;
        const QRect textRect(13, 2, 40, 16);   // not on a byte boundary
        const QRect timeRect(1, 19, 56, 12);
        const QRect countRect(57, 1, 38, 30);
        const QRect clockRect(95, 1, 32, 30);
        NkqRegion& text = AddRegion(program, RegionText, textRect);
        text.content.Assign(richtext::FromPlainText(QStringLiteral("HELLO"), QStringLiteral("Arial"), 14, 0xFFFF00));
        NkqRegion& time = AddRegion(program, RegionTime, timeRect);
        time.SetAttribute(QStringLiteral("showTime"), 1);
        time.SetAttribute(QStringLiteral("timeStyle"), 1);
        NkqRegion& count = AddRegion(program, RegionCountDown, countRect);
        count.SetAttribute(QStringLiteral("Unit"), 6);
        count.SetAttribute(QStringLiteral("PosHMiddle"), 1);
        count.SetAttribute(QStringLiteral("PosVMiddle"), 1);
        AddRegion(program, RegionClock, clockRect).SetAttribute(QStringLiteral("HourRadius"), 1);

        display::NDispData disp;
        pipeline::DispDataRenderer renderer(disp);
        pipeline::CompileServices services;
        services.renderer = &renderer;
        QString error;
        // On failure the compiler's reason, left in error, is printed with the assertion.
        ASSERT_TRUE(pipeline::CompileProgram(program, services, error)) << error.toStdString();
        NStream block;
        ASSERT_TRUE(program.CreateData(block, 0));

        PreviewParams params;
        params.twoColor = colour;
        params.width = doc.width;
        params.height = doc.height;
        // The players read the very bytes that CreateData wrote, so any disagreement between the
        // compiler's block layout, frame sizes included, and the preview's reader fails here.
        params.program = block.Bytes();
        EXPECT_EQ(ReadProgramHead(params).kind, kBorderClassic);
        ScreenPlanes planes(128, 32);
        // A fixed moment makes the time, count-down and clock regions draw the same picture on
        // every run.
        const QDateTime now(QDate(2026, 12, 12), QTime(14, 30, 5));
        std::vector<std::unique_ptr<RegionPlayer>> players;
        // Empty slots give no offset. Four regions were added, so exactly four of the eight slots
        // must give a player.
        for (int slot = 0; slot < 8; ++slot)
            if (const auto offset = GetRegionOffset(params, slot))
                players.push_back(std::make_unique<RegionPlayer>(params, offset, planes, [now] { return now; }));
        ASSERT_EQ(players.size(), 4u);
        for (auto& p : players) {
            p->Start();
            for (int pass = 0; pass < 5; ++pass)
                p->Pass();
            EXPECT_FALSE(p->Ended()) << "region kind " << p->Kind();
        }

        // Something of every region is lit, and nothing outside them.
        const QRect rects[] = {textRect, timeRect, countRect, clockRect};
        int litIn[4] = {};
        // In one-colour mode green is ignored, so only red bits count as lit.
        planes.Modify([&](PlaneBits& red, PlaneBits& green) {
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 128; ++x) {
                    const bool lit = red.Get(x, y) || (colour && green.Get(x, y));
                    if (!lit)
                        continue;
                    bool inside = false;
                    // The four rectangles do not overlap, so each lit pixel counts toward at most
                    // one region. A lit pixel in none of them fails.
                    for (int i = 0; i < 4; ++i)
                        if (rects[i].contains(x, y)) {
                            ++litIn[i];
                            inside = true;
                        }
                    EXPECT_TRUE(inside) << x << "," << y;
                }
        });
        // More than ten pixels per rectangle shows that each region really drew its content, not
        // just a stray bit.
        for (int i = 0; i < 4; ++i)
            EXPECT_GT(litIn[i], 10) << "region " << i;
    }
}
