// What a paste into a text region may bring, through the real frame, the real
// clipboard and Ctrl+V: pasted HTML opens nothing outside itself, a paste
// beyond what the region holds or of a kind the editor cannot use is refused
// with a message, nesting beyond the reader's bounds is cut with a message,
// and a paste of many runs takes a moment, not seconds.
#include "tests/support/FramesFixture.h"
#include "tests/support/CpuTime.h"
#include "tests/support/TimeBudget.h"

#include "frames/richtext/RichClipboard.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "frames/richtext/RichPictures.h"
#include "frames/richtext/RichReports.h"
#include "frames/text/TNTextParams.h"

#include "document/NStream.h"
#include "display/richtext/Nesting.h"
#include "display/richtext/RichContent.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using framestest::FramesTest;

// Watches a FIFO for a reader: someone opening it for reading lets a
// non-blocking open for writing succeed. Gives up after a few seconds, which
// also frees a reader blocked in open().
class FifoWatch {
public:
    explicit FifoWatch(QByteArray path) : path_(std::move(path))
    {
        thread_ = std::thread([this] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (!stop_ && std::chrono::steady_clock::now() < end) {
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    opened_ = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // Let a reader that is still blocked go on.
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                opened_ = true;
                ::close(fd);
            }
        });
    }
    ~FifoWatch() { Stop(); }
    bool Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return opened_;
    }

private:
    QByteArray path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> opened_{false};
    std::thread thread_;
};

class RichPasteBounds : public FramesTest {
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        QGuiApplication::clipboard()->clear();
        region = NewRegion(NewScreen(), RegionText);
        QTest::keyClicks(Editor(), QStringLiteral("start "));
        messages.clear();
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        FramesTest::TearDown();
    }
    RichEdit* Editor() { return FrameOf<TNTextParams>(RegionText)->richPanel->rve; }
    // Pastes mime with Ctrl+V; the CPU time it kept the window's thread busy, in milliseconds.
    qint64 Paste(QMimeData* mime)
    {
        QGuiApplication::clipboard()->setMimeData(mime);
        testsupport::ThreadCpuTimer clock;
        QTest::keyClick(Editor(), Qt::Key_V, Qt::ControlModifier);
        const qint64 ms = clock.elapsed();
        Pump();
        return ms;
    }
    std::unique_ptr<QTextDocument> Stored()
    {
        auto doc = std::make_unique<QTextDocument>();
        EXPECT_TRUE(richtext::Read(region->document->content.Bytes(), *doc));
        return doc;
    }
    QString StoredText() { return Stored()->toPlainText(); }

    NRegion* region = nullptr;
};

bool AnyTextIn(const QTextDocument& doc, const QColor& colour)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().foreground().color() == colour)
                return true;
    return false;
}

}  // namespace

// Style sheets linked or imported by pasted HTML, and pictures it names by
// file, are never opened: a FIFO would block the window, /dev/zero would
// take all memory, and a readable style sheet would colour the text.
TEST_F(RichPasteBounds, PastedHtmlOpensNothingOutsideItself)
{
    const QColor green(0, 255, 0);
    const QString css = tmp.filePath(QStringLiteral("green.css"));
    {
        QFile f(css);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("b, p, span { color: #00ff00; font-size: 40pt }\n");
    }
    const QString fifo = tmp.filePath(QStringLiteral("pipe.css"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString picture = tmp.filePath(QStringLiteral("pic.png"));
    QImage(4, 4, QImage::Format_RGB32).save(picture);

    const auto link = [](const QString& path) {
        return QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head>"
                              "<body><p><b>pasted</b></p></body></html>")
            .arg(QUrl::fromLocalFile(path).toString());
    };
    const auto import = [](const QString& path) {
        return QStringLiteral("<html><head><style>@import url(\"%1\");</style></head>"
                              "<body><p><b>pasted</b></p></body></html>")
            .arg(QUrl::fromLocalFile(path).toString());
    };
    const struct Case {
        const char* name;
        QString html;
        bool watchFifo;
    } cases[] = {
        {"linked style sheet", link(css), false},
        {"imported style sheet", import(css), false},
        {"linked FIFO", link(fifo), true},
        {"imported FIFO", import(fifo), true},
        {"linked /dev/zero", link(QStringLiteral("/dev/zero")), false},
        {"imported /dev/zero", import(QStringLiteral("/dev/zero")), false},
        {"picture named by file",
         QStringLiteral("<p><b>pasted</b><img src=\"%1\"></p>").arg(QUrl::fromLocalFile(picture).toString()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Editor(), QStringLiteral("start "));
        std::optional<FifoWatch> watch;
        if (c.watchFifo)
            watch.emplace(QFile::encodeName(fifo));
        auto* mime = new QMimeData;
        mime->setHtml(c.html);
        const qint64 ms = Paste(mime);
        if (watch) {
            EXPECT_FALSE(watch->Stop()) << "the FIFO was opened";
        }
        EXPECT_LT(ms, testsupport::Budget(1000));
        const auto stored = Stored();
        EXPECT_EQ(stored->toPlainText(), QStringLiteral("start pasted"));
        EXPECT_FALSE(AnyTextIn(*stored, green)) << "the style sheet's colour came in";
        EXPECT_EQ(richtools::PicturesOf(*stored).size(), 0u);
    }
}

// A paste of a kind the editor cannot use says so, and changes nothing.
TEST_F(RichPasteBounds, PasteOfAKindThatCannotBeUsedSaysSo)
{
    const struct Case {
        const char* type;
        QByteArray data;
        const char* named; // as the message names the kind
    } cases[] = {
        {"application/x-qt-richtext", "<html><body><p>qt rich text</p></body></html>", "application/x-qt-richtext"},
        {"image/svg+xml", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>", "SVG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        messages.clear();
        auto* mime = new QMimeData;
        mime->setData(QLatin1String(c.type), c.data);
        Paste(mime);
        EXPECT_EQ(StoredText(), QStringLiteral("start "));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QLatin1String(c.named))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("cannot be used"))) << messages[0].toStdString();
    }
}

// A paste beyond what the region can hold is refused at once, the message
// saying how much was offered and how much fits; one that fits exactly goes in.
TEST_F(RichPasteBounds, PasteBeyondTheRegionsRoomIsRefusedWithTheFigures)
{
    const qsizetype room = richtools::kMaxContentCharacters - QStringLiteral("start ").size();
    const qsizetype large = 2'000'000;
    const QString bigText(large, QLatin1Char('x'));
    const struct Case {
        const char* name;
        std::function<QMimeData*()> mime;
        qsizetype offered;
    } cases[] = {
        {"plain text", [&] { auto* m = new QMimeData; m->setText(bigText); return m; }, large},
        {"HTML with its text",
         [&] {
             auto* m = new QMimeData;
             m->setHtml(QStringLiteral("<p>") + bigText + QStringLiteral("</p>"));
             m->setText(bigText);
             return m;
         },
         large},
        {"HTML that parses beyond the room",
         [&] {
             auto* m = new QMimeData;
             m->setHtml(QStringLiteral("<p><b>") + QString(room + 1, QLatin1Char('y')) + QStringLiteral("</b></p>"));
             return m;
         },
         room + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const qint64 ms = Paste(c.mime());
        EXPECT_LT(ms, testsupport::Budget(2000));
        EXPECT_EQ(StoredText(), QStringLiteral("start "));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QString::number(c.offered))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QString::number(room))) << messages[0].toStdString();
    }

    messages.clear();
    auto* fits = new QMimeData;
    fits->setText(QString(room, QLatin1Char('z')));
    Paste(fits);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(StoredText().size(), richtools::kMaxContentCharacters);
}

// HTML nested far deeper than a content may nest pastes what lies within the
// bounds, and the message says what was left out.
TEST_F(RichPasteBounds, DeeplyNestedHtmlPastesTheRestAndSaysWhatWasCut)
{
    QString html = QStringLiteral("<p>before</p>");
    for (int i = 0; i < 1000; ++i)
        html += QStringLiteral("<table><tr><td>level%1 ").arg(i);
    for (int i = 0; i < 1000; ++i)
        html += QStringLiteral("</td></tr></table>");
    html += QStringLiteral("<p>after</p>");
    auto* mime = new QMimeData;
    mime->setHtml(html);
    Paste(mime);
    const QString text = StoredText();
    EXPECT_TRUE(text.contains(QStringLiteral("before")));
    EXPECT_TRUE(text.contains(QStringLiteral("level0 ")));
    EXPECT_TRUE(text.contains(QStringLiteral("after")));
    EXPECT_FALSE(text.contains(QStringLiteral("level999")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("nested deeper than %1").arg(richtext::kMaxTableDepth)))
        << messages[0].toStdString();
}

// HTML of a few hundred kilobytes nested thousands deep pastes within a
// moment: formatting nested beyond the bound loses its tags and keeps its
// text, tables nested beyond theirs are left out, and the message says
// which. Typing goes on after the paste, and what was typed is stored.
TEST_F(RichPasteBounds, HtmlNestedThousandsDeepPastesWithinAMoment)
{
    const auto repeat = [](const QString& piece, int n) { return piece.repeated(n); };
    QString levels;
    for (int i = 0; i < 5000; ++i)
        levels += QStringLiteral("<table><tr><td>level%1 ").arg(i);
    const struct Case {
        const char* name;
        QString html;
        const char* kept;     // text the stored content holds
        const char* leftOut;  // text it does not hold; none when empty
        QString told;
    } cases[] = {
        {"bold nested 40,000 deep", repeat(QStringLiteral("<b>"), 40000) + QStringLiteral("deep") +
                                        repeat(QStringLiteral("</b>"), 40000),
         "deep", "", QStringLiteral("nested deeper than %1 levels").arg(richtext::kMaxMarkupDepth)},
        {"divs nested 20,000 deep, never closed", repeat(QStringLiteral("<div>"), 20000) + QStringLiteral("deep"),
         "deep", "", QStringLiteral("nested deeper than %1 levels").arg(richtext::kMaxMarkupDepth)},
        {"tables nested 5,000 deep", levels + repeat(QStringLiteral("</td></tr></table>"), 5000), "level7",
         "level8 ", QStringLiteral("nested deeper than %1 levels").arg(richtext::kMaxTableDepth)},
        // Not nested, but costing the square of their number in one paragraph.
        {"12,000 pictures in one paragraph", QStringLiteral("<p>pictures") + repeat(QStringLiteral("<img>"), 12000),
         "pictures", "",
         QStringLiteral("%1 pictures were left out: a paste brings at most %2")
             .arg(12000 - richtext::kMaxPastedPictures)
             .arg(richtext::kMaxPastedPictures)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Editor(), QStringLiteral("start "));
        messages.clear();
        auto* mime = new QMimeData;
        mime->setHtml(c.html);
        const qint64 ms = Paste(mime);
        EXPECT_LT(ms, testsupport::Budget(3000));
        QString text = StoredText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("start "))) << text.left(40).toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.kept)));
        if (*c.leftOut) {
            EXPECT_FALSE(text.contains(QLatin1String(c.leftOut)));
        }
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(c.told)) << messages[0].toStdString();
        QTest::keyClicks(Editor(), QStringLiteral("typed"));
        Pump();
        EXPECT_TRUE(StoredText().contains(QStringLiteral("typed")));
    }
}

// A pasted line-height style of ten million comes in within what the line
// spacing box offers (percent) or the pixel bound, as a stored paragraph is
// read: the LEDs never draw a line that tall. Typing goes on after it.
TEST_F(RichPasteBounds, PastedLineHeightsAreBoundedAsStoredOnesAre)
{
    const struct Case {
        const char* style;
        double stored;
    } cases[] = {
        {"line-height:10000000%", richtext::kMaxLineSpacing},
        {"line-height:10000000px", richtext::kMaxLinePixels},
        {"line-height:200%", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Editor(), QStringLiteral("start "));
        auto* mime = new QMimeData;
        // The first paragraph of a paste joins the one at the caret, with its format.
        mime->setHtml(
            QStringLiteral("<p>first</p><p style=\"%1\">tall</p><p>next</p>").arg(QLatin1String(c.style)));
        Paste(mime);
        QTest::keyClicks(Editor(), QStringLiteral(" typed"));
        Pump();
        const auto stored = Stored();
        EXPECT_TRUE(stored->toPlainText().contains(QStringLiteral("next typed")));
        double tallest = 0;
        for (QTextBlock b = stored->begin(); b.isValid(); b = b.next())
            tallest = std::max(tallest, b.blockFormat().lineHeight());
        EXPECT_EQ(tallest, c.stored);
    }
}

// Pasted into a cell as deep as tables may nest, a table is left out as it
// would be when the content is next read, and the message says so; text
// around it comes in. The same for our own format, as a copy in the editor
// gives it, and for HTML.
TEST_F(RichPasteBounds, ATablePastedIntoTheDeepestCellIsLeftOutAndTold)
{
    QTextCursor at = Editor()->textCursor();
    for (int d = 0; d < richtext::kMaxTableDepth; ++d)
        at = at.insertTable(1, 1)->cellAt(0, 0).firstCursorPosition();
    Pump();
    const auto ours = [] {
        QTextDocument piece;
        QTextCursor c(&piece);
        c.insertText(QStringLiteral("text "));
        c.insertTable(1, 1)->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("in the table"));
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(richtools::kRichMimeType), richtext::Write(piece));
        return mime;
    };
    const auto html = [] {
        auto* mime = new QMimeData;
        mime->setHtml(QStringLiteral("<p>text </p><table><tr><td>in the table</td></tr></table>"));
        return mime;
    };
    for (const auto& [name, mime] : {std::pair<const char*, std::function<QMimeData*()>>{"our format", ours},
                                     std::pair<const char*, std::function<QMimeData*()>>{"HTML", html}}) {
        SCOPED_TRACE(name);
        Editor()->setTextCursor(at);
        messages.clear();
        Paste(mime());
        const QString text = StoredText();
        EXPECT_TRUE(text.contains(QStringLiteral("text "))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("in the table"))) << text.toStdString();
        EXPECT_FALSE(Editor()->toPlainText().contains(QStringLiteral("in the table")));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], QStringLiteral("A table nested deeper than %1 levels was left out.")
                                   .arg(richtext::kMaxTableDepth));
        at = Editor()->textCursor();
    }
    // Two tables: counted.
    Editor()->setTextCursor(at);
    messages.clear();
    auto* two = new QMimeData;
    two->setHtml(QStringLiteral("<p>text </p><table><tr><td>one</td></tr></table><table><tr><td>two</td></tr></table>"));
    Paste(two);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("2 tables nested deeper than %1 levels were left out.")
                               .arg(richtext::kMaxTableDepth));
}

// HTML as a copy from a web page gives it: 5,000 bold/italic pairs in one
// paragraph. Pasting it, and closing the editor afterwards, take a moment.
TEST_F(RichPasteBounds, PasteOfManyRunsTakesAMoment)
{
    QString html = QStringLiteral("<html><body><p>");
    for (int i = 0; i < 5000; ++i)
        html += QStringLiteral("<b>bold %1</b> <i>italic</i> ").arg(i);
    html += QStringLiteral("</p></body></html>");
    auto* mime = new QMimeData;
    mime->setHtml(html);
    const qint64 ms = Paste(mime);
    EXPECT_LT(ms, testsupport::Budget(2500));
    EXPECT_TRUE(StoredText().contains(QStringLiteral("bold 4999 italic")));
    testsupport::ThreadCpuTimer clock;
    control.reset();
    set.reset();
    EXPECT_LT(clock.elapsed(), testsupport::Budget(1000));
}

// A region whose content asks for 200 tables of 10,000 x 10 cells (a file of
// a few kilobytes) shows at once with the rest of its content, and the
// message names what was left out.
TEST_F(RichPasteBounds, ARegionBeyondTheCellBudgetShowsTheRestAndSaysSo)
{
    QByteArray bytes = "<tavrel-rich version=\"1\"><p><r>kept text</r></p>";
    for (int i = 0; i < 200; ++i)
        bytes += "<table rows=\"10000\" cols=\"10\"/>";
    bytes += "</tavrel-rich>";
    region->document->content.Assign(bytes);
    NewRegion(control->GetCurrentFile(), RegionText);
    messages.clear();
    QElapsedTimer clock;
    clock.start();
    control->SelectRegion(0, 0, 0);
    Pump();
    EXPECT_LT(clock.elapsed(), testsupport::Budget(2000));
    // Each table not shown stands as one marker on a line of its own, and
    // the region's content stays as stored.
    const QString marker = QLatin1Char('\n') + QChar(QChar::ObjectReplacementCharacter);
    EXPECT_EQ(Editor()->toPlainText(), QStringLiteral("kept text") + marker.repeated(200));
    EXPECT_EQ(region->document->content.Bytes(), bytes);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("10000 x 10"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QString::number(richtext::kMaxCells))) << messages[0].toStdString();
}
