/*
 * Checks the XML project file NkqFile reads and writes, and the Base64 helpers it uses for binary
 * parts. Writing keeps a fixed element and attribute order, and save, open and save again gives
 * the same bytes. Characters XML 1.0 cannot carry are dropped, and compiled data is never stored,
 * while Copy keeps both. Reading is lenient about depth, flag spelling and missing attributes, but
 * refuses values that do not convert, naming the path and a line or attribute. Failed opens, saves
 * and renames leave the files on disk as they were.
 */
#include "document/Base64.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "tests/support/TestFiles.h"
#include "document/XmlValues.h"

#include <QDir>
#include <QFileInfo>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <vector>

namespace {

using testsupport::ReadAll;

// True only when the file opened and every byte went in; WriteOnly truncates an existing file
// first.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every parse uses the same made-up path, which each error message must begin with.
std::unique_ptr<NkqFile> Parse(const QByteArray& xml, QString* error = nullptr)
{
    return NkqFile::FromXml(xml, QStringLiteral("/p/x.kq3"), error);
}

// A screen that uses every kind of value the file carries.
std::unique_ptr<NkqFile> RichScreen()
{
    auto f = std::make_unique<NkqFile>();
    f->type = 12;
    f->color = 1;
    f->lumiUse2 = true;
    f->lumiTime1 = 3600;
    f->btnSetting = 1;
    f->ethernet.mode = 1;
    f->ethernet.hostAddr = QStringLiteral("10.1.2.3");
    NkqProgram* p = f->AddProgram();
    // Markup characters the writer must escape.
    p->name = QStringLiteral("Program <1> & \"quotes\" 'x'");
    p->BorderMode = 2;
    p->BorderWidth = 3;
    p->magic_speed = 17;
    p->magic_effect = 4;
    p->playMode = 1;
    // Binary bytes including zero and 0xFF, carried in the file as Base64.
    p->magicBorder.Assign(QByteArray("BM\x00\x01\xff", 5));
    // Compiled border data, which the file leaves out, as checked after loading.
    p->borderData.Assign(QByteArray("never stored"));
    NkqRegion* r = p->AddRegion(RegionHypertext);
    // Non-ASCII letters and a tab, both of which XML can carry.
    r->name = QStringLiteral("区域 one\ttab");
    r->DwellTime = 9;
    r->AddItem(QStringLiteral("/home/u/Pages/a b.hf"), 0);
    r->AddItem(QStringLiteral("/home/u/pic.png"), 1);
    r->SetAttribute(QStringLiteral("Color"), 2);
    // A negative attribute value must come back negative.
    r->SetAttribute(QStringLiteral("Offset"), -7);
    r->content.Assign(QByteArray("\x00\x10\x83rich", 7));
    // Compiled region data, also never stored.
    r->data.Assign(QByteArray("compiled"));
    p->AddRegion(RegionTemperature);
    // A second program with nothing but a name.
    f->AddProgram()->name = QStringLiteral("second");
    return f;
}

// Programs must point at the document that holds them, not at the one they were read or copied
// from.
void ExpectSameDocument(const NkqFile& a, const NkqFile& b)
{
    // The file's bytes cover every stored field; compare through them.
    EXPECT_EQ(a.ToXml(), b.ToXml());
    ASSERT_EQ(a.GetProgramCount(), b.GetProgramCount());
    for (unsigned i = 0; i < a.GetProgramCount(); ++i)
        EXPECT_EQ(b.GetProgram(i)->file, &b);
}

TEST(ProjectFile, NewScreenIsWrittenInTheFixedAttributeOrder)
{
    NkqFile f;
    // Added directly, so an <Attribute> element appears in the expected text.
    f.AddProgram()->AddRegion(RegionText)->attributes.push_back({QStringLiteral("a"), QStringLiteral("1")});
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><kqfile>"
        "<screen preview=\"3\" type=\"11\" ghosting=\"50\" frequency=\"0\" optimize=\"3\" width=\"128\" height=\"32\" "
        "scanMode=\"5\" startTime=\"21600\" stopTime=\"79200\" lumiUse0=\"false\" lumiUse1=\"false\" lumiUse2=\"false\" "
        "lumiTime0=\"0\" lumiTime1=\"0\" lumiTime2=\"0\" lumiMode=\"0\" lumiDef=\"49\" lumiValue0=\"49\" "
        "lumiValue1=\"49\" lumiValue2=\"49\" use138=\"true\" color=\"false\" dataPola=\"false\" dataMirror=\"false\" "
        "OEPola=\"true\" useTiming=\"false\" btnSetting=\"0\" clkdelay=\"0\" strdelay=\"0\">"
        "<ethernet mode=\"0\" routerAddr=\"192.168.0.1\" netMark=\"255.255.255.0\" hostAddr=\"192.168.0.200\"/>"
        "<program name=\"\" playMode=\"0\" fixedTime=\"600\" playWeek=\"255\" BorderMode=\"0\" BorderWidth=\"0\" "
        "classic_effect=\"200\" classic_color=\"0\" classic_speed=\"4\" classic_direction=\"0\" magic_mode=\"0\" "
        "magic_length=\"0\" magic_purity_id=\"0\" magic_purity_color=\"1\" magic_motley_id=\"0\" magic_speed=\"9\" "
        "magic_effect=\"0\" useSpecifiedTime=\"0\" timeStart=\"0\" timeEnd=\"86399\">"
        "<magic_border></magic_border>"
        "<region name=\"\" Type=\"48\" RegionX=\"0\" RegionY=\"0\" RegionW=\"128\" RegionH=\"32\" DispEffect=\"200\" "
        "DispSpeed=\"30\" ClearEffect=\"200\" ClearSpeed=\"20\" DwellTime=\"3\" VAlign=\"0\">"
        "<Attribute name=\"a\" value=\"1\"/><Content></Content></region></program></screen>"
        "<generator>Tavrel</generator></kqfile>";
    // Compared as text, so a failure shows readable XML. Empty <magic_border> and <Content>
    // elements are still written, and a generator element follows the screen.
    EXPECT_EQ(QString::fromUtf8(f.ToXml()), QString::fromUtf8(expected));
}

TEST(ProjectFile, SaveLoadSaveGivesIdenticalBytes)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("screen.kq3"));
    auto original = RichScreen();
    ASSERT_TRUE(original->SaveToFile(path));
    const QByteArray first = ReadAll(path);

    QString error;
    // Open fills in the path, the bare file name and the directory with a trailing slash.
    auto loaded = NkqFile::Open(path, &error);
    ASSERT_NE(loaded, nullptr) << error.toStdString();
    EXPECT_EQ(loaded->path, path);
    EXPECT_EQ(loaded->fileName, QStringLiteral("screen.kq3"));
    EXPECT_EQ(loaded->dir, tmp.path() + QLatin1Char('/'));
    // Save without a path writes back to where the file was opened from.
    ASSERT_TRUE(loaded->Save());
    // The second save reproduces the first byte for byte.
    EXPECT_EQ(ReadAll(path), first);
    ExpectSameDocument(*original, *loaded);

    // Values read back, including the ones the file escapes or encodes.
    const NkqProgram* p = loaded->GetProgram(0);
    EXPECT_EQ(p->name, original->GetProgram(0)->name);
    EXPECT_EQ(p->magicBorder.Bytes(), QByteArray("BM\x00\x01\xff", 5));
    EXPECT_EQ(p->borderData.Size(), 0); // compiled data is not stored
    const NkqRegion* r = p->GetRegion(0);
    EXPECT_EQ(r->program, p);
    EXPECT_EQ(r->name, QStringLiteral("区域 one\ttab"));
    EXPECT_EQ(r->content.Bytes(), QByteArray("\x00\x10\x83rich", 7));
    EXPECT_EQ(r->data.Size(), 0);
    EXPECT_EQ(r->GetAttribute(QStringLiteral("Offset")), -7);
    ASSERT_EQ(r->GetItemCount(), 2);
    EXPECT_EQ(r->GetItem(0)->dwellTime, 9);
    EXPECT_EQ(r->GetItem(1)->type, 1);
    EXPECT_EQ(loaded->color, 1);
    EXPECT_EQ(loaded->ethernet.hostAddr, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(loaded->ethernet.mode, 1);
    // The image id, which the display image's head carries, is not written to the project file.
    EXPECT_FALSE(first.contains("imageId"));
}

// Characters XML 1.0 cannot carry would make the whole file unreadable;
// they are left out, everything else is kept.
TEST(ProjectFile, TextsWithCharactersXmlCannotCarryStillGiveAReadableFile)
{
    NkqFile f;
    NkqProgram* p = f.AddProgram();
    // U+0001, a lone high surrogate and U+FFFE are not allowed in XML 1.0; CR, LF, tab and the
    // emoji's surrogate pair are.
    p->name = QStringLiteral("a\u0001b\r\nc\td") + QChar(0xD800) + QChar(0xFFFE) + QStringLiteral("\U0001F600");
    NkqRegion* r = p->AddRegion(RegionHypertext);
    r->AddItem(QStringLiteral("line\r\nbreak\u0002"), 0);
    r->attributes.push_back({QStringLiteral("k\u001f"), QStringLiteral("1")});
    f.ethernet.hostAddr = QStringLiteral("\u0000");
    QString error;
    auto back = Parse(f.ToXml(), &error);
    ASSERT_NE(back, nullptr) << error.toStdString();
    // Only the three disallowed characters are gone; CR LF comes back as it was written.
    EXPECT_EQ(back->GetProgram(0)->name, QStringLiteral("ab\r\nc\td\U0001F600"));
    EXPECT_EQ(back->GetProgram(0)->GetRegion(0)->GetItem(0)->text, QStringLiteral("line\r\nbreak"));
    EXPECT_EQ(back->GetProgram(0)->GetRegion(0)->attributes.at(0).name, QStringLiteral("k"));
    // A text of only a NUL becomes empty.
    EXPECT_TRUE(back->ethernet.hostAddr.isEmpty());
    // The cleaned text stays the same over a further write and read.
    EXPECT_EQ(Parse(back->ToXml())->ToXml(), back->ToXml());
}

// The rich screen's file with every number and flag replaced: numbers by
// distinct values from `first` on, flags by `flag`. A value a copy forgets
// then differs from the original in at least one of two such screens.
std::unique_ptr<NkqFile> EveryValueSet(int first, bool flag)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(RichScreen()->ToXml()));
    int next = first;
    // Every element of the written file is visited, so nested programs, regions and items are
    // changed too.
    xmlvalues::WalkElements(doc, [&](QDomElement e) {
        const QDomNamedNodeMap attributes = e.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            QDomAttr a = attributes.item(i).toAttr();
            bool number = false;
            a.value().toLongLong(&number);
            // Flag texts are handled apart. The numbering goes in document order, so starting at
            // 101 and at 102 gives every number a different value in the two screens.
            if (a.value() == QLatin1String("true") || a.value() == QLatin1String("false"))
                a.setValue(flag ? QStringLiteral("true") : QStringLiteral("false"));
            else if (number)
                a.setValue(QString::number(next++));
        }
        // Descend so child elements are visited as well.
        return xmlvalues::Walk::Descend;
    });
    // The altered text is parsed again; a null result fails the caller's check.
    auto f = Parse(doc.toByteArray());
    EXPECT_NE(f, nullptr);
    return f;
}

// The build thread compiles a copy of the screen: every value is kept, and
// every text exactly, also characters the project file cannot carry.
TEST(ScreenCopy, KeepsEveryValueAndEveryTextAsItIs)
{
    // Two screens with every number shifted by one and every flag flipped, so a field the copy
    // drops shows in at least one run.
    for (const auto& [first, flag] : {std::pair{101, true}, std::pair{102, false}}) {
        SCOPED_TRACE(first);
        auto original = EveryValueSet(first, flag);
        ASSERT_NE(original, nullptr);
        NkqProgram* p = original->GetProgram(0);
        NkqRegion* r = p->GetRegion(0);
        // Path, directory and file name are not in the file's text but must be copied.
        original->path = QStringLiteral("/screens/a\u0001b.kq3");
        original->dir = QStringLiteral("/screens/");
        original->fileName = QStringLiteral("a\u0001b.kq3");
        // Control characters that writing would drop. The copy must keep them, so it cannot be
        // made by writing and reading the file's text.
        original->ethernet.hostAddr = QStringLiteral(" 10.0.0.7\u0002");
        original->ethernet.netMark = QStringLiteral("\u0003");
        original->ethernet.routerAddr = QStringLiteral("\u0004");
        p->name = QStringLiteral("p\u0005") + QChar(0xD800);
        // Compiled data, which the file does not store, is copied too.
        p->borderData.Assign(QByteArray("compiled border"));
        r->name = QStringLiteral("r\u0006");
        r->GetItem(1)->text = QStringLiteral("/home/u/pic\u0007\u001f.png");
        r->attributes.push_back({QStringLiteral("k\u0008"), QStringLiteral("\u000b")});
        r->data.Assign(QByteArray("compiled region"));
        // The selected item index is copied as well.
        r->itemIndex = 1;

        const auto copy = original->Copy();
        // The same file text first, then the fields the text leaves out or changes.
        EXPECT_EQ(copy->ToXml(), original->ToXml());
        // The image id is not in the file text, so this shows Copy carries it by itself.
        EXPECT_EQ(copy->imageId, original->imageId);
        EXPECT_EQ(copy->path, original->path);
        EXPECT_EQ(copy->dir, original->dir);
        EXPECT_EQ(copy->fileName, original->fileName);
        EXPECT_EQ(copy->ethernet, original->ethernet);
        ASSERT_EQ(copy->GetProgramCount(), original->GetProgramCount());
        for (unsigned i = 0; i < copy->GetProgramCount(); ++i) {
            const NkqProgram* a = original->GetProgram(i);
            const NkqProgram* b = copy->GetProgram(i);
            // Each copied program points at the copy, not at the original.
            EXPECT_EQ(b->file, copy.get());
            EXPECT_EQ(b->name, a->name);
            EXPECT_EQ(b->magicBorder.Bytes(), a->magicBorder.Bytes());
            EXPECT_EQ(b->borderData.Bytes(), a->borderData.Bytes());
            ASSERT_EQ(b->GetRegionCount(), a->GetRegionCount());
            for (unsigned j = 0; j < b->GetRegionCount(); ++j) {
                const NkqRegion* x = a->GetRegion(j);
                const NkqRegion* y = b->GetRegion(j);
                // Each copied region points at its copied program.
                EXPECT_EQ(y->program, b);
                EXPECT_EQ(y->name, x->name);
                EXPECT_EQ(y->items, x->items);
                EXPECT_EQ(y->attributes, x->attributes);
                EXPECT_EQ(y->content.Bytes(), x->content.Bytes());
                EXPECT_EQ(y->data.Bytes(), x->data.Bytes());
                EXPECT_EQ(y->itemIndex, x->itemIndex);
            }
        }
    }
}

TEST(ProjectFile, MissingFileGivesDefaultsAndFileLackingAttributesGivesZero)
{
    QTemporaryDir tmp;
    QString error;
    // Opening a path that does not exist gives a new screen with the default values, named after
    // the path.
    auto fresh = NkqFile::Open(tmp.filePath(QStringLiteral("new.kq3")), &error);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->ghosting, 50u);
    EXPECT_EQ(fresh->ethernet.hostAddr, QStringLiteral("192.168.0.200"));
    EXPECT_EQ(fresh->fileName, QStringLiteral("new.kq3"));

    // A file that exists but lacks attributes gives zero, false and empty text, not the defaults.
    auto sparse = Parse("<kqfile><screen width=\"64\"/></kqfile>");
    ASSERT_NE(sparse, nullptr);
    EXPECT_EQ(sparse->width, 64u);
    EXPECT_EQ(sparse->ghosting, 0u);
    EXPECT_EQ(sparse->type, 0u);
    // use138 is true in a new screen, so false here shows a missing attribute read as false.
    EXPECT_FALSE(sparse->use138);
    EXPECT_TRUE(sparse->ethernet.hostAddr.isEmpty());
    EXPECT_EQ(sparse->GetProgramCount(), 0u);
}

TEST(ProjectFile, ReaderFindsScreensAtAnyDepthAndOnlyDirectChildren)
{
    // Both screens feed one document. <program> and <ethernet> under <other>, <region> under <x>,
    // and <Program> spelled with a capital are ignored.
    auto f = Parse("<?xml version=\"1.0\"?><kqfile><wrap><screen width=\"40\" color=\"True\" use138=\"1\" OEPola=\"0\">"
                   "<other><program name=\"deep\"/><ethernet mode=\"1\"/></other>"
                   "<program name=\"a\"><x><region/></x><region Type=\"50\"/></program>"
                   "<Program name=\"case\"/>"
                   "</screen></wrap>"
                   "<screen height=\"24\"><program name=\"b\"/></screen></kqfile>");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 40u);
    // The second screen's height and program join the same document.
    EXPECT_EQ(f->height, 24u);
    // "True" reads as true and "0" as false; "1" for use138 reads as true.
    EXPECT_EQ(f->color, 1);
    EXPECT_TRUE(f->use138);
    EXPECT_FALSE(f->OEPola);
    // The nested ethernet was ignored, so the mode stays 0.
    EXPECT_EQ(f->ethernet.mode, 0);
    ASSERT_EQ(f->GetProgramCount(), 2u);
    EXPECT_EQ(f->GetProgram(0)->name, QStringLiteral("a"));
    EXPECT_EQ(f->GetProgram(1)->name, QStringLiteral("b"));
    ASSERT_EQ(f->GetProgram(0)->GetRegionCount(), 1u);
    // Only the direct <region>, with Type 50, was read.
    EXPECT_EQ(f->GetProgram(0)->GetRegion(0)->Type, 50u);
}

TEST(ProjectFile, ScreenNestedWithinTheDepthLimitIsFound)
{
    // 250 levels of nesting are within the reader's limit; 100000 levels are refused further down.
    const QByteArray xml = QByteArray("<a>").repeated(250) + "<screen width=\"24\"/>" + QByteArray("</a>").repeated(250);
    auto f = Parse(xml);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 24u);
}

TEST(ProjectFile, ReaderKeepsNoLimitOnProgramsAndRegions)
{
    // Type 6 with 25 programs of three regions each; the reader applies none of the image's
    // counts.
    QByteArray xml = "<kqfile><screen type=\"6\">";
    for (int i = 0; i < 25; ++i)
        xml += "<program><region/><region/><region/></program>";
    xml += "</screen></kqfile>";
    auto f = Parse(xml);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetProgramCount(), 25u);
    EXPECT_EQ(f->GetProgram(24)->GetRegionCount(), 3u);
}

TEST(ProjectFile, ValueConversions)
{
    // Numbers wider than their field and assorted flag spellings.
    auto f = Parse("<kqfile><screen preview=\"259\" lumiDef=\"305\" btnSetting=\"-1\" lumiUse0=\"TRUE\" lumiUse1=\"7\" "
                   "lumiUse2=\"false\" useTiming=\"FaLsE\">"
                   "<program playMode=\"255\" BorderWidth=\"258\" BorderMode=\"-1\">"
                   "<region name=\"r\" Type=\"51\"><Item dwellTime=\"-4\">/a.hf</Item>"
                   "<Attribute value=\"3\"/><Attribute name=\"n\"/></region></program></screen></kqfile>");
    ASSERT_NE(f, nullptr);
    // 259 keeps its low byte 3; lumiDef 305 (0x131) keeps 0x31, which is 49.
    EXPECT_EQ(f->preview, 3u);
    EXPECT_EQ(f->lumiDef, 49u);
    // -1 is kept as all ones in this unsigned 32-bit field.
    EXPECT_EQ(f->btnSetting, 0xFFFFFFFFu);
    EXPECT_TRUE(f->lumiUse0);
    // "TRUE" and "7" read as true; "false" and "FaLsE" read as false.
    EXPECT_TRUE(f->lumiUse1);
    EXPECT_FALSE(f->lumiUse2);
    EXPECT_FALSE(f->useTiming);
    const NkqProgram* p = f->GetProgram(0);
    // 255 is read as the signed byte -1 and widened to all ones.
    EXPECT_EQ(p->playMode, 0xFFFFFFFFu); // read as a signed byte
    // 258 keeps its low byte 2.
    EXPECT_EQ(p->BorderWidth, 2);
    EXPECT_EQ(p->BorderMode, 0xFFFFFFFFu);
    const NkqRegion* r = p->GetRegion(0);
    ASSERT_EQ(r->GetItemCount(), 1);
    EXPECT_EQ(r->GetItem(0)->text, QStringLiteral("/a.hf"));
    // The item's negative dwell time stays negative, and its missing type reads as 0.
    EXPECT_EQ(r->GetItem(0)->dwellTime, -4);
    EXPECT_EQ(r->GetItem(0)->type, 0);
    ASSERT_EQ(r->attributes.size(), 2u);
    // An Attribute without a name or a value gets empty text for the missing part.
    EXPECT_TRUE(r->attributes[0].name.isEmpty());
    EXPECT_TRUE(r->attributes[1].value.isEmpty());

    // An attribute with an empty name is not written back.
    auto again = Parse(f->ToXml());
    ASSERT_NE(again, nullptr);
    // Only the named attribute survives a write, and the result is stable on the next round.
    EXPECT_EQ(again->GetProgram(0)->GetRegion(0)->attributes.size(), 1u);
    EXPECT_EQ(again->ToXml(), Parse(again->ToXml())->ToXml());
}

TEST(ProjectFile, MalformedFilesAreRefusedWithFileAndLine)
{
    const struct {
        const char* what;
        QByteArray xml;
        const char* mention;
    } cases[] = {
        {"not XML", "this is not xml", "line 1"},
        {"truncated", "<kqfile><screen width=\"1\">\n<program>", "line 2"},
        {"word in a number", "<kqfile>\n<screen\n width=\"abc\"/></kqfile>", "width"},
        {"number too large", "<kqfile><screen height=\"4294967296\"/></kqfile>", "height"},
        {"bad boolean", "<kqfile><screen color=\"maybe\"/></kqfile>", "color"},
        {"bad program byte", "<kqfile><screen><program BorderWidth=\"x\"/></screen></kqfile>", "BorderWidth"},
        {"bad region number", "<kqfile><screen><program>\n\n<region RegionX=\"1.5\"/></program></screen></kqfile>", "line 3"},
        {"bad item number", "<kqfile><screen><program><region><Item type=\"pic\"/></region></program></screen></kqfile>", "type"},
        {"bad ethernet mode", "<kqfile><screen><ethernet mode=\"tcp\"/></screen></kqfile>", "mode"},
        {"bad base64 content", "<kqfile><screen><program><region><Content>@@@@</Content></region></program></screen></kqfile>", "Content"},
        {"bad base64 border", "<kqfile><screen><program><magic_border>QUJD=</magic_border></program></screen></kqfile>", "magic_border"},
        {"long program name", "<kqfile><screen><program name=\"" + QByteArray(32768, 'n') + "\"/></screen></kqfile>",
         "at most 32767 characters"},
        {"long region name",
         "<kqfile><screen><program><region name=\"" + QByteArray(5'000'000, 'r') + "\"/></program></screen></kqfile>",
         "at most 32767 characters"},
        // Nesting this deep would take the DOM builder minutes.
        {"nested too deep", QByteArray("<a>").repeated(100000) + "<screen/>" + QByteArray("</a>").repeated(100000), "nested"},
    };
    // Each refusal gives no document and an error that starts with the path, then names a line
    // number or the attribute at fault.
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(Parse(c.xml, &error), nullptr) << c.what;
        EXPECT_TRUE(error.startsWith(QStringLiteral("/p/x.kq3: "))) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.mention))) << c.what << ": " << error.toStdString();
    }
}

// Every name the tree's editor takes is saved and opened again: a file the
// program wrote itself is never refused for its names.
TEST(ProjectFile, NamesAsLongAsTheTreeTakesAreKept)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("long.kq3"));
    NkqFile file;
    NkqProgram* program = file.AddProgram();
    ASSERT_TRUE(program);
    // 32767 characters is the longest name the reader takes; 32768 is refused in the
    // malformed-file cases.
    program->name = QString(32767, QLatin1Char('p'));
    NkqRegion* region = program->AddRegion(RegionText);
    ASSERT_TRUE(region);
    // 300 copies of a non-ASCII character, two bytes each in UTF-8.
    region->name = QString(300, QChar(0x0645));
    ASSERT_TRUE(file.SaveToFile(path));
    QString error;
    const auto reopened = NkqFile::Open(path, &error);
    ASSERT_TRUE(reopened) << error.toStdString();
    ASSERT_EQ(reopened->GetProgramCount(), 1u);
    EXPECT_EQ(reopened->GetProgram(0)->name, program->name);
    EXPECT_EQ(reopened->GetProgram(0)->GetRegion(0)->name, region->name);
}

TEST(ProjectFile, FailedOpenAndFailedSaveTouchNothing)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("bad.kq3"));
    const QByteArray bad = "<kqfile><screen width=\"abc\"/></kqfile>";
    ASSERT_TRUE(WriteAll(path, bad));
    QString error;
    // The refused file's path is in the error, and its bytes are untouched.
    EXPECT_EQ(NkqFile::Open(path, &error), nullptr);
    EXPECT_TRUE(error.contains(path));
    EXPECT_EQ(ReadAll(path), bad);

    // A directory that does not exist: nothing is written, an error is given.
    NkqFile f;
    error.clear();
    // The parent directories are missing, so saving fails.
    EXPECT_FALSE(f.SaveToFile(tmp.filePath(QStringLiteral("missing/dir/x.kq3")), &error));
    EXPECT_FALSE(error.isEmpty());
    // No temporary or partial file is left beside bad.kq3.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("bad.kq3")});
}

// Saving writes over a regular file or makes a new one, never over what the
// reader would refuse: a FIFO, or a link that leads to one (or to a device:
// the temporary file would take the device's place for anyone allowed to
// write there). The thing is left as it was and the reason given.
TEST(ProjectFile, SaveWritesOverNothingThatIsNoFile)
{
    QTemporaryDir tmp;
    const QString fifo = tmp.filePath(QStringLiteral("pipe"));
    // A FIFO, which the saver must refuse rather than open and write into.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = tmp.filePath(QStringLiteral("link.kq3"));
    // A symbolic link to the FIFO, so the check must look at what the link leads to.
    ASSERT_TRUE(QFile::link(fifo, link));
    struct Target {
        QString path;  // what is saved to
        QString node;  // what must stay as it is
        mode_t kind;
    };
    std::vector<Target> targets{{fifo, fifo, S_IFIFO}, {link, fifo, S_IFIFO}};
    // A device node of our own (the null device's numbers) where the system
    // lets us make one: a writer that followed the link would replace it,
    // not the system's.
    const QString device = tmp.filePath(QStringLiteral("null"));
    // Making a device node usually needs privilege; when mknod fails, only the two FIFO targets
    // are tested.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        const QString deviceLink = tmp.filePath(QStringLiteral("device.kq3"));
        ASSERT_TRUE(QFile::link(device, deviceLink));
        targets.push_back({deviceLink, device, S_IFCHR});
    }
    for (const Target& t : targets) {
        SCOPED_TRACE(t.path.toStdString());
        NkqFile f;
        QString error;
        EXPECT_FALSE(f.SaveToFile(t.path, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << error.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(t.node).constData(), &st), 0);
        // The node keeps its file type, so nothing was put in its place.
        EXPECT_EQ(st.st_mode & S_IFMT, t.kind) << "what was there was replaced";
    }
    // The link itself is left in place too.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST(ProjectFile, Rename)
{
    QTemporaryDir tmp;
    // Opening a missing file gives a new document; Save then creates a.kq3.
    auto f = NkqFile::Open(tmp.filePath(QStringLiteral("a.kq3")));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Save());
    ASSERT_TRUE(WriteAll(tmp.filePath(QStringLiteral("taken.kq3")), "other"));

    // An existing name, the current name, an empty name, a name with a directory part and ".." are
    // each refused, and the name stays.
    for (const char* refused : {"taken.kq3", "a.kq3", "", "sub/x.kq3", ".."}) {
        EXPECT_FALSE(f->Rename(QString::fromLatin1(refused))) << refused;
        EXPECT_EQ(f->fileName, QStringLiteral("a.kq3"));
    }
    // The file already called taken.kq3 is not overwritten, and a.kq3 still exists.
    EXPECT_EQ(ReadAll(tmp.filePath(QStringLiteral("taken.kq3"))), QByteArray("other"));
    EXPECT_TRUE(QFile::exists(tmp.filePath(QStringLiteral("a.kq3"))));

    // A change not yet saved. The reopened b.kq3 shows 64, so Rename writes the current document
    // rather than only moving the old file.
    f->width = 64;
    ASSERT_TRUE(f->Rename(QStringLiteral("b.kq3")));
    EXPECT_EQ(f->fileName, QStringLiteral("b.kq3"));
    EXPECT_EQ(f->path, tmp.filePath(QStringLiteral("b.kq3")));
    // The old file is gone after a successful rename.
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("a.kq3"))));
    auto reopened = NkqFile::Open(tmp.filePath(QStringLiteral("b.kq3")));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->width, 64u);
}

TEST(ProjectFile, RenameKeepsTheOldFileWhenTheNewOneCannotBeWritten)
{
    QTemporaryDir tmp;
    auto f = NkqFile::Open(tmp.filePath(QStringLiteral("a.kq3")));
    ASSERT_TRUE(f->Save());
    const QByteArray before = ReadAll(tmp.filePath(QStringLiteral("a.kq3")));
    // A directory stands where the new file would go... under a name that
    // does not exist yet: its parent is missing.
    f->dir = tmp.filePath(QStringLiteral("gone/"));
    // With the directory missing, the new file cannot be written; the name stays and a.kq3 keeps
    // its bytes.
    EXPECT_FALSE(f->Rename(QStringLiteral("b.kq3")));
    EXPECT_EQ(f->fileName, QStringLiteral("a.kq3"));
    EXPECT_EQ(ReadAll(tmp.filePath(QStringLiteral("a.kq3"))), before);
}

TEST(Base64, EncodesAndDecodesTheStandardAlphabet)
{
    const struct {
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {QByteArray("\xfb\xff\x00", 3), "+/8A"},
    };
    // Standard test strings, plus bytes whose text uses both '+' and '/'.
    for (const auto& c : cases) {
        NStream s(c.bytes);
        s.Seek(s.Size()); // the whole stream is encoded, wherever its position
        EXPECT_EQ(StreamToBase64(s), QString::fromLatin1(c.text));
        // Decoding replaces the stream's old content rather than adding to it.
        NStream back(QByteArray("old"));
        ASSERT_TRUE(Base64ToStream(back, QString::fromLatin1(c.text)));
        EXPECT_EQ(back.Bytes(), c.bytes);
    }
}

// The kept text of large data is looked up by the data's identity: it must
// follow every change of the bytes, and never outlive data it does not hold.
TEST(Base64, KeptTextIsAlwaysTheTextOfTheBytesGiven)
{
    // Encodes the bytes afresh, the reference the kept text must equal.
    const auto text = [](const QByteArray& bytes) {
        return Base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())))
            .toLatin1();
    };
    // Sizes from empty to just over 3 MiB, so both small and large data go through the kept text.
    for (const qsizetype size : {qsizetype(0), qsizetype(5), qsizetype(64 * 1024), qsizetype(3 * 1024 * 1024 + 1)}) {
        SCOPED_TRACE(size);
        QByteArray bytes(size, 'a');
        EXPECT_EQ(Base64Kept(bytes), text(bytes));
        EXPECT_EQ(Base64Kept(bytes), text(bytes)) << "written again";
        if (size == 0)
            continue;
        // Changed in place by its owner: the array detaches from the kept one.
        bytes[size / 2] = 'b';
        EXPECT_EQ(Base64Kept(bytes), text(bytes));
        // Data the array does not own, changed under it.
        std::vector<char> buffer(std::size_t(size), 'c');
        // An array over a buffer it does not own; changing the buffer changes the bytes without
        // the array knowing.
        const QByteArray raw = QByteArray::fromRawData(buffer.data(), size);
        EXPECT_EQ(Base64Kept(raw), text(raw));
        buffer[0] = 'd';
        // The kept text must follow the buffer's change.
        EXPECT_EQ(Base64Kept(raw), text(raw));
    }
}

TEST(Base64, RefusesBadTextAndKeepsTheStream)
{
    // Missing or misplaced padding, characters outside the alphabet, a space and a control
    // character.
    for (const char* bad : {"Zg", "Zg=", "Zm9", "Z===", "=Zm9", "Zg==Zg==", "Zm9v!A==", "Zm 9", "Zm9v\x01" "AAA", "Z=g="}) {
        NStream s(QByteArray("keep"));
        EXPECT_FALSE(Base64ToStream(s, QString::fromLatin1(bad))) << bad;
        // A failed decode leaves the stream's bytes as they were.
        EXPECT_EQ(s.Bytes(), QByteArray("keep"));
    }
    NStream s;
    // A CR LF between groups is skipped, unlike a space.
    EXPECT_TRUE(Base64ToStream(s, u"Zm9v\r\nYmFy"));
    EXPECT_EQ(s.Bytes(), QByteArray("foobar"));
}

} // namespace
