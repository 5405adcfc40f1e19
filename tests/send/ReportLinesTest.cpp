// Report lines of the send dialog: colour digits with red and blue swapped
// from the stored colour, text kept readable, lines kept in arrival order.
#include "tests/send/SendFixture.h"

#include "comm/send/FileSendSession.h"
#include "comm/send/ReportLines.h"

#include <gtest/gtest.h>

using namespace sendtest;

TEST(SendReportLines, ColourDigitsAndText)
{
    struct Case {
        TColor color;
        const char* text;
        const char* line;
    } cases[] = {
        {clReportGreen, "ok", R"(<font color = "#008000">ok</font><br>)"},
        {clReportRed, "failed", R"(<font color = "#FF0000">failed</font><br>)"},
        {clReportOrange, "done", R"(<font color = "#FF6600">done</font><br>)"},
        {0xABCDEF, "", R"(<font color = "#EFCDAB"></font><br>)"},
        // A program called "<b>" must not turn the rest of the label bold.
        {clReportRed, "<b> & co : overlap", R"(<font color = "#FF0000">&lt;b&gt; &amp; co : overlap</font><br>)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sending::ReportLine(QString::fromUtf8(c.text), c.color), QString::fromUtf8(c.line)) << c.text;
}

TEST(SendReportLines, SessionKeepsEveryLineInArrivalOrder)
{
    sending::SendServices services;
    services.language = &English();
    sending::FileSendSession session(sending::SendTarget{}, services);
    session.Show();
    session.LanReport(QStringLiteral("first"), clReportGreen, nullptr);
    session.CommReport(QStringLiteral("second"), clReportRed);
    const std::vector<Line> expected{
        {QStringLiteral("008000"), English().GetParam(QStringLiteral("GeneratingData"))},
        {QStringLiteral("008000"), QStringLiteral("first")},
        {QStringLiteral("FF0000"), QStringLiteral("second")},
    };
    EXPECT_EQ(ParseLines(session.Lines()), expected);
    EXPECT_EQ(session.Html(), session.Lines().join(QString()));
}
