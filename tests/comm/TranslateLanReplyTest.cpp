/*
 * Runs lanpost reply and error messages through TranslateLanReply and records what reaches its two
 * callbacks: report lines with text, colour and optional attached bytes, and progress pairs. The
 * cases cover successful replies by command and failures by status. They also cover the
 * manufacture date in the interface's locale, per-job progress maximums, messages that must be
 * ignored, replaced texts, and which error codes count as retried. SetLanReplyTexts changes
 * process-wide lookups, so each test that sets them restores them before its checks.
 */
#include "document/NStream.h"
#include "comm/TranslateLanReply.h"
#include "lanpost/lanpost.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

namespace {

// data holds the bytes of the stream the callback was given, and stays empty when no stream was
// passed.
struct Line {
    QString text;
    TColor color;
    std::optional<QByteArray> data;
    bool operator==(const Line&) const = default;
};

struct Progress {
    std::int32_t value;
    std::int32_t flag;
    bool operator==(const Progress&) const = default;
};

// Holds only what the callbacks delivered. The maximums that progress is held within live in the
// translator, not here.
struct Recorder {
    std::vector<Line> lines;
    std::vector<Progress> progress;

    void Translate(const platform::Message& msg)
    {
        TranslateLanReply(
            msg,
            [this](const QString& t, TColor c, NStream* s) {
                std::optional<QByteArray> data;
                if (s) {
                    // The stream must come positioned at its end, which shows its bytes were
                    // written from the start, before Bytes copies them.
                    EXPECT_EQ(s->Position(), s->Size());  // written from the start
                    data = s->Bytes();
                }
                lines.push_back({t, c, data});
            },
            [this](std::int32_t v, std::int32_t f) { progress.push_back({v, f}); });
    }

    // The reply record lives on this stack frame and its address travels as the WPARAM, so it only
    // has to outlive the synchronous Translate call. Empty data is passed as a null pointer with
    // length 0.
    void Reply(std::uint32_t command, std::uint16_t status, std::uint16_t word2, const QByteArray& data = {},
               platform::HWND window = 7, platform::LPARAM tag = 0)
    {
        KQP_Reply r{};
        r.address = 0x0100007F;
        r.command = command;
        r.status = status;
        r.word2 = word2;
        r.data = data.isEmpty() ? nullptr : data.constData();
        r.length = std::uint32_t(data.size());
        Translate({window, WM_KQP_REPLY, platform::WPARAM(&r), tag});
    }
};

} // namespace

TEST(TranslateLanReply, SuccessfulRepliesByCommand)
{
    const QByteArray head(200, 'h');
    const QByteArray device("devinfo-record");
    // Without a language's locale, the system's; kept whole in either direction.
    const QString date = QChar(0x2068) + QLocale().toString(QDate(2012, 5, 12), QLocale::ShortFormat) + QChar(0x2069);
    struct Case {
        std::uint32_t command;
        QByteArray data;
        std::vector<Line> lines;
        std::vector<Progress> progress;
    };
    const std::vector<Case> cases = {
        {1, {}, {{"TimeSettingSuccess", clReportGreen, {}}}, {}},
        {2, {}, {{"LuminanceSettingSuccess", clReportGreen, {}}}, {}},
        {3, {}, {{"TimeSwitchSettingSuccess", clReportGreen, {}}}, {}},
        {4, head, {{"ParametersReadbackSuccess", clReportGreen, head}}, {}},
        {5, QByteArray("V3.00\0x", 7), {{QString::fromLatin1("V3.00\0x", 7).prepend("FirmwareVersion : "), clReportGreen, {}}}, {}},
        {6, {}, {}, {}},
        {7, QByteArray("\x4F\xAD\xA8\x00", 4), {{"MFRDate : " + date, clReportGreen, {}}}, {}},
        {8, {}, {{"InitializeSuccess", clReportGreen, {}}}, {{40, 0}}},
        {9, {}, {{"SendingData", clReportGreen, {}}}, {{40, 1}}},
        {10, {}, {}, {{40, 1}}},
        {11, {}, {{"ConnectionSuccessful", clReportGreen, {}}}, {}},
        {12, {}, {{"SendingData", clReportGreen, {}}}, {{40, 0}}},
        {13, {}, {}, {{40, 1}}},
        {14, {}, {{"EthernetAddressSettingSuccess", clReportGreen, {}}}, {}},
        {15, {}, {{"FileSendComplete", clReportOrange, {}}}, {{40, 1}, {0, kLanProgressDone}}},
        {16, {}, {{"UpdateFirmwareFinished", clReportOrange, {}}}, {{40, 1}, {0, kLanProgressDone}}},
        {17, device, {{QStringLiteral("发现设备"), clReportGreen, device}}, {}},
        {18, {}, {{"DataClearSuccess", clReportGreen, {}}}, {}},
        {19, {}, {{"OperationSuccess", clReportGreen, {}}}, {}},
        {42, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Recorder rec;
        // Status 0 means success, and word2 40 becomes the progress value. Each command gets its
        // own window, 1000 + command, so no job's maximum carries from one case into the next.
        rec.Reply(c.command, 0, 40, c.data, platform::HWND(1000 + c.command));
        EXPECT_EQ(rec.lines, c.lines);
        EXPECT_EQ(rec.progress, c.progress);
    }
}

// The date of manufacture is written in the interface's language and read
// whole after a label of either direction.
TEST(TranslateLanReply, ManufactureDateInTheInterfacesLocale)
{
    const QByteArray may12th2012("\x4F\xAD\xA8\x00", 4);
    for (const QLocale& locale : {QLocale(QLocale::Russian, QLocale::Russia), QLocale(QLocale::Persian, QLocale::Iran),
                                  QLocale(QLocale::Japanese, QLocale::Japan)}) {
        SCOPED_TRACE(locale.name().toStdString());
        SetLanReplyTexts([](const QString& key) { return key == QStringLiteral("MFRDate") ? QStringLiteral("تاریخ ساخت")
                                                                                           : key; },
                         [locale] { return locale; });
        Recorder rec;
        // The texts are reset right after the call, before any assertion can return early, so
        // later tests see the default lookups.
        rec.Reply(7, 0, 0, may12th2012);
        SetLanReplyTexts({});
        const QString date = locale.toString(QDate(2012, 5, 12), QLocale::ShortFormat);
        // Guards that this locale's short date really differs from the C locale's, so a formatter
        // that ignored the locale would fail.
        ASSERT_NE(date, QLocale::c().toString(QDate(2012, 5, 12), QLocale::ShortFormat));
        ASSERT_EQ(rec.lines.size(), 1u);
        EXPECT_EQ(rec.lines[0].text, QStringLiteral("تاریخ ساخت : ") + QChar(0x2068) + date + QChar(0x2069));
    }
}

TEST(TranslateLanReply, FailedRepliesByStatus)
{
    struct Case {
        std::uint32_t command;
        std::uint16_t status;
        std::optional<Line> line;
    };
    const std::vector<Case> cases = {
        {17, 1, Line{"ScanningComplete", clReportGreen, {}}},
        {4, 1, Line{"SendTimeOut", clReportRed, {}}},
        {8, 2, Line{"Unknow Command", clReportRed, {}}},
        {10, 3, Line{"DataLengthError", clReportRed, {}}},
        {10, 4, Line{"FileDoesNotMatch", clReportRed, {}}},
        {9, 5, Line{"FileParametersError", clReportRed, {}}},
        {13, 6, Line{"PacketError", clReportRed, {}}},
        {11, 7, Line{"ModuleMismatching", clReportRed, {}}},
        {8, 8, std::nullopt},
        {11, 9, Line{"WaitingForInitialization", clReportGreen, {}}},
        {1, 10, Line{"SystemBusy", clReportRed, {}}},
        {16, 11, Line{"IncompleteDataWriting", clReportRed, {}}},
        {1, 12, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Recorder rec;
        // Any nonzero status is a failure, yet status 1 on command 17 and status 9 still report
        // green lines, and statuses 8 and 12 report nothing.
        rec.Reply(c.command, c.status, 5, "data");
        // A transfer's command that failed ends its bar; other commands have none.
        if (c.command >= 8 && c.command <= 16)
            EXPECT_EQ(rec.progress, (std::vector<Progress>{{0, kLanProgressFailed}}));
        else
            EXPECT_TRUE(rec.progress.empty());
        if (c.line)
            EXPECT_EQ(rec.lines, (std::vector<Line>{*c.line}));
        else
            EXPECT_TRUE(rec.lines.empty());
    }
}

TEST(TranslateLanReply, ImageTransferProgressStaysWithinItsMaximum)
{
    // Two blocks; lanpost's end acknowledgement names block 3, one past the last.
    Recorder rec;
    // Command 8 sets the job's maximum to word2 = 2. Commands 10 then advance to 1 and 2, and 15
    // with 3 is held at 2 before the done marker.
    for (auto [command, word2] : {std::pair{8, 2}, {9, 0}, {10, 1}, {10, 2}, {15, 3}})
        rec.Reply(std::uint32_t(command), 0, std::uint16_t(word2), {}, 55, 4);
    EXPECT_EQ(rec.progress, (std::vector<Progress>{{2, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 1}, {0, kLanProgressDone}}));
    EXPECT_EQ(rec.lines, (std::vector<Line>{{"InitializeSuccess", clReportGreen, {}},
                                            {"SendingData", clReportGreen, {}},
                                            {"FileSendComplete", clReportOrange, {}}}));
    // Another job of the same window keeps its own maximum.
    Recorder other;
    // Same window 55 but tag 5: the maximum 9 and the value 7 are unaffected by tag 4's maximum of
    // 2.
    other.Reply(8, 0, 9, {}, 55, 5);
    other.Reply(10, 0, 7, {}, 55, 5);
    EXPECT_EQ(other.progress, (std::vector<Progress>{{9, 0}, {7, 1}}));
}

TEST(TranslateLanReply, ErrorsTextsAndOtherMessages)
{
    Recorder rec;
    // An error message carries its code in the WPARAM, and the code is appended to "Error:".
    rec.Translate({1, WM_KQP_ERROR, 10061, 0});
    EXPECT_EQ(rec.lines, (std::vector<Line>{{"Error:10061", clReportRed, {}}}));

    rec.lines.clear();
    rec.Translate({1, WM_KQP_REPLY, 0, 0});          // no reply record
    rec.Translate({1, 2023, 12345, 0});              // not lanpost's
    rec.Translate({1, platform::WM_USER + 1, 1, 1}); // not lanpost's
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_TRUE(rec.progress.empty());

    // Texts come from the language; a missing key gives an empty text, still reported.
    SetLanReplyTexts([](const QString& key) { return key == "SendTimeOut" ? QStringLiteral("Timed out") : QString(); });
    rec.Reply(4, 1, 0);
    rec.Reply(1, 0, 0);
    SetLanReplyTexts(nullptr);
    EXPECT_EQ(rec.lines, (std::vector<Line>{{"Timed out", clReportRed, {}}, {"", clReportGreen, {}}}));

    // Callbacks that are not assigned are not called.
    KQP_Reply r{};
    r.command = 8;
    r.word2 = 3;
    // Command 8 would normally report a line and a progress value. With both callbacks null, the
    // call must simply return.
    TranslateLanReply({1, WM_KQP_REPLY, platform::WPARAM(&r), 0}, nullptr, nullptr);
}

// Only what lanpost goes on trying is a passing error: its own refusals end
// the request (a window that waited for more would wait for ever).
TEST(TranslateLanReply, ErrorsLanpostRetriesAreTheConnectionsOnly)
{
    // Socket errors such as refused, reset or unreachable are the ones lanpost keeps trying. Its
    // own KQP_ERROR codes and local file errors end the request.
    const std::pair<std::uintptr_t, bool> cases[] = {
        {ECONNREFUSED, true},           {ECONNRESET, true},           {ETIMEDOUT, true},
        {EHOSTUNREACH, true},           {ENETUNREACH, true},          {EPIPE, true},
        {KQP_ERROR_NOT_STARTED, false}, {KQP_ERROR_BAD_REQUEST, false}, {KQP_ERROR_NO_ADDRESS, false},
        {KQP_ERROR_BUSY, false},        {KQP_ERROR_FILE_TOO_BIG, false}, {KQP_ERROR_NOT_FIRMWARE, false},
        {KQP_ERROR_NOT_A_FILE, false},  {EISDIR, false},              {ENOENT, false},
    };
    for (const auto& [code, retried] : cases)
        EXPECT_EQ(LanErrorIsRetried(code), retried) << code;
}
