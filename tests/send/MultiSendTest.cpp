// The multi-screen send: choosing screens, one job per screen through the
// build thread and lanpost to each controller's host address, job rows and
// their clearing.
#include "tests/send/SendFixture.h"

#include "tests/support/DateTimeFieldInput.h"
#include "tests/support/GlyphOrder.h"

#include "document/NStream.h"
#include "display/pipeline/NCreateDataThread.h"
#include "comm/send/MultiSendSession.h"
#include "comm/widgets/send/TMultipeSendForm.h"
#include "comm/widgets/send/TMultipeSendFrame.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <cerrno>

using namespace sendtest;
using sending::MultiSendRow;
using sending::MultiSendScreen;
using sending::MultiSendSession;

namespace {

// A screen that is never built here; it only tells the requests apart.
class NoBuild : public IScreenCompiler {
public:
    // Never called in these tests, because their build functions accept jobs without building.
    bool CompileImage(NStream&, QString&, std::stop_token) override { return false; }
};

// Fills r and returns a message for window 77 that carries a pointer to r in WPARAM and the tag in
// LPARAM; r must stay alive until LanMessage has handled the message, which lets one storage
// object be reused call after call.
platform::Message Reply(std::uint32_t tag, std::uint32_t command, std::uint16_t status, std::uint16_t word2,
                        KQP_Reply& r)
{
    r = KQP_Reply{0, command, status, word2, nullptr, 0, 0};
    return {77, WM_KQP_REPLY, reinterpret_cast<platform::WPARAM>(&r), platform::LPARAM(tag)};
}

} // namespace

TEST(MultiSendRows, FileNameAndAddressAsShown)
{
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {
        {"abcdefghijklmnop", "abcdefghijklmnop"},            // 16 bytes: whole
        {"abcdefghijklmnopqrst", "abcdefghijklmn..."},       // 20 bytes: 14 and "..."
        {"展示屏一号店铺二.kq3", "展示屏一..."},             // 3-byte characters: cut between them
    };
    for (const Case& c : cases) {
        // Row for job 0; only the name handling is examined here.
        MultiSendRow row(0);
        const QString name = QString::fromUtf8(c.name);
        row.SetFileName(name);
        EXPECT_EQ(row.shownName, QString::fromUtf8(c.shown)) << c.name;
        // The full name stays available as the hint, and fileName holds the local 8-bit encoding
        // of the name.
        EXPECT_EQ(row.hint, name);
        EXPECT_EQ(row.fileName, QFile::encodeName(name));
    }
    MultiSendRow row(0);
    // The broadcast address is shown as the "Simplify" text rather than as numbers; any other
    // address is shown as given.
    row.SetAddress(QStringLiteral("255.255.255.255"), &English());
    EXPECT_EQ(row.address, English().GetParam(QStringLiteral("Simplify")));
    row.SetAddress(QStringLiteral("127.0.0.7"), &English());
    EXPECT_EQ(row.address, QStringLiteral("127.0.0.7"));
}

TEST(MultiSendSession, OnlyFixedAddressEthernetScreensCanBeChosen)
{
    std::vector<std::pair<std::int32_t, IScreenCompiler*>> builds;
    // Nothing is built here, so nothing may reach a poster; this one stands
    // in for lanpost so that no packet could leave even if it did.
    MultiSendSession session(
        &English(), QStringLiteral("/nonexistent/"),
        [&](std::shared_ptr<IScreenCompiler> c, std::int32_t job) {
            // Records each job index with the screen it was asked to build, to check order and
            // numbering.
            builds.emplace_back(job, c.get());
            return true;
        },
        [](const KQP_Packet&) { ADD_FAILURE() << "a packet was posted"; });
    const auto sa = std::make_shared<NoBuild>();
    const auto sd = std::make_shared<NoBuild>();
    IScreenCompiler* a = sa.get();
    IScreenCompiler* d = sd.get();
    session.Fill({
        {{4, 1, QStringLiteral("127.0.0.1"), QStringLiteral("a.kq3")}, sa},
        {{4, 0, QStringLiteral("127.0.0.2"), QStringLiteral("b.kq3")}, nullptr},   // broadcast mode
        {{3, 1, QStringLiteral("127.0.0.3"), QStringLiteral("c.kq3")}, nullptr},   // no Ethernet
        {{6, 1, QStringLiteral("127.0.0.4"), QStringLiteral("d.kq3")}, sd},
    });
    auto checked = [&] {
        std::vector<bool> v;
        for (const auto& item : session.Items())
            v.push_back(item.checked);
        return v;
    };
    std::vector<bool> enabled;
    for (const auto& item : session.Items())
        enabled.push_back(item.enabled);
    // Only mode 1 on models 4 and 6 can be chosen; broadcast mode and model 3 leave the row
    // disabled.
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, true}));

    EXPECT_EQ(session.Send(), 0) << "nothing checked, nothing sent";
    // Ticking a disabled screen is ignored.
    session.SetChecked(1, true);
    EXPECT_EQ(checked(), (std::vector<bool>{false, false, false, false}));
    session.SetChecked(0, true);
    // Inverse flips only enabled screens: {true, false, false, false} becomes {false, false,
    // false, true}.
    session.Inverse();
    EXPECT_EQ(checked(), (std::vector<bool>{false, false, false, true}));
    session.CheckAll();
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false, true}));

    // Send keeps the ticks, so a second Send posts the same two screens again with jobs 2 and 3.
    EXPECT_EQ(session.Send(), 2);
    EXPECT_EQ(session.Send(), 2);
    const std::vector<std::pair<std::int32_t, IScreenCompiler*>> expected{{0, a}, {1, d}, {2, a}, {3, d}};
    EXPECT_EQ(builds, expected) << "posted in list order with consecutive job indexes";
    std::vector<std::int32_t> rows;
    for (const auto& row : session.Rows())
        rows.push_back(row.jobIndex);
    EXPECT_EQ(rows, (std::vector<std::int32_t>{3, 2, 1, 0})) << "newest first";
    for (const auto& row : session.Rows()) {
        // Each new row starts with the GeneratingData text and unfinished, since no image has been
        // built yet.
        EXPECT_EQ(row.feedback, English().GetParam(QStringLiteral("GeneratingData")));
        EXPECT_FALSE(row.finished);
    }
}

TEST(MultiSendSession, RowsFollowTheirOwnAnswersAndClearKeepsRunningJobs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<KQP_Packet> posted;
    MultiSendSession session(
        &English(), dir.path() + QStringLiteral("/temp/"), [](std::shared_ptr<IScreenCompiler>, std::int32_t) { return true; },
        [&](const KQP_Packet& p) { posted.push_back(p); });
    // Window 77 names the scratch files 77_<job>.hs and matches the window in the Reply messages.
    session.SetWindow(77);
    session.Fill({{{4, 1, QStringLiteral("127.0.0.5"), QStringLiteral("a.kq3")}, nullptr},
                  {{4, 1, QStringLiteral("127.0.0.6"), QStringLiteral("b.kq3")}, nullptr},
                  {{4, 1, QStringLiteral("127.0.0.7"), QStringLiteral("c.kq3")}, nullptr},
                  {{4, 1, QStringLiteral("bad host"), QStringLiteral("d.kq3")}, nullptr}});
    session.CheckAll();
    ASSERT_EQ(session.Send(), 4);

    const NStream image(QByteArray(600, '\x33'));
    // Job 0 and job 1 are posted, job 2 fails to build, job 3 is refused for its host, and the
    // repeated answer for job 0 adds nothing, which leaves two packets.
    session.DataCreated(image, 0);
    session.DataCreated(image, 1);
    session.DataFailed(QStringLiteral("c : overlap"), 2);
    session.DataCreated(image, 3);
    session.DataCreated(image, 0);   // an answer already handled posts nothing more
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].address, ::inet_addr("127.0.0.5"));
    EXPECT_EQ(posted[0].transport, std::uint32_t(KQP_TRANSPORT_TCP));
    EXPECT_EQ(sending::PendingImages::JobOf(posted[0].tag), 0);
    EXPECT_EQ(posted[1].address, ::inet_addr("127.0.0.6"));
    EXPECT_EQ(sending::PendingImages::JobOf(posted[1].tag), 1);
    // The poster here only records, so both scratch files are still on disk.
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/temp/77_0.hs")));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/temp/77_1.hs")));

    KQP_Reply storage{};
    session.LanMessage(Reply(0, 15, 0, 2, storage));   // job 0 complete: orange
    session.LanMessage(Reply(1, 8, 0, 5, storage));    // job 1 announced: maximum 5
    session.LanMessage(Reply(1, 10, 0, 3, storage));   // and at block 3
    // A connection error for job 1 turns its row red but does not finish it; the progress from the
    // two replies above stays.
    session.LanMessage({77, WM_KQP_ERROR, ECONNREFUSED, 1});   // lanpost reconnects and goes on
    session.LanMessage(Reply(9, 15, 0, 2, storage));   // no such job: shown nowhere

    // Finds a row by job index rather than by position; throwing makes a missing row fail the
    // test.
    auto row = [&](std::int32_t job) -> const MultiSendRow& {
        for (const auto& r : session.Rows())
            if (r.jobIndex == job)
                return r;
        throw std::runtime_error("no row");
    };
    EXPECT_EQ(row(0).feedbackColor, clReportOrange);
    EXPECT_TRUE(row(0).finished);
    EXPECT_EQ(row(1).feedbackColor, clReportRed);
    EXPECT_EQ(row(1).progress.maximum, 5);
    EXPECT_EQ(row(1).progress.position, 3);
    EXPECT_FALSE(row(1).finished);
    EXPECT_EQ(row(2).feedback, QStringLiteral("c : overlap"));
    EXPECT_EQ(row(2).feedbackColor, clReportRed);
    EXPECT_EQ(row(3).feedbackColor, clReportRed) << "a host that is no address is refused";
    EXPECT_EQ(row(3).feedback, English().GetParam(QStringLiteral("Error")) + QStringLiteral(":bad host"));

    // Clear drops the finished rows (jobs 0, 2 and 3) and keeps job 1, which is still running.
    session.Clear();
    ASSERT_EQ(session.Rows().size(), 1u);
    EXPECT_EQ(session.Rows().front().jobIndex, 1);
    session.LanMessage({77, WM_KQP_ERROR, 111, 0});   // the cleared job's late error goes nowhere
    EXPECT_EQ(session.Rows().size(), 1u);
    // A reply with KQP_STATUS_NO_ANSWER finishes job 1 and resets its bar to 0.
    session.LanMessage(Reply(1, 8, KQP_STATUS_NO_ANSWER, 0, storage));   // lanpost gives up: the job ends
    EXPECT_TRUE(row(1).finished);
    EXPECT_EQ(row(1).progress.position, 0) << "a failed transfer shows no full or partial bar";
    // Job 1 is finished now, so a second Clear empties the list.
    session.Clear();
    EXPECT_TRUE(session.Rows().empty());
}

TEST(MultiSendSession, CaptionsAreReappliedOnlyAfterALanguageChange)
{
    // No scratch directory and no functions: only the language bookkeeping is used.
    MultiSendSession session(&English(), {}, {});
    // Returns true only when the language differs from the one last applied; the first call always
    // applies.
    EXPECT_TRUE(session.ApplyLanguage(2));
    EXPECT_FALSE(session.ApplyLanguage(2));
    EXPECT_TRUE(session.ApplyLanguage(4));
}

TEST(MultiSendForm, ThreeScreensReachThreeSimulatedControllers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto settings = SettingsIn(dir);
    // Three simulated controllers, each reached by its own host address through the started
    // engine.
    sim::EthernetSim net(3);
    std::unique_ptr<lanpost::Engine> engine;
    lanpost::Engine& lan = StartedEngine(engine, net);
    std::vector<std::unique_ptr<CompiledScreen>> screens;
    for (int i = 0; i < 3; ++i)
        screens.push_back(std::make_unique<CompiledScreen>(kEthernetModel, 1,
                                                           QString::fromStdString(net.AddressText(i)),
                                                           QStringLiteral("screen-%1.kq3").arg(i)));
    // The broadcast screen is listed but disabled, so CheckAll leaves it out and only three rows
    // appear.
    screens.push_back(std::make_unique<CompiledScreen>(kEthernetModel, 0));   // broadcast: not offered
    NCreateDataThread thread;
    // The form calls this to list the screens; each one carries its send target and its compiler.
    auto source = [&] {
        std::vector<MultiSendScreen> out;
        for (auto& s : screens)
            out.push_back({sending::SendTarget::Of(s->doc), s->Compiler()});
        return out;
    };

    TMultipeSendForm form(*settings, English(), thread, source, nullptr,
                          [&lan](const KQP_Packet& p) { lan.PostPacket(&p); });
    form.show();
    EXPECT_EQ(form.windowTitle(), English().GetParam(QStringLiteral("MultipeSend")));
    // The label keeps this fixed text whatever the language, as the next test also checks after
    // switching to Japanese.
    EXPECT_EQ(form.Label1->text(), QStringLiteral("集群发送 只适用于以太网(固定IP地址)模式"));
    ASSERT_EQ(form.FileCheckList->count(), 4);
    EXPECT_FALSE(form.FileCheckList->item(3)->flags() & Qt::ItemIsEnabled);
    form.CheckAllBtnClick();
    EXPECT_EQ(form.FileCheckList->item(3)->checkState(), Qt::Unchecked);
    form.SendBtnClick();

    auto& session = form.Session();
    auto allFinished = [&] {
        for (const auto& row : session.Rows())
            if (!row.finished)
                return false;
        // Requires exactly three rows as well, so an empty list does not count as finished.
        return session.Rows().size() == 3;
    };
    ASSERT_TRUE(RunUntil(allFinished, 60000));
    for (const auto& row : session.Rows()) {
        EXPECT_EQ(row.feedback, English().GetParam(QStringLiteral("FileSendComplete"))) << row.jobIndex;
        EXPECT_EQ(row.progress.position, row.progress.maximum);
        EXPECT_GT(row.progress.maximum, 0);
        // Jobs are posted in list order from 0, so job i went to screen i and shows controller i's
        // address.
        EXPECT_EQ(row.address, QString::fromStdString(net.AddressText(row.jobIndex)));
    }
    for (int i = 0; i < 3; ++i) {
        const QByteArray image = ReceivedImage(net, i);
        EXPECT_GE(image.size(), 200) << "controller " << i;
        // lanpost read the image file when the transfer started; it went when the transfer ended.
        const QString temp = settings->tempDir + QString::number(form.Handle()) + QStringLiteral("_") +
                             QString::number(i) + QStringLiteral(".hs");
        EXPECT_FALSE(QFile::exists(temp)) << temp.toStdString();
        for (const sim::Received& r : net.ReceivedBy(i))
            EXPECT_TRUE(r.tcp);
    }

    // The rows as shown, newest on top.
    const auto frames = form.Frames();
    ASSERT_EQ(frames.size(), 3u);
    // Newest on top: the first frame is job 2, the last screen sent.
    EXPECT_EQ(frames[0]->JobIndex(), 2);
    EXPECT_TRUE(frames[0]->lbFileName->text().contains(QStringLiteral("screen-2.kq3")));
    EXPECT_EQ(frames[0]->progress->value(), frames[0]->progress->maximum());

    form.ClearBtnClick();
    EXPECT_TRUE(session.Rows().empty());
    EXPECT_TRUE(form.Frames().empty());

    // Job indexes go on across sends.
    form.CheckAllBtnClick();
    form.InverseBtnClick();
    form.FileCheckList->item(0)->setCheckState(Qt::Checked);
    form.SendBtnClick();
    ASSERT_EQ(session.Rows().size(), 1u);
    // Numbering goes on from the three earlier jobs, so this job is 3.
    EXPECT_EQ(session.Rows().front().jobIndex, 3);
    ASSERT_TRUE(RunUntil([&] { return session.Rows().front().finished; }, 60000));
    // Compares against controller 1's single image, so this relies on both screens building images
    // of the same size.
    EXPECT_EQ(ReceivedImage(net, 0).size(), 2 * ReceivedImage(net, 1).size()) << "controller 0 got it twice";
}

TEST(MultiSendForm, CaptionsFollowTheLanguageAndDisabledScreensStayUnchecked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto settings = SettingsIn(dir);
    settings->language = NLanguage::English;
    // A separate language object that ReplaceLanguage can switch, while English() stays as it is
    // for the comparison below.
    NLanguage language(NLanguage::English, English().LanguageDir());
    NCreateDataThread thread;
    CompiledScreen fixed(kEthernetModel, 1, QStringLiteral("127.0.0.1"), QStringLiteral("fixed.kq3"));
    CompiledScreen serial(kSerialModel, 1, QStringLiteral("127.0.0.1"), QStringLiteral("serial.kq3"));
    auto source = [&] {
        return std::vector<MultiSendScreen>{{sending::SendTarget::Of(fixed.doc), fixed.Compiler()},
                                            {sending::SendTarget::Of(serial.doc), serial.Compiler()}};
    };
    TMultipeSendForm form(*settings, language, thread, source, nullptr,
                          [](const KQP_Packet&) { ADD_FAILURE() << "nothing is sent here"; });
    auto captions = [&] {
        return QStringList{form.windowTitle(), form.CheckAllBtn->text(), form.InverseBtn->text(),
                           form.SendBtn->text(), form.Label1->text()};
    };
    // Reads the language each time it runs, so after the switch it gives the Japanese captions.
    auto expected = [&] {
        return QStringList{language.GetParam(QStringLiteral("MultipeSend")),
                           language.GetParam(QStringLiteral("CheckAll")), language.GetParam(QStringLiteral("Inverse")),
                           language.GetParam(QStringLiteral("send")),
                           QStringLiteral("集群发送 只适用于以太网(固定IP地址)模式")};
    };
    form.show();
    EXPECT_EQ(captions(), expected());
    // The form is hidden and shown again so that it picks up the new language when it shows.
    form.hide();

    ASSERT_TRUE(language.ReplaceLanguage(NLanguage::Japanese));
    settings->language = NLanguage::Japanese;
    form.show();
    EXPECT_EQ(captions(), expected());
    // Makes sure the Japanese caption differs from the English one, so the match above means
    // something.
    EXPECT_NE(captions().front(), English().GetParam(QStringLiteral("MultipeSend")));

    // The serial-only screen cannot be ticked, neither by hand nor by the buttons.
    form.FileCheckList->item(1)->setCheckState(Qt::Checked);
    // A tick set on the disabled item is taken back.
    EXPECT_EQ(form.FileCheckList->item(1)->checkState(), Qt::Unchecked);
    form.CheckAllBtnClick();
    form.InverseBtnClick();
    // Two Inverses return to the state CheckAll left: the fixed-address screen ticked, the serial
    // one not.
    form.InverseBtnClick();
    EXPECT_EQ(form.FileCheckList->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form.FileCheckList->item(1)->checkState(), Qt::Unchecked);
    form.hide();
}

// Send to several screens, and again while the first send to a slow
// controller runs: the second row says it waits for that earlier transfer
// and follows its progress, as the send window does, instead of "Waiting to
// send..." with no reason; then it goes on to its own end.
TEST(MultiSendForm, ARowWaitingForAnEarlierTransferSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto settings = SettingsIn(dir);
    sim::EthernetSim net(1);
    // Adds 200 ms to the first output of each default reply, so the first transfer is still
    // running when the second send starts.
    net.SetResponder(0, [](const sim::Received& request, int index, sim::EthernetSim& s) {
        std::vector<sim::Output> out = s.DefaultReply(request, index);
        if (!out.empty())
            out.front().delay += std::chrono::milliseconds(200);  // a slow controller
        return out;
    });
    std::unique_ptr<lanpost::Engine> engine;
    lanpost::Engine& lan = StartedEngine(engine, net);
    CompiledScreen screen(kEthernetModel, 1, QString::fromStdString(net.AddressText(0)), QStringLiteral("a.kq3"));
    NCreateDataThread thread;
    auto source = [&] { return std::vector<MultiSendScreen>{{sending::SendTarget::Of(screen.doc), screen.Compiler()}}; };
    TMultipeSendForm form(*settings, English(), thread, source, nullptr,
                          [&lan](const KQP_Packet& p) { lan.PostPacket(&p); });
    form.show();
    form.CheckAllBtnClick();
    form.SendBtnClick();
    const auto& rows = form.Session().Rows();
    const QString prepared = English().GetParam(QStringLiteral("InitializeSuccess"));
    // The second send waits until the first row shows the InitializeSuccess text, so it starts
    // while the first transfer is under way.
    ASSERT_TRUE(RunUntil([&] { return rows.front().feedback == prepared; }));
    form.SendBtnClick();
    // Rows are newest first, so the front row belongs to the second send.
    ASSERT_EQ(rows.size(), 2u);
    const MultiSendRow& second = rows.front();
    const QString earlier = English().GetParam(QStringLiteral("WaitingForEarlierTransfer"));
    // Waits until the second row has moved past its opening GeneratingData text.
    ASSERT_TRUE(RunUntil([&] { return !second.feedback.isEmpty() && second.feedback != English().GetParam(QStringLiteral("GeneratingData")); }));
    EXPECT_TRUE(second.feedback.startsWith(earlier)) << second.feedback.toStdString();
    EXPECT_TRUE(form.Frames().front()->lbFeedback->text().contains(earlier)) << "the row as shown";
    const QString complete = English().GetParam(QStringLiteral("FileSendComplete"));
    // The earlier row, now at the back, must complete first; then the second row goes on to its
    // own end.
    ASSERT_TRUE(RunUntil([&] { return rows.back().feedback == complete; }, 30000));
    ASSERT_TRUE(RunUntil([&] { return second.feedback == complete; }, 30000)) << second.feedback.toStdString();
    EXPECT_EQ(second.progress.position, second.progress.maximum);
}

// In Persian, a screen named "صفحه-1.kq3" reads as written in the list of
// screens and in its send row, not "kq3.1-صفحه".
TEST(MultiSendForm, PersianScreenNameReadsAsWritten)
{
    // Puts the interface into right-to-left for as long as this object lives.
    const testsupport::RightToLeftInterface rtl;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto settings = SettingsIn(dir);
    settings->language = NLanguage::Persian;
    NLanguage language(NLanguage::Persian, English().LanguageDir());
    const QString name = QString::fromUtf8("صفحه-1.kq3");
    CompiledScreen screen(kEthernetModel, 1, QStringLiteral("127.0.0.1"), name);
    NCreateDataThread thread;
    auto source = [&] { return std::vector<MultiSendScreen>{{sending::SendTarget::Of(screen.doc), screen.Compiler()}}; };
    // The poster stands in for lanpost: nothing leaves the test.
    TMultipeSendForm form(*settings, language, thread, source, nullptr, [](const KQP_Packet&) {});
    form.show();
    ASSERT_TRUE(form.isRightToLeft());
    ASSERT_EQ(form.FileCheckList->count(), 1);
    QListWidgetItem* item = form.FileCheckList->item(0);
    ASSERT_EQ(item->text(), name);
    // Uses the column's own delegate if one is set, otherwise the list's delegate; it must be a
    // QStyledItemDelegate so its displayText can be checked.
    QAbstractItemDelegate* own = form.FileCheckList->itemDelegateForColumn(0);
    const auto* delegate = qobject_cast<const QStyledItemDelegate*>(own ? own : form.FileCheckList->itemDelegate());
    ASSERT_TRUE(delegate);
    // displayText is the text the list paints, so this checks the name as drawn and not only the
    // item's stored text.
    EXPECT_TRUE(testsupport::ReadsAsFileName(delegate->displayText(item->text(), form.FileCheckList->locale()), name))
        << "in the list of screens";

    form.CheckAllBtnClick();
    form.SendBtnClick();
    // Waits for the send row's frame to appear before reading its file name.
    ASSERT_TRUE(RunUntil([&] { return !form.Frames().empty(); }));
    const QString shown = form.Frames().front()->lbFileName->text();
    EXPECT_TRUE(testsupport::ReadsAsFileName(shown, name)) << "in the send row";
    form.hide();
}
