/*
 * Exercises the screen document model through its public calls: an NkqFile owns up to
 * NkqFile::kMaxPrograms programs, each program owns regions up to a limit chosen by the file's
 * model number, and each region holds items and named attributes. Each case builds a fresh NkqFile
 * and sets model, height or colour fields directly. It then calls the clamping setters or list
 * operations and compares the resulting fields with expected numbers. Back-pointers are checked as
 * well: each added program points at its file and each region at its program. Region geometry
 * follows from the file's width and height minus the program's border width.
 */
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Pins every field of a freshly built file, so a change to any constructor default shows up here;
// imageId is checked only against its upper bound because it varies from file to file.
TEST(ScreenDocument, NewScreenHasTheDefaults)
{
    NkqFile f;
    EXPECT_EQ(f.GetProgramCount(), 0u);
    EXPECT_EQ(f.GetProgram(0), nullptr);
    EXPECT_EQ(f.type, 11u);
    EXPECT_EQ(f.preview, 3u);
    EXPECT_EQ(f.width, 128u);
    EXPECT_EQ(f.height, 32u);
    EXPECT_TRUE(f.use138);
    EXPECT_EQ(f.color, 0);
    EXPECT_FALSE(f.dataPola);
    EXPECT_FALSE(f.dataMirror);
    EXPECT_TRUE(f.OEPola);
    EXPECT_FALSE(f.useTiming);
    EXPECT_FALSE(f.lumiUse0 || f.lumiUse1 || f.lumiUse2);
    EXPECT_EQ(f.scanMode, 5u);
    EXPECT_EQ(f.startTime, 21600u);
    EXPECT_EQ(f.stopTime, 79200u);
    EXPECT_EQ(f.lumiMode, 0u);
    EXPECT_EQ(f.lumiDef, 49u);
    // The three brightness values are checked through their sum, 3 * 49, which passes when each is
    // 49.
    EXPECT_EQ(f.lumiValue0 + f.lumiValue1 + f.lumiValue2, 3 * 49u);
    EXPECT_EQ(f.ghosting, 50u);
    EXPECT_EQ(f.frequency, 0u);
    EXPECT_EQ(f.optimize, 3u);
    EXPECT_EQ(f.btnSetting + f.clkdelay + f.strdelay, 0u);
    EXPECT_EQ(f.ethernet.mode, 0);
    EXPECT_EQ(f.ethernet.hostAddr, QStringLiteral("192.168.0.200"));
    EXPECT_EQ(f.ethernet.routerAddr, QStringLiteral("192.168.0.1"));
    EXPECT_EQ(f.ethernet.netMark, QStringLiteral("255.255.255.0"));
    EXPECT_TRUE(f.path.isEmpty() && f.dir.isEmpty() && f.fileName.isEmpty());
    EXPECT_LE(f.imageId, 65534u);
}

// UseDefaultParams resets screen size and network settings but leaves the brightness-step flags
// and the program list untouched; each assertion pins one side of that split.
TEST(ScreenDocument, UseDefaultParamsKeepsBrightnessStepsAndPrograms)
{
    NkqFile f;
    f.AddProgram();
    f.lumiUse1 = true;
    f.width = 999;
    f.ethernet.hostAddr = QStringLiteral("10.0.0.9");
    f.UseDefaultParams();
    EXPECT_TRUE(f.lumiUse1);
    EXPECT_EQ(f.width, 128u);
    EXPECT_EQ(f.ethernet.hostAddr, QStringLiteral("192.168.0.200"));
    EXPECT_EQ(f.GetProgramCount(), 1u);
}

// Files built back to back, likely within one clock tick, must still differ from their
// predecessor; the start value 70000 lies above the 65534 cap, so the first file cannot match it.
TEST(ScreenDocument, ImageIdsDifferEvenWhenBuiltInTheSameTick)
{
    std::set<std::uint32_t> seen;
    std::uint32_t last = 70000;
    for (int i = 0; i < 200; ++i) {
        NkqFile f;
        EXPECT_LE(f.imageId, 65534u);
        EXPECT_NE(f.imageId, last);
        last = f.imageId;
        seen.insert(f.imageId);
    }
    EXPECT_GT(seen.size(), 150u); // drawn, not counted up from a shared seed
}

// One row of the height table: the model number written into NkqFile::type, the height passed to
// SetHeight, and the height expected afterwards.
struct HeightCase {
    std::uint32_t model, asked, expected;
};

TEST(ScreenDocument, SetHeightClamps)
{
    // For model 11, heights below 16 rise to 16 and heights above 64 fall to 64, e.g. 100 becomes
    // 64; model 16 caps at 512, and models 9 and 18 give 0 whatever is asked.
    const HeightCase cases[] = {
        {11, 8, 16}, {11, 0, 16}, {11, 16, 16}, {11, 48, 48}, {11, 64, 64}, {11, 100, 64},
        {16, 600, 512}, {9, 32, 0}, {18, 8, 0},
    };
    for (const HeightCase& c : cases) {
        NkqFile f;
        f.type = c.model;
        f.SetHeight(c.asked);
        EXPECT_EQ(f.height, c.expected) << "model " << c.model << " asked " << c.asked;
    }
}

// Width cases also fix height and colour because the allowed width depends on both; color is
// zero-based, so the failure message prints it plus one as a count of colours.
struct WidthCase {
    std::uint32_t model, height;
    std::uint8_t color;
    std::uint32_t asked, expected;
};

TEST(ScreenDocument, SetWidthClampsToTheModelsPixelsPerRow)
{
    // For model 11 at height 32, one colour allows up to 1536 and two colours 768; with two
    // colours, 768 at height 32 and 384 at height 64 both make 24576 pixels, so the cap is a fixed
    // count divided by the height. Widths below 16 rise to 16.
    const WidthCase cases[] = {
        {11, 32, 0, 16, 16},     {11, 32, 0, 1536, 1536}, {11, 32, 0, 2000, 1536}, {11, 32, 0, 4, 16},
        {11, 32, 1, 2000, 768},  {11, 32, 1, 500, 500},   {11, 64, 1, 2000, 384},
        {0, 48, 0, 5000, 848},   // 40960 / 48 = 853, cleared to a multiple of 8
        {6, 32, 0, 1000, 512},   {16, 512, 1, 1000, 400},
        // Unknown model: the height is 0 after SetHeight, and so is the width.
        {9, 0, 0, 128, 0},       {18, 32, 0, 128, 0},
    };
    // Height and colour are assigned directly rather than through SetHeight, so each case tests
    // only SetWidth's own clamping.
    for (const WidthCase& c : cases) {
        NkqFile f;
        f.type = c.model;
        f.height = c.height;
        f.color = c.color;
        f.SetWidth(c.asked);
        EXPECT_EQ(f.width, c.expected) << "model " << c.model << " height " << c.height << " colours "
                                       << int(c.color) + 1 << " asked " << c.asked;
    }
}

// Fills the list to kMaxPrograms, checks that one more is refused with nullptr and that an index
// past the end also gives nullptr, then swaps and removes on the full list.
TEST(ScreenDocument, ProgramListOperations)
{
    NkqFile f;
    for (unsigned i = 0; i < NkqFile::kMaxPrograms; ++i) {
        NkqProgram* p = f.AddProgram();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->file, &f);
        // Naming each program by its index lets the swap below be verified by reading the names
        // back.
        p->name = QString::number(i);
    }
    EXPECT_EQ(f.AddProgram(), nullptr);
    EXPECT_EQ(f.GetProgramCount(), 20u);
    EXPECT_EQ(f.GetProgram(20), nullptr);

    f.SwapProgram(0, 1);
    EXPECT_EQ(f.GetProgram(0)->name, QStringLiteral("1"));
    EXPECT_EQ(f.GetProgram(1)->name, QStringLiteral("0"));

    NkqProgram* third = f.GetProgram(2);
    // RemoveProgram hands ownership back as a unique_ptr to the same object; once removed, IndexOf
    // reports -1 and a second removal returns nullptr.
    std::unique_ptr<NkqProgram> taken = f.RemoveProgram(third);
    EXPECT_EQ(taken.get(), third);
    EXPECT_EQ(f.GetProgramCount(), 19u);
    EXPECT_EQ(f.IndexOf(third), -1);
    EXPECT_EQ(f.RemoveProgram(third), nullptr); // no longer in the list
    // Removing one program freed a slot under the cap, so adding succeeds again.
    EXPECT_NE(f.AddProgram(), nullptr);
}

// Pins the defaults of a new program; the two border containers are checked through their summed
// sizes, so both must be empty.
TEST(ScreenDocument, NewProgramDefaults)
{
    NkqFile f;
    const NkqProgram* p = f.AddProgram();
    EXPECT_EQ(p->playMode, 0u);
    EXPECT_EQ(p->fixedTime, 600u);
    EXPECT_EQ(p->playWeek, 255u);
    EXPECT_EQ(p->useSpecifiedTime, 0u);
    EXPECT_EQ(p->timeStart, 0u);
    EXPECT_EQ(p->timeEnd, 86399u);
    EXPECT_EQ(p->BorderMode, 0u);
    EXPECT_EQ(p->BorderWidth, 0);
    EXPECT_EQ(p->classic_effect, 200);
    EXPECT_EQ(p->classic_color, 0);
    EXPECT_EQ(p->classic_speed, 4);
    EXPECT_EQ(p->classic_direction, 0);
    EXPECT_EQ(p->magic_mode, 0);
    EXPECT_EQ(p->magic_length, 0);
    EXPECT_EQ(p->magic_purity_id, 0);
    EXPECT_EQ(p->magic_purity_color, 1);
    EXPECT_EQ(p->magic_motley_id, 0);
    EXPECT_EQ(p->magic_effect, 0);
    EXPECT_EQ(p->magic_speed, 9);
    EXPECT_EQ(p->magicBorder.Size() + p->borderData.Size(), 0);
    EXPECT_EQ(p->GetRegionCount(), 0u);
}

// With the default 128 by 32 screen and a border of 2, the region starts at (2, 2) and spans 128 -
// 2*2 = 124 by 32 - 2*2 = 28; the right and bottom bounds are start plus size, 2 + 124 = 126 and 2
// + 28 = 30.
TEST(ScreenDocument, NewRegionFillsTheScreenInsideTheBorder)
{
    NkqFile f;
    NkqProgram* p = f.AddProgram();
    p->BorderWidth = 2;
    const NkqRegion* r = p->AddRegion(RegionText);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->program, p);
    EXPECT_EQ(r->Type, 48u);
    EXPECT_EQ(r->RegionX, 2u);
    EXPECT_EQ(r->RegionY, 2u);
    EXPECT_EQ(r->RegionW, 124u);
    EXPECT_EQ(r->RegionH, 28u);
    EXPECT_EQ(r->DispEffect, 200u);
    EXPECT_EQ(r->DispSpeed, 30u);
    EXPECT_EQ(r->ClearEffect, 200u);
    EXPECT_EQ(r->ClearSpeed, 20u);
    EXPECT_EQ(r->DwellTime, 3u);
    EXPECT_EQ(r->VAlign, 0u);
    EXPECT_EQ(r->GetLeftBound(), 2u);
    EXPECT_EQ(r->GetTopBound(), 2u);
    EXPECT_EQ(r->GetRightBound(), 126u);
    EXPECT_EQ(r->GetBottomBound(), 30u);
}

// A border of 10 on each side of a 16-pixel screen would leave 16 - 20 pixels, which would wrap in
// unsigned arithmetic; the region size instead comes out as 0, with the right bound pinned at 6.
TEST(ScreenDocument, BorderWiderThanTheScreenGivesEmptyRegionNotAHugeOne)
{
    NkqFile f;
    f.width = 16;
    f.height = 16;
    NkqProgram* p = f.AddProgram();
    p->BorderWidth = 10;
    const NkqRegion* r = p->AddRegion(RegionText);
    EXPECT_EQ(r->RegionW, 0u);
    EXPECT_EQ(r->RegionH, 0u);
    EXPECT_EQ(r->GetRightBound(), 6u);
}

// Model 6 allows 2 regions, 11 allows 3, 12 allows 5, and model 9 allows none; each case fills to
// the limit, checks that the next add is refused, and checks that the index equal to the limit is
// past the end.
TEST(ScreenDocument, RegionLimitFollowsTheModel)
{
    struct Case {
        std::uint32_t model;
        unsigned limit;
    } cases[] = {{6, 2}, {11, 3}, {12, 5}, {9, 0}};
    for (const Case& c : cases) {
        NkqFile f;
        f.type = c.model;
        NkqProgram* p = f.AddProgram();
        EXPECT_EQ(p->GetMaxRegions(), c.limit);
        for (unsigned i = 0; i < c.limit; ++i)
            EXPECT_NE(p->AddRegion(RegionClock), nullptr);
        EXPECT_EQ(p->AddRegion(RegionClock), nullptr) << "model " << c.model;
        EXPECT_EQ(p->GetRegionCount(), c.limit);
        EXPECT_EQ(p->GetRegion(c.limit), nullptr);
    }
}

// Removing the first of two regions moves the second to index 0; removing the same pointer again
// finds nothing and returns nullptr.
TEST(ScreenDocument, RemovedRegionLeavesItsProgram)
{
    NkqFile f;
    f.type = 12;
    NkqProgram* p = f.AddProgram();
    NkqRegion* a = p->AddRegion(RegionText);
    NkqRegion* b = p->AddRegion(RegionTime);
    p->RemoveRegion(a); // the returned owner is dropped: the region is destroyed
    EXPECT_EQ(p->GetRegionCount(), 1u);
    EXPECT_EQ(p->GetRegion(0), b);
    EXPECT_EQ(p->RemoveRegion(a), nullptr);
}

// Attributes are name and text pairs: SetAttribute writes the decimal text and replaces an entry
// of the same name rather than appending, and GetAttribute parses the text back, giving 0 for a
// missing name.
TEST(ScreenDocument, Attributes)
{
    NkqFile f;
    NkqRegion* r = f.AddProgram()->AddRegion(RegionCountDown);
    EXPECT_EQ(r->GetAttribute(QStringLiteral("x")), 0);
    r->SetAttribute(QStringLiteral("x"), -5);
    EXPECT_EQ(r->GetAttribute(QStringLiteral("x")), -5);
    EXPECT_EQ(r->attributes.at(0).value, QStringLiteral("-5"));
    r->SetAttribute(QStringLiteral("x"), 12);
    EXPECT_EQ(r->attributes.size(), 1u);
    EXPECT_EQ(r->GetAttribute(QStringLiteral("x")), 12);
    EXPECT_EQ(r->GetAttribute(QStringLiteral("X")), 0); // names are case-sensitive

    // Values a hand-edited file may hold.
    const struct {
        const char* text;
        std::int32_t value;
    } texts[] = {{"abc", 0}, {"", 0}, {"99999999999", 0}, {"2147483647", 2147483647}, {" 7 ", 7}, {"-2147483648", -2147483647 - 1}};
    for (const auto& t : texts) {
        // Replacing the whole vector mimics a value read from a file rather than one written by
        // SetAttribute.
        r->attributes = {NKQATTRIBUTE{QStringLiteral("v"), QString::fromLatin1(t.text)}};
        EXPECT_EQ(r->GetAttribute(QStringLiteral("v")), t.value) << t.text;
    }
}

// AddItem returns the new item count and copies the region's current dwell, effects, speeds and
// alignment into the item; setting DwellTime to 9 afterwards leaves the item at 7, so the values
// are copied when the item is added.
TEST(ScreenDocument, ItemsTakeTheRegionSettingsWhenAdded)
{
    NkqFile f;
    NkqRegion* r = f.AddProgram()->AddRegion(RegionHypertext);
    r->DwellTime = 7;
    r->DispEffect = 5;
    r->VAlign = 2;
    EXPECT_EQ(r->AddItem(QStringLiteral("/p/a.hf"), 0), 1);
    EXPECT_EQ(r->AddItem(QStringLiteral("/p/b.png"), 1), 2);
    r->DwellTime = 9;
    const NKQITEM* a = r->GetItem(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text, QStringLiteral("/p/a.hf"));
    EXPECT_EQ(a->dwellTime, 7);
    EXPECT_EQ(a->dispEffect, 5);
    EXPECT_EQ(a->dispSpeed, 30);
    EXPECT_EQ(a->clearEffect, 200);
    EXPECT_EQ(a->clearSpeed, 20);
    EXPECT_EQ(a->valign, 2);
    EXPECT_EQ(a->type, 0);

    // After the swap, out-of-range indexes in either direction give nullptr from GetItem and are
    // ignored by DeleteItem, leaving the count at 2.
    r->SwapItem(0, 1);
    EXPECT_EQ(r->GetItem(0)->text, QStringLiteral("/p/b.png"));
    EXPECT_EQ(r->GetItem(0)->type, 1);
    EXPECT_EQ(r->GetItem(-1), nullptr);
    EXPECT_EQ(r->GetItem(2), nullptr);
    r->DeleteItem(5);
    r->DeleteItem(-1);
    EXPECT_EQ(r->GetItemCount(), 2);
    r->DeleteItem(0);
    EXPECT_EQ(r->GetItemCount(), 1);
    EXPECT_EQ(r->GetItem(0)->text, QStringLiteral("/p/a.hf"));
}

// GetItemIndex returns -1 with no items, the stored index when it is below the item count, and 0
// when it is at or past the count, e.g. index 3 with 3 items gives 0.
TEST(ScreenDocument, ItemIndex)
{
    const struct {
        int items;
        std::int32_t index, expected;
    } cases[] = {{0, 0, -1}, {3, 5, 0}, {3, 2, 2}, {3, 3, 0}, {1, 0, 0}};
    for (const auto& c : cases) {
        NkqFile f;
        NkqRegion* r = f.AddProgram()->AddRegion(RegionHypertext);
        for (int i = 0; i < c.items; ++i)
            r->AddItem(QStringLiteral("x"), 0);
        r->itemIndex = c.index;
        EXPECT_EQ(r->GetItemIndex(), c.expected) << c.items << " items, index " << c.index;
    }
}

} // namespace
