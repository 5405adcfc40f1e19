// Long texts: the LED frames of moving strips and of pages stay exactly what
// they were when every tile and page drew and shaped the whole text (the
// hashes were taken from that renderer), and the cost follows the length.
#include "display/render/NDispData.h"
#include "tests/support/CpuTime.h"
#include "tests/support/TimeBudget.h"
#include "tests/support/WordText.h"
#include "display/richtext/RichContent.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using display::NDispData;
using display::RenderRegion;

namespace {

using testsupport::Words;

QByteArray Plain(const QString& s, int px = 16, unsigned rgb = 0xFF0000)
{
    return richtext::FromPlainText(s, QStringLiteral("DejaVu Sans"), px, rgb);
}

// Runs in turn of three families, sizes, colours, bold, italic, underline,
// a background, and a second paragraph.
QByteArray MixedFonts(int runs)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    const QString families[] = {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"),
                                QStringLiteral("DejaVu Sans Mono")};
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 0)};
    for (int i = 0; i < runs; ++i) {
        QTextCharFormat f;
        f.setFontFamilies({families[i % 3]});
        f.setProperty(QTextFormat::FontPixelSize, 11 + i % 6);
        f.setForeground(colours[i % 3]);
        f.setFontWeight(i % 2 ? QFont::Bold : QFont::Normal);
        f.setFontItalic(i % 5 == 1);
        f.setFontUnderline(i % 7 == 3);
        if (i % 11 == 4)
            f.setBackground(QColor(0, 255, 0));
        c.insertText(QStringLiteral("run%1 ").arg(i), f);
        if (i == runs / 2)
            c.insertBlock();
    }
    return richtext::Write(doc);
}

// Hebrew and Arabic words with Latin numbers between them.
QString RightToLeft(int chars)
{
    const QString hebrew = QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    const QString arabic = QString::fromUtf8("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7");
    QString text;
    for (int i = 0; text.size() < chars; ++i)
        text += (i % 2 ? arabic : hebrew) + QLatin1Char(' ') + QString::number(i) + QLatin1Char(' ');
    text.truncate(chars);
    return text;
}

QByteArray Hash(const QByteArray& frames)
{
    return QCryptographicHash::hash(frames, QCryptographicHash::Sha256).toHex().left(24);
}

struct GoldenCase {
    const char* name;
    std::function<QByteArray()> content;
    RenderRegion region;
    int frames;
    const char* hash;
};

}  // namespace

TEST(MovingStrip, FramesOfLongTextsAreUnchanged)
{
    const GoldenCase cases[] = {
        {"plain, 202", [] { return Plain(Words(3000)); }, {0, 0, 240, 32, 0, 202, false}, 120, "c0285f6eebce17d88cf1e644"},
        {"plain, 203, two colours, x not on a byte", [] { return Plain(Words(1500), 12, 0xFFFF00); },
         {5, 0, 100, 16, 2, 203, true}, 108, "5eeaa6032f6f989ccade4c37"},
        {"right to left", [] { return Plain(RightToLeft(2500)); }, {0, 0, 256, 32, 1, 202, false}, 79, "5d3ef49310c52fcbd96ef5d4"},
        {"mixed fonts joined", [] { return MixedFonts(400); }, {0, 0, 200, 24, 0, 202, true}, 109, "9a84c7891063a24631c6f28e"},
        {"mixed fonts stacked", [] { return MixedFonts(300); }, {8, 0, 160, 64, 2, 202, true}, 53, "0f2b55e1ee8662cd9bb74a6e"},
        {"past the width cap", [] { return Plain(Words(4000), 12); }, {0, 0, 16, 16, 0, 202, false}, 1001, "2e43fe86fff79d0ebf0c052e"},
        {"pages, mixed fonts", [] { return MixedFonts(300); }, {3, 0, 100, 20, 1, 0, true}, 218, "248c62737e548d79f877ee37"},
        {"pages, right to left", [] { return Plain(RightToLeft(1500), 12); }, {0, 0, 64, 16, 2, 0, false}, 170, "b6187a4175061cdf1cd73377"},
        {"vertical move", [] { return Plain(Words(3000)); }, {0, 0, 96, 32, 0, 204, false}, 231, "613f145c90fe6d3536b11599"},
    };
    for (const GoldenCase& c : cases) {
        NDispData d;
        const int frames = d.RenderText(c.content(), &c.region);
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(Hash(d.OutStream().Bytes()), QByteArray(c.hash)) << c.name;
    }
}

// Four times the text may cost about four times as much, not sixteen: each
// part of the strip draws only what falls into it. With tiles of 2,048
// pixels, each of which walked the whole line, the longer text cost eleven
// times the shorter one in CPU time; now it costs about four times.
TEST(MovingStrip, CostFollowsTheLengthOfTheText)
{
    const RenderRegion region{0, 0, 240, 32, 0, 202, false};
    const QByteArray shortText = Plain(Words(5000));
    const QByteArray longText = Plain(Words(20000));
    auto render = [&region](const QByteArray& content) {
        return [&region, text = &content] {
            NDispData d;
            d.RenderText(*text, &region);
        };
    };
    const auto [shorter, longer] = testsupport::BestCpuNsInTurn(render(shortText), render(longText), 5);
    EXPECT_LT(double(longer) / double(shorter), 7.0)
        << "5,000 characters " << shorter / 1e6 << " ms, 20,000 " << longer / 1e6 << " ms of CPU time";
}

// A line height that multiplies the work (ten million, as a stored paragraph
// or a pasted line-height style gives it) is read within the bounds the line
// spacing box has, and a text moving up gives a strip of at most
// kMaxStripFrames region heights, in a moment: it made a display image of
// hundreds of megabytes before.
TEST(MovingStrip, HugeLineHeightsAreBoundedAndTheStripIsCappedBeforeDrawing)
{
    const auto withLineHeight = [](const char* height, int type) {
        return QByteArray("<tavrel-rich version=\"1\">") +
               QByteArray("<p lineheight=\"") + height + "\" linetype=\"" + QByteArray::number(type) +
               "\"><r font=\"DejaVu Sans\" size=\"12\" color=\"#ff0000\">one</r></p>"
               "<p><r font=\"DejaVu Sans\" size=\"12\" color=\"#ff0000\">two</r></p></tavrel-rich>";
    };
    const struct Case {
        const char* name;
        QByteArray content;
        double lineHeight;  // as read
    } cases[] = {
        {"proportional, ten million percent", withLineHeight("10000000", QTextBlockFormat::ProportionalHeight),
         richtext::kMaxLineSpacing},
        {"fixed, ten million pixels", withLineHeight("10000000", QTextBlockFormat::FixedHeight),
         richtext::kMaxLinePixels},
        {"minimum, ten million pixels", withLineHeight("1e7", QTextBlockFormat::MinimumHeight),
         richtext::kMaxLinePixels},
        {"line distance, infinite", withLineHeight("inf", QTextBlockFormat::LineDistanceHeight),
         richtext::kMaxLinePixels},
        {"proportional, negative", withLineHeight("-300", QTextBlockFormat::ProportionalHeight), 0},
        {"proportional, within the box", withLineHeight("250", QTextBlockFormat::ProportionalHeight), 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(richtext::Read(c.content, doc));
        EXPECT_EQ(doc.begin().blockFormat().lineHeight(), c.lineHeight);
        for (const int effect : {204, 0, 202}) {
            SCOPED_TRACE(effect);
            NDispData d;
            const RenderRegion region{0, 0, 64, 16, 0, effect, false};
            QElapsedTimer clock;
            clock.start();
            const int frames = d.RenderText(c.content, &region);
            EXPECT_LT(clock.elapsed(), testsupport::Budget(2000));
            EXPECT_GE(frames, 1);
            EXPECT_LE(frames, NDispData::kMaxStripFrames);
        }
    }
}
