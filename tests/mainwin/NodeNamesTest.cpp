// Names typed into the tree are what the project file will hold: characters
// a file cannot carry never reach the node or the document.
#include "tests/mainwin/MainFixture.h"

#include <QStandardItem>

// The project is saved to disk before the form is made, so OpenFile loads a real screen with one
// program holding one text region; each case then renames through treeViewEdited.
TEST_F(MainFixture, RenamesDropCharactersTheFileCannotHold)
{
    NkqFile doc;
    doc.type = 11;
    doc.AddProgram()->AddRegion(RegionText);
    QDir().mkpath(Paths().projDir);
    const QString path = Paths().projDir + QStringLiteral("hall.kq3");
    ASSERT_TRUE(doc.SaveToFile(path));
    auto form = Make();
    NFile* f = form->Control().OpenFile(path);
    ASSERT_TRUE(f);
    NProgram* p = f->GetProgram(0);
    NRegion* r = p->GetRegion(0);
    struct Case {
        const char* what;
        QStandardItem* node;
        std::function<QString()> stored;
        // `stored` reads the name from the document side, so each case checks that the file will
        // hold what the tree shows.
        QString typed, expected;
    } cases[] = {
        {"program", p->node, [&] { return p->GetName(); }, QStringLiteral("Mor\u0001ning\uFFFE"), QStringLiteral("Morning")},
        {"region", r->node, [&] { return r->document->name; }, QStringLiteral("\u001FNews\uFFFF"), QStringLiteral("News")},
        {"screen", f->node, [&] { return f->document->fileName; }, QStringLiteral("lob\u0007by"), QStringLiteral("lobby.kq3")},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(form->treeViewEdited(c.node, c.typed)) << c.what;
        EXPECT_EQ(c.node->text(), c.expected) << c.what;
        EXPECT_EQ(c.stored(), c.expected) << c.what;
        // Nothing left to name it: refused, the old name stays.
        EXPECT_FALSE(form->treeViewEdited(c.node, QStringLiteral("\u0001\uFFFE"))) << c.what;
        EXPECT_EQ(c.node->text(), c.expected) << c.what;
        EXPECT_EQ(c.stored(), c.expected) << c.what;
    }
    // The save writes under the screen's new file name, which is why the reread opens "lobby.kq3"
    // and not "hall.kq3".
    ASSERT_TRUE(f->Save());
    auto reread = NkqFile::Open(Paths().projDir + QStringLiteral("lobby.kq3"));
    ASSERT_TRUE(reread);
    // Reading the file back checks that the cleaned names were written, not the typed ones.
    EXPECT_EQ(reread->programs[0]->name, p->node->text());
    EXPECT_EQ(reread->programs[0]->regions[0]->name, r->node->text());
}
