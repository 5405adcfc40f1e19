// The main window's serial side against the simulated controller on a
// pseudo-terminal: the port named in the settings opens at start-up, and a
// read-back head comes into the current screen through the main report.
#include "MainFixture.h"

#include "SerialControllerSim.h"

TEST_F(MainFixture, SerialReadBackFillsTheCurrentScreen)
{
    SerialControllerSim sim;
    ASSERT_TRUE(sim.Ok());
    QByteArray head(200, '\0');
    head[0] = 'H';
    head[1] = 'S';
    head[2] = char(11);
    head[19] = char(64);
    head[21] = char(16);
    head[22] = char(1);
    sim.SetParameterHead(head);
    NFile* f = nullptr;
    auto form = MakeOnSerialPort(sim.SlavePath(), &f);
    ASSERT_TRUE(f);
    form->UpdateCommStatus();
    EXPECT_EQ(form->ShownCommStatus().image, kImageSerialOpen) << form->ShownCommStatus().text.toStdString();
    EXPECT_TRUE(form->ShownCommStatus().text.startsWith(sim.SlavePath() + QStringLiteral("  57600  ")));
    f->document->height = 32;

    form->sParamReadClick();
    ASSERT_TRUE(RunUntil([&] { return f->document->color == 1; })) << form->ReportText().toStdString();
    EXPECT_EQ(f->document->type, 11u);
    EXPECT_EQ(f->document->height, 16u);
    EXPECT_EQ(f->document->width, 64u);
    EXPECT_TRUE(lan->commands.empty()) << "a serial-only model sends nothing over Ethernet";
    form->close();
}
