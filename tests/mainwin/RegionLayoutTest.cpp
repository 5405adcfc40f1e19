// Regions in the main window when a border, the screen size or a typed
// number changes them: what the frame shows is what the commands use, and
// regions side by side neither pile up nor overlap.
#include "MainFixture.h"

#include "family/NParamsFrameSet.h"
#include "family/NRegionFrame.h"
#include "program/TNProgParams.h"
#include "widgets/NPanel.h"
#include "widgets/TG_NWindow.h"
#include "wizard/TScreenSettingForm.h"

#include "NStream.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <array>

namespace {

using editor::LedRect;

// Five text regions tiling a 128 x 32 screen from left to right.
constexpr std::array<LedRect, 5> kTiles{{{0, 0, 26, 32}, {26, 0, 26, 32}, {52, 0, 26, 32}, {78, 0, 25, 32},
                                          {103, 0, 25, 32}}};

} // namespace

namespace editor {
void PrintTo(const LedRect& r, std::ostream* os) { *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}"; }
} // namespace editor

namespace {

std::vector<LedRect> RectsOf(const NkqProgram& p)
{
    std::vector<LedRect> out;
    for (const auto& r : p.regions)
        out.push_back({r->RegionX, r->RegionY, r->RegionW, r->RegionH});
    return out;
}

std::vector<LedRect> RectsOf(const NProgram& p) { return RectsOf(*p.document); }

class RegionLayout : public MainFixture {
protected:
    // A project with one program whose regions are `rects` (text regions).
    QString Layout(const QString& name, const std::vector<LedRect>& rects, std::uint32_t width = 128,
                   std::uint32_t height = 32)
    {
        NkqFile doc;
        doc.type = 12; // five regions per program
        doc.width = width;
        doc.height = height;
        NkqProgram* p = doc.AddProgram();
        p->name = QStringLiteral("tiles");
        for (std::size_t i = 0; i < rects.size(); ++i) {
            NkqRegion* r = p->AddRegion(RegionText);
            r->name = QStringLiteral("r%1").arg(i);
            r->RegionX = std::uint32_t(rects[i].x);
            r->RegionY = std::uint32_t(rects[i].y);
            r->RegionW = std::uint32_t(rects[i].w);
            r->RegionH = std::uint32_t(rects[i].h);
        }
        QDir().mkpath(Paths().projDir);
        const QString path = Paths().projDir + name;
        EXPECT_TRUE(doc.SaveToFile(path));
        return path;
    }

    static NParamsFrameSet& Frames(RecordingForm& form)
    {
        return *dynamic_cast<NParamsFrameSet*>(form.Control().frames);
    }

    static std::vector<LedRect> Saved(const QString& path)
    {
        auto doc = NkqFile::Open(path);
        EXPECT_TRUE(doc);
        return doc && !doc->programs.empty() ? RectsOf(*doc->programs[0]) : std::vector<LedRect>{};
    }
};

} // namespace

TEST_F(RegionLayout, BorderButtonsPullInOnlyTheEdgesAtTheScreenEdge)
{
    CopyLanguages();
    const QString path = Layout(QStringLiteral("tiles.kq3"), {kTiles.begin(), kTiles.end()});
    auto form = Make();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(form->Control().OpenFile(path));
    NProgram* p = form->Control().GetCurrentProgram();
    ASSERT_TRUE(p);
    TNProgParams* frame = Frames(*form).ProgramFrame();
    ASSERT_TRUE(frame && frame->isVisible());

    const auto click = [](QRadioButton* button) {
        // On the round mark: a wide button's middle may lie past its text.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    };
    click(frame->rbClassic);
    ASSERT_EQ(p->document->BorderWidth, 1);
    const std::vector<LedRect> framed{{1, 1, 25, 30}, {26, 1, 26, 30}, {52, 1, 26, 30}, {78, 1, 25, 30}, {103, 1, 24, 30}};
    EXPECT_EQ(RectsOf(*p), framed);
    EXPECT_FALSE(p->HasOverlap());
    for (const auto& r : p->regions) {
        const int z = r->GetZoom();
        EXPECT_EQ(r->panel->geometry(), QRect(int(r->GetX()) * z, int(r->GetY()) * z, int(r->GetWidth()) * z,
                                             int(r->GetHeight()) * z));
    }

    // Off again: the regions stay where they are, side by side.
    click(frame->rbNoBorder);
    ASSERT_EQ(p->document->BorderWidth, 0);
    EXPECT_EQ(RectsOf(*p), framed);
    EXPECT_TRUE(form->balloons.isEmpty()) << form->balloons.join('|').toStdString();

    NStream image;
    QString error;
    EXPECT_TRUE(form->Control().GetCurrentFile()->CreateData(image, error)) << error.toStdString();
    form->close();
    EXPECT_EQ(Saved(path), framed);
}

TEST_F(RegionLayout, ScreenShrunkInTheWizardKeepsWhatFitsAndSaysWhenRegionsMeet)
{
    CopyLanguages();
    const QString path = Layout(QStringLiteral("tiles.kq3"), {kTiles.begin(), kTiles.end()});
    auto form = Make();
    form->Setting().UsePassword = false;
    form->CreateWindows();
    form->show();
    ASSERT_TRUE(form->Control().OpenFile(path));
    NProgram* p = form->Control().GetCurrentProgram();
    ASSERT_TRUE(p);

    const auto finishWith = [&](const QString& width) {
        bool answered = false;
        QTimer::singleShot(0, form.get(), [&] {
            auto* wizard = dynamic_cast<TScreenSettingForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(wizard);
            wizard->sWidth->selectAll();
            QTest::keyClicks(wizard->sWidth, width);
            wizard->sModuleFinsh->click();
            answered = true;
        });
        form->Action(QStringLiteral("sScreen"))->trigger();
        ASSERT_TRUE(answered);
    };

    // Wider: nothing moves.
    finishWith(QStringLiteral("160"));
    ASSERT_EQ(p->file->document->width, 160u);
    EXPECT_EQ(RectsOf(*p), std::vector<LedRect>(kTiles.begin(), kTiles.end()));
    EXPECT_TRUE(form->balloons.isEmpty());

    // Half as wide: the two left tiles stay, the third is cut at the edge,
    // the two beyond keep the least width at the edge and meet the third.
    finishWith(QStringLiteral("64"));
    ASSERT_EQ(p->file->document->width, 64u);
    const std::vector<LedRect> shrunk{{0, 0, 26, 32}, {26, 0, 26, 32}, {52, 0, 12, 32}, {56, 0, 8, 32}, {56, 0, 8, 32}};
    EXPECT_EQ(RectsOf(*p), shrunk);
    EXPECT_EQ(form->balloons,
              QStringList{p->GetName() + QStringLiteral(" ") + form->GetParam(QStringLiteral("ContainOverlappingRegions"))});
    form->close();
    EXPECT_EQ(Saved(path), shrunk);
}
