// A screen takes only a model and size a controller could have: a read-back
// answer that is not such a head (over the serial line or Ethernet, from the
// simulated controllers) leaves the screen as it is and says so in red, and
// a project file with a size its model does not allow is reported as it
// opens and never built into a display image.
#include "tests/mainwin/MainFixture.h"

#include "tests/sim/ethernet/EthernetSim.h"
#include "tests/support/LanpostEnvironment.h"
#include "tests/sim/serial/SerialControllerSim.h"
#include "tests/support/ReadBackAnswers.h"
#include "tests/support/TimeBudget.h"


#include <cstdlib>

namespace {

using testsupport::ReadBackAnswer;
using testsupport::ReadBackAnswers;

struct ScreenState {
    std::uint32_t type, width, height;
    std::uint8_t color;
    bool operator==(const ScreenState&) const = default;
};

ScreenState StateOf(const NkqFile& d) { return {d.type, d.width, d.height, d.color}; }

} // namespace

class ScreenSizeGuard : public MainFixture {
protected:
    // Reads back once for each answer (`setAnswer` makes the controller give
    // it) and checks the screen and the report line.
    void ReadBackEach(RecordingForm& form, NFile& screen, const std::function<void(const QByteArray&)>& setAnswer)
    {
        const QString success = form.GetParam(QStringLiteral("ParametersReadbackSuccess"));
        const QString unusable = form.GetParam(QStringLiteral("ReadBackHeadUnusable"));
        ASSERT_FALSE(unusable.isEmpty());
        const ScreenState start = StateOf(*screen.document);
        for (const ReadBackAnswer& a : ReadBackAnswers()) {
            SCOPED_TRACE(a.name);
            screen.document->type = start.type;
            screen.document->color = start.color;
            screen.document->height = start.height;
            screen.document->width = start.width;
            screen.Refresh();
            setAnswer(a.data);
            form.ShowStatus(QStringLiteral("waiting"));
            messages.clear();
            form.sParamReadClick();
            ASSERT_TRUE(RunUntil([&] { return !form.ReportText().contains(QStringLiteral("waiting")); }));
            RunUntil([&] { return !messages.isEmpty(); }, a.applied ? 200 : 5000);
            const QString line = form.ReportText();
            if (a.applied) {
                EXPECT_EQ(StateOf(*screen.document), (ScreenState{11, 64, 16, 1}));
                EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(line.contains(QStringLiteral("#008000")) && line.contains(success)) << line.toStdString();
            } else {
                EXPECT_EQ(StateOf(*screen.document), start) << "the screen is unchanged";
                EXPECT_TRUE(line.contains(QStringLiteral("#FF0000")) && line.contains(unusable.toHtmlEscaped()))
                    << line.toStdString();
                EXPECT_FALSE(line.contains(success)) << "no success is reported";
                // The status line has no room for it: the whole text is said in a box.
                EXPECT_EQ(messages, QStringList{unusable});
            }
        }
    }
};

TEST_F(ScreenSizeGuard, SerialReadBackAppliesOnlyAHeadAControllerCouldSend)
{
    CopyLanguages();
    SerialControllerSim sim;
    ASSERT_TRUE(sim.Ok());
    NFile* screen = nullptr;
    auto form = MakeOnSerialPort(sim.SlavePath(), &screen);
    ASSERT_TRUE(screen);
    ReadBackEach(*form, *screen, [&](const QByteArray& data) { sim.SetParameterHead(data); });
    form->close();
}

class ScreenSizeGuardOverLan : public ScreenSizeGuard {
protected:
    void SetUp() override
    {
        net = std::make_unique<sim::EthernetSim>(1);
        testsupport::PointLanpostAt(*net, "0.26");
    }
    void TearDown() override
    {
        testsupport::ResetLanpostEnvironment();
        net.reset();
    }
    std::unique_ptr<sim::EthernetSim> net;
};

TEST_F(ScreenSizeGuardOverLan, EthernetReadBackAppliesOnlyAHeadAControllerCouldSend)
{
    CopyLanguages();
    const NCARDTYPE* ethernet = ModelWithFlags(CardCommEthernet, CardCommSerial | CardCommEthernet);
    ASSERT_TRUE(ethernet);
    auto answer = std::make_shared<QByteArray>();
    net->SetResponder(0, [answer](const sim::Received& request, int, sim::EthernetSim&) {
        const std::vector<std::uint8_t> bytes(answer->begin(), answer->end());
        return std::vector<sim::Output>{{sim::EthernetSim::Reply(request, 0, bytes), {}}};
    });
    MainFormEnv env = Env();
    env.lanStartup = &KQP_Startup;
    env.lanPost = &KQP_PostPacket;
    env.lanRelease = &KQP_Release;
    auto form = Make(std::move(env));
    NFile* screen = form->Control().OpenFile(Project(QStringLiteral("lan.kq3"), ethernet->id));
    ASSERT_TRUE(screen);
    form->Control().SelectFile(0);
    screen->document->ethernet.mode = 1;
    screen->document->ethernet.hostAddr = QString::fromStdString(net->AddressText(0));
    ReadBackEach(*form, *screen, [&](const QByteArray& data) { *answer = data; });
    form->close();
}

// Sizes edited into a project file by hand: told as the project opens, and
// File > Export writes no image.
TEST_F(ScreenSizeGuard, ProjectWithSizeItsModelDoesNotAllowIsReportedAndNeverBuilt)
{
    CopyLanguages();
    struct Edit {
        const char* name;
        QByteArray from, to;
        bool allowed;
    };
    const Edit edits[] = {
        {"as made", {}, {}, true},
        {"width 4294967295", "width=\"128\"", "width=\"4294967295\"", false},
        {"width 65535", "width=\"128\"", "width=\"65535\"", false},
        {"height 0", "height=\"32\"", "height=\"0\"", false},
        {"model 99", "type=\"11\"", "type=\"99\"", false},
        {"largest the model allows", "width=\"128\"", "width=\"1536\"", true},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        messages.clear();
        const QString path = Project(QStringLiteral("hand.kq3"), 11, 1);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray xml = f.readAll();
            if (!e.from.isEmpty()) {
                ASSERT_TRUE(xml.contains(e.from));
                xml.replace(e.from, e.to);
            }
            f.resize(0);
            f.seek(0);
            f.write(xml);
        }
        auto form = Make();
        ASSERT_TRUE(form->Control().OpenFile(path));
        form->Control().SelectFile(0);
        if (e.allowed) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(path)) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(form->GetParam(QStringLiteral("ScreenSizeOutOfRange"))));
        }

        saveAnswer = dir.filePath(QStringLiteral("hand.kqs"));
        QFile::remove(saveAnswer);
        form->balloons.clear();
        form->fExportKQSClick();
        ASSERT_TRUE(RunUntil([&] { return !form->KqsExportBusy(); }));
        EXPECT_EQ(QFile::exists(saveAnswer), e.allowed);
        if (!e.allowed) {
            ASSERT_EQ(form->balloons.size(), 1);
            EXPECT_TRUE(form->balloons[0].contains(form->GetParam(QStringLiteral("ScreenSizeOutOfRange"))))
                << form->balloons[0].toStdString();
        }
        // The writer itself refuses, whoever calls it.
        NStream image;
        ImageError why = ImageError::None;
        EXPECT_EQ(form->Control().GetFile(0)->document->CreateData(image, &why), e.allowed);
        EXPECT_EQ(why, e.allowed ? ImageError::None : ImageError::ScreenSizeOutOfRange);
        if (!e.allowed) {
            EXPECT_EQ(image.Size(), 0);
        }
        form.reset();
    }
}

// A size far beyond any model (a file made by hand) is told at once: the
// window does not first draw tens of thousands of LEDs each way.
TEST_F(ScreenSizeGuard, HugeSizeIsReportedAtOnceAndTheWindowStaysUsable)
{
    CopyLanguages();
    const QString path = Project(QStringLiteral("huge.kq3"), 11, 1);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray xml = f.readAll();
        ASSERT_TRUE(xml.contains("width=\"128\"") && xml.contains("height=\"32\""));
        xml.replace("width=\"128\"", "width=\"60000\"").replace("height=\"32\"", "height=\"60000\"");
        f.resize(0);
        f.seek(0);
        f.write(xml);
    }
    auto form = Make();
    form->show();
    QElapsedTimer clock;
    clock.start();
    NFile* screen = form->Control().OpenFile(path);
    QCoreApplication::processEvents();
    EXPECT_LT(clock.elapsed(), testsupport::Budget(4000));
    ASSERT_TRUE(screen);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(form->GetParam(QStringLiteral("ScreenSizeOutOfRange"))));
    // The size stays as the file has it.
    EXPECT_EQ(screen->document->width, 60000u);
    EXPECT_EQ(screen->document->height, 60000u);
    form.reset();
}

// Programs beyond the 20 a screen holds and regions beyond what the model
// allows in a program (a file made by hand or by another program) are told
// as the project opens, as a size is; what the file holds is kept.
TEST_F(ScreenSizeGuard, ProgramsAndRegionsBeyondTheLimitsAreReportedAndKept)
{
    CopyLanguages();
    struct Case {
        const char* name;
        int programs, regionsEach;
        const char* told;  // in the message; null: no message
    };
    const Case cases[] = {
        {"20 programs of 3 regions", 20, 3, nullptr},
        {"500 programs", 500, 1, "500 programs (at most 20)"},
        {"10,000 regions in one program", 1, 10000, "program \"1\" has 10000 regions (at most 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        NkqFile doc;
        doc.type = 11;
        doc.width = 128;
        doc.height = 32;
        for (int p = 0; p < c.programs; ++p) {
            doc.programs.push_back(std::make_unique<NkqProgram>(&doc));
            NkqProgram& program = *doc.programs.back();
            for (int r = 0; r < c.regionsEach; ++r)
                program.regions.push_back(std::make_unique<NkqRegion>(&program, RegionText));
        }
        QDir().mkpath(Paths().projDir);
        const QString path = Paths().projDir + QStringLiteral("many.kq3");
        ASSERT_TRUE(doc.SaveToFile(path));

        auto form = Make();
        form->show();
        NFile* screen = form->Control().OpenFile(path);
        ASSERT_TRUE(screen);
        if (c.told) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(path)) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(form->GetParam(QStringLiteral("ProjectBeyondLimits"))));
            EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.told))) << messages[0].toStdString();
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_EQ(screen->document->programs.size(), std::size_t(c.programs));
        EXPECT_EQ(screen->document->programs[0]->regions.size(), std::size_t(c.regionsEach));
        form.reset();
    }
}
