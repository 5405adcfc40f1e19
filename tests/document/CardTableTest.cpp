/*
 * Checks the card model table through NkqFile's lookups and through CardTable and FindCardType.
 * kModels gives the expected limits for each model id, and zeros for ids no model carries (9, 18
 * and the largest 32-bit value). Other tests check row order, distinct names and pictures, and the
 * range texts of selected rows.
 */
#include "document/NCardType.h"
#include "document/NkqFile.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct ModelCase {
    std::uint32_t id;
    std::uint32_t maxPixels, maxWidth, maxHeight, maxRegions;
    std::uint8_t commFlags, fontSizes;
};

// Every row of the table, plus the ids no model carries.
const ModelCase kModels[] = {
    {0, 40960, 1280, 64, 3, 1, 2},     {1, 131072, 2048, 128, 5, 3, 3},  {2, 65536, 2048, 128, 5, 3, 3},
    {3, 65536, 1536, 128, 5, 4, 3},    {4, 131072, 2048, 256, 5, 3, 3},  {5, 65536, 1536, 64, 5, 3, 3},
    {6, 16384, 512, 32, 2, 1, 2},      {7, 131072, 2048, 128, 5, 1, 3},  {8, 131072, 2048, 256, 5, 1, 3},
    {9, 0, 0, 0, 0, 0, 0},             {10, 32768, 1024, 32, 3, 1, 3},   {11, 49152, 1536, 64, 3, 1, 3},
    {12, 49152, 1536, 64, 5, 3, 3},    {13, 163840, 2048, 128, 5, 3, 3}, {14, 131072, 2048, 128, 5, 6, 3},
    {15, 262144, 3072, 256, 5, 3, 3},  {16, 409600, 3072, 512, 5, 3, 3}, {17, 32768, 1024, 32, 5, 3, 3},
    {18, 0, 0, 0, 0, 0, 0},            {0xFFFFFFFF, 0, 0, 0, 0, 0, 0},
};

TEST(CardTable, LookupsThroughTheDocumentAnswerForItsModel)
{
    NkqFile file;
    for (const ModelCase& m : kModels) {
        SCOPED_TRACE(m.id);
        // One NkqFile is reused; setting type alone changes what every lookup returns.
        file.type = m.id;
        EXPECT_EQ(file.GetMaxPixels(), m.maxPixels);
        EXPECT_EQ(file.GetMaxWidth(), m.maxWidth);
        EXPECT_EQ(file.GetMaxHeight(), m.maxHeight);
        EXPECT_EQ(file.GetMaxRegions(), m.maxRegions);
        EXPECT_EQ(file.GetCommFlags(), m.commFlags);
        EXPECT_EQ(file.GetFontSizeCount(), m.fontSizes);
        // A name exists exactly for the ids that have a model, which are the rows with nonzero
        // limits here.
        EXPECT_EQ(file.GetCardName().isEmpty(), m.maxPixels == 0);
    }
}

TEST(CardTable, RowsKeepTheirOrderAndHaveDistinctNamesAndPictures)
{
    const auto table = CardTable();
    // There are 17 rows: ids 0 through 17, without 9.
    ASSERT_EQ(table.size(), 17u);
    EXPECT_EQ(table[8].id, 8u);
    EXPECT_EQ(table[9].id, 10u); // 9 does not exist; the wizard splits after the ninth row
    std::set<QString> names, pictures;
    for (const NCARDTYPE& row : table) {
        EXPECT_FALSE(row.name.isEmpty());
        EXPECT_FALSE(row.picture.isEmpty());
        names.insert(row.name);
        pictures.insert(row.picture);
    }
    // Set sizes equal to the row count mean no two rows share a name or a picture.
    EXPECT_EQ(names.size(), table.size());
    EXPECT_EQ(pictures.size(), table.size());
}

TEST(CardTable, RangeTexts)
{
    struct Case {
        std::uint32_t id;
        const char* one;
        const char* two;
    } cases[] = {{0, "64*640", "64*320"}, {3, "128*512", "128*256"}, {11, "64*768", "64*384"}, {16, "512*800", "512*400"}, {17, "32*1024", "32*512"}};
    for (const Case& c : cases) {
        // FindCardType returns a pointer into the table, or null for an id without a model, as
        // checked for 9 below.
        const NCARDTYPE* row = FindCardType(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->oneColorRange, QString::fromLatin1(c.one));
        EXPECT_EQ(row->twoColorRange, QString::fromLatin1(c.two));
    }
    EXPECT_EQ(FindCardType(9), nullptr);
}

} // namespace
