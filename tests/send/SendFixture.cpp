/*
 * Sets up the send tests' process-wide state and supplies the helpers declared in the header. Once
 * before any test runs, lanpost's reply texts are pointed at the English language, and a listener
 * is added that empties the shared pending-image list before each test. CompiledScreen builds a
 * 64×16 document with one text region and points its compile services at its own renderer and
 * patterns, so Compiler and Image compile the screen as the document stands at the time of the
 * call. StartedEngine and ReceivedImage work with the Ethernet simulator: the first starts an
 * engine on the simulator's loopback config, the second rebuilds the bytes one controller
 * received.
 */
#include "tests/send/SendFixture.h"

#include "tests/support/EventLoopWait.h"
#include "document/NStream.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "display/pipeline/ScreenCompiler.h"
#include "display/richtext/RichContent.h"
#include "tests/support/SourceTree.h"
#include "tests/support/TestMain.h"

#include "comm/TranslateLanReply.h"
#include "comm/send/PendingImages.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace std::chrono_literals;

namespace {

// Requests posted to recorders are never answered, so their image files stay
// in the shared list of pending images; each test starts without them, as a
// program starts without earlier transfers.
class ForgetPendingImages : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { sending::PendingImages::Shared().RemoveAll(); }
};

// As a BeforeTests step this runs once, before the first test; after Append, gtest's listener list
// owns the listener object.
const testsupport::TestProgramStep kSendProgram{testsupport::TestProgramStep::BeforeTests, [] {
    // lanpost's replies read in the program's language, as the main window
    // sets it up.
    SetLanReplyTexts([](const QString& key) { return sendtest::English().GetParam(key); });
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetPendingImages);
}};

}  // namespace

namespace sendtest {

// Delegates to the shared support helper; the header's default of 20000 ms is the cap when the
// caller gives none.
bool RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    return testsupport::RunUntil(done, timeoutMs);
}

NLanguage& English()
{
    // A function-local static, so the language folder is read on the first call only and every
    // test shares the same object afterwards.
    static NLanguage language(NLanguage::English, testsupport::LanguageDir());
    return language;
}

std::unique_ptr<NSetting> SettingsIn(const QTemporaryDir& dir)
{
    // The English locale is passed with the temporary paths, so the settings never depend on the
    // machine's locale.
    return std::make_unique<NSetting>(AppPaths::ForProgramDir(dir.path()), QLocale(QLocale::English));
}

CompiledScreen::CompiledScreen(std::uint32_t model, std::int32_t ethernetMode, const QString& hostAddr,
                               const QString& fileName)
{
    // The document is 64×16 and the single text region below is given the same size, so the text
    // fills the whole screen.
    doc.type = model;
    doc.width = 64;
    doc.height = 16;
    doc.fileName = fileName;
    doc.ethernet.mode = ethernetMode;
    doc.ethernet.hostAddr = hostAddr;
    NkqProgram& program = *doc.AddProgram();
    program.regions.push_back(std::make_unique<NkqRegion>(&program, RegionText));
    NkqRegion& text = *program.regions.back();
    text.RegionW = 64;
    text.RegionH = 16;
    // A short red 12-point text gives the pipeline something to draw into the compiled image.
    text.content.Assign(richtext::FromPlainText(QStringLiteral("Sale today"), QStringLiteral("Arial"), 12, 0xFF0000));
    // services holds pointers to this object's own members, so a copy of a CompiledScreen would
    // still point at the original's renderer and patterns.
    services.renderer = &renderer;
    services.patterns = &patterns;
    services.language = &English();
}

std::shared_ptr<IScreenCompiler> CompiledScreen::Compiler() const
{
    // A fresh compiler is made on each call from the document as it is then, so edits made to doc
    // afterwards show up in the next call.
    return pipeline::MakeSnapshotCompiler(doc, services);
}

QByteArray CompiledScreen::Image()
{
    NStream stream;
    QString error;
    // A failed compile is recorded with the compiler's error text, and the function still returns
    // whatever bytes the stream holds.
    EXPECT_TRUE(Compiler()->CompileImage(stream, error, {})) << error.toStdString();
    return stream.Bytes();
}

lanpost::Engine& StartedEngine(std::unique_ptr<lanpost::Engine>& holder, const sim::EthernetSim& net)
{
    // Any engine the holder already had is replaced, and the returned reference is valid only
    // while the holder keeps this engine.
    holder = std::make_unique<lanpost::Engine>(LoopbackConfig(net));
    // A failed start is recorded as a test failure, but the engine is returned anyway, so the test
    // carries on and reports further failures.
    EXPECT_TRUE(holder->Startup(0));
    return *holder;
}

QByteArray ReceivedImage(const sim::EthernetSim& net, int index)
{
    QByteArray image;
    // Only frames whose command is 9 or 10 contribute; their data is appended in the order
    // ReceivedBy lists them, and all other frames are skipped.
    for (const sim::Received& r : net.ReceivedBy(index))
        if (r.frame.command == 9 || r.frame.command == 10)
            image.append(reinterpret_cast<const char*>(r.frame.data.data()), qsizetype(r.frame.data.size()));
    return image;
}

std::vector<Line> ParseLines(const QStringList& html)
{
    // Built once; it takes exactly six uppercase hex digits and the text between the tags, e.g.
    // <font color = "#FF0000">second</font><br> gives FF0000 and second.
    static const QRegularExpression re(QStringLiteral(R"re(^<font color = "#([0-9A-F]{6})">(.*)</font><br>$)re"));
    std::vector<Line> lines;
    for (const QString& h : html) {
        const auto m = re.match(h);
        // A line that does not match becomes colour "?" with the raw HTML as its text, so a
        // comparison against the expected lines fails and shows the whole line.
        lines.push_back(m.hasMatch() ? Line{m.captured(1), m.captured(2)} : Line{QStringLiteral("?"), h});
    }
    return lines;
}

void PrintTo(const Line& line, std::ostream* os)
{
    *os << '#' << line.colour.toStdString() << " \"" << line.text.toStdString() << '"';
}

} // namespace sendtest
