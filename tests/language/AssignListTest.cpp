/*
 * Checks that AssignList replaces a combo box's items with one named list's entries, in file order
 * with each id as item data, and selects the entry matching an id. SetUp writes the English file
 * into a temporary directory; one combo is reused across ids.
 */
#include "tests/language/LanguageTestSupport.h"

#include "document/NLanguage.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The static QApplication is built once for the whole run, before any widget.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "language_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

class AssignListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(dir.isValid());
        // The "mirror" entry and the repeated id 6 test filtering by name and choosing among
        // duplicates.
        ASSERT_TRUE(langtest::WriteFile(NLanguage::FilePath(dir.path(), NLanguage::English), R"(<language>
  <List name="ScanMode" id="5">five</List>
  <List name="mirror" id="0">normal</List>
  <List name="ScanMode" id="6">six</List>
  <List name="ScanMode" id="200">random</List>
  <List name="ScanMode" id="6">six again</List>
</language>)"));
    }
    QTemporaryDir dir;
};

TEST_F(AssignListTest, FillsInFileOrderWithIdsAndSelectsTheMatch)
{
    const NLanguage lang(NLanguage::English, dir.path());
    QComboBox combo;
    combo.addItem(QStringLiteral("stale"), 99);

    struct Case {
        std::int32_t id;
        int current;
    };
    // The last of several matching entries wins; no match leaves no selection.
    const Case cases[] = {{5, 0}, {200, 2}, {6, 3}, {42, -1}};
    for (const Case& c : cases) {
        lang.AssignList(combo, QStringLiteral("ScanMode"), c.id);
        // Four items every round shows that earlier items, "stale" included, are cleared.
        ASSERT_EQ(combo.count(), 4) << c.id;
        const char* texts[] = {"five", "six", "random", "six again"};
        const std::int32_t ids[] = {5, 6, 200, 6};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(combo.itemText(i), QString::fromUtf8(texts[i]));
            EXPECT_EQ(combo.itemData(i).toInt(), ids[i]);
        }
        EXPECT_EQ(combo.currentIndex(), c.current) << c.id;
        if (c.current >= 0) {
            EXPECT_EQ(combo.currentData().toInt(), c.id);
        }
    }

    lang.AssignList(combo, QStringLiteral("NoSuchList"), 0);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
}

} // namespace
