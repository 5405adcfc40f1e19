// Regions in the main window when a border, the screen size or a typed
// number changes them: what the frame shows is what the commands use, and
// regions side by side neither pile up nor overlap.
#include "tests/support/EventLoopWait.h"
#include "tests/mainwin/MainFixture.h"

#include "frames/family/NParamsFrameSet.h"
#include "frames/family/NRegionFrame.h"
#include "frames/program/TNProgParams.h"
#include "editor/widgets/NBalloon.h"
#include "editor/widgets/NPanel.h"
#include "editor/widgets/TG_NWindow.h"
#include "comm/widgets/wizard/TScreenSettingForm.h"

#include "tests/support/TypedDigits.h"

#include "document/NStream.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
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
    // A balloon says which regions the border took its LEDs from.
    EXPECT_EQ(form->balloons, QStringList{QStringLiteral("tiles.kq3 : ")
                                          + form->GetParam(QStringLiteral("RegionsFittedToScreen"))
                                                .arg(QStringLiteral("tiles / r0, tiles / r1, tiles / r2, tiles / r3, tiles / r4"))});
    form->balloons.clear();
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

    const QString movedWord = form->GetParam(QStringLiteral("RegionsFittedToScreen")).section(QLatin1Char('%'), 0, 0);
    ASSERT_FALSE(movedWord.isEmpty());

    // Wider: nothing moves.
    finishWith(QStringLiteral("160"));
    ASSERT_EQ(p->file->document->width, 160u);
    EXPECT_EQ(RectsOf(*p), std::vector<LedRect>(kTiles.begin(), kTiles.end()));
    EXPECT_TRUE(form->balloons.isEmpty());
    EXPECT_FALSE(form->ReportText().contains(movedWord));

    // Half as wide: the two left tiles stay, the third is cut at the edge,
    // the two beyond keep the least width at the edge and meet the third.
    finishWith(QStringLiteral("64"));
    ASSERT_EQ(p->file->document->width, 64u);
    const std::vector<LedRect> shrunk{{0, 0, 26, 32}, {26, 0, 26, 32}, {52, 0, 12, 32}, {56, 0, 8, 32}, {56, 0, 8, 32}};
    EXPECT_EQ(RectsOf(*p), shrunk);
    EXPECT_EQ(form->balloons,
              QStringList{p->GetName() + QStringLiteral(" ") + form->GetParam(QStringLiteral("ContainOverlappingRegions"))});
    // The status line names every region that was moved or cut.
    EXPECT_TRUE(form->ReportText().contains(
        QStringLiteral("tiles.kq3 : ")
        + form->GetParam(QStringLiteral("RegionsFittedToScreen")).arg(QStringLiteral("tiles / r2, tiles / r3, tiles / r4"))))
        << form->ReportText().toStdString();
    form->close();
    EXPECT_EQ(Saved(path), shrunk);
}

// A number typed into a geometry edit, neither confirmed nor left, is what
// every command uses: tool buttons and shortcuts leave the focus in the edit.
TEST_F(RegionLayout, TypedGeometryIsStoredBeforeEveryCommand)
{
    CopyLanguages();
    // Region A is edited; B lies to its right.
    const std::vector<LedRect> start{{0, 0, 32, 16}, {64, 0, 64, 32}};
    struct Field {
        const char* name;
        frames::NumberEdit* NRegionFrame::*edit;
        const char* typed;
        std::int64_t stored; // after the setter's clamping
        std::int64_t LedRect::*member;
    };
    const Field fields[] = {
        {"x", &NRegionFrame::EditX, "20", 20, &LedRect::x},
        {"y", &NRegionFrame::EditY, "9", 9, &LedRect::y},
        {"width", &NRegionFrame::EditW, "40", 40, &LedRect::w},
        {"height past the bottom", &NRegionFrame::EditH, "40", 32, &LedRect::h},
    };
    // Each command reports the rectangle of region A as it read it.
    struct Command {
        const char* name;
        std::function<LedRect(RecordingForm&, const QString& path)> run;
    };
    const auto regionA = [](RecordingForm& form) {
        NProgram* p = form.Control().GetFile(0)->GetProgram(0);
        return RectsOf(*p).at(0);
    };
    const Command commands[] = {
        {"Ctrl+S",
         [&](RecordingForm& form, const QString& path) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
             EXPECT_TRUE(SavesEnded(form));
             return Saved(path).at(0);
         }},
        {"save as",
         [&](RecordingForm& form, const QString&) {
             saveAnswer = Paths().projDir + QStringLiteral("copy.kq3");
             form.Action(QStringLiteral("fSaveAs"))->trigger();
             return Saved(saveAnswer).at(0);
         }},
        {"send",
         [&](RecordingForm& form, const QString&) {
             LedRect seen;
             form.windows.send = [&](NFile&, std::shared_ptr<IScreenCompiler>) { seen = regionA(form); };
             form.UpdateCommands();
             form.Action(QStringLiteral("sendProj"))->trigger();
             return seen;
         }},
        {"multi-screen send",
         [&](RecordingForm& form, const QString&) {
             LedRect seen;
             form.windows.multiSend = [&] { seen = regionA(form); };
             form.UpdateCommands();
             form.Action(QStringLiteral("oMultipeSend"))->trigger();
             return seen;
         }},
        {"export .kqs",
         [&](RecordingForm& form, const QString&) {
             LedRect seen;
             form.prompts.saveFile = [&](const QString&, const QString&, const QString&) {
                 seen = regionA(form);
                 return QString();
             };
             form.Action(QStringLiteral("fExportKQS"))->trigger();
             return seen;
         }},
        {"preview",
         [&](RecordingForm& form, const QString&) {
             LedRect seen;
             form.windows.preview = [&](NFile&, NProgram&, NStream&) { seen = regionA(form); };
             form.UpdateCommands();
             form.Action(QStringLiteral("preveiwBtn"))->trigger();
             EXPECT_TRUE(testsupport::RunUntil([&] { return seen != LedRect{}; }));
             return seen;
         }},
        {"add a region",
         [&](RecordingForm& form, const QString&) {
             // The new region is shown in the same frame.
             form.Action(QStringLiteral("addText"))->trigger();
             return regionA(form);
         }},
        {"add a program",
         [&](RecordingForm& form, const QString&) {
             form.Action(QStringLiteral("addProg"))->trigger();
             return regionA(form);
         }},
        {"delete asks first",
         [&](RecordingForm& form, const QString&) {
             LedRect seen;
             form.prompts.confirm = [&](const QString&, const QString&) {
                 seen = regionA(form);
                 return false;
             };
             form.Action(QStringLiteral("delUnit"))->trigger();
             return seen;
         }},
        {"click on the other region",
         [&](RecordingForm& form, const QString&) {
             NProgram* p = form.Control().GetCurrentProgram();
             QTest::mouseClick(p->regions[1]->panel.get(), Qt::LeftButton, {}, QPoint(5, 5));
             EXPECT_EQ(p->currentRegion, 1);
             return regionA(form);
         }},
        {"close the screen window",
         [&](RecordingForm& form, const QString& path) {
             auto* sub = qobject_cast<QMdiSubWindow*>(form.Control().GetFile(0)->window->parentWidget());
             sub->close();
             RunUntil([&] { return form.Control().GetFileCount() == 0; });
             return Saved(path).at(0);
         }},
        {"quit",
         [&](RecordingForm& form, const QString& path) {
             form.Action(QStringLiteral("fExit"))->trigger();
             EXPECT_TRUE(form.IsShutDown());
             return Saved(path).at(0);
         }},
        {"close the main window",
         [&](RecordingForm& form, const QString& path) {
             form.close();
             return Saved(path).at(0);
         }},
    };
    for (const Command& c : commands) {
        for (const Field& f : fields) {
            SCOPED_TRACE(std::string(c.name) + " after typing " + f.name);
            const QString path = Layout(QStringLiteral("typed.kq3"), start);
            auto form = Make();
            form->show();
            QApplication::setActiveWindow(form.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            ASSERT_TRUE(form->Control().OpenFile(path));
            form->Control().SelectRegion(0, 0, 0);
            NRegionFrame* frame = Frames(*form).RegionFrame(RegionText);
            ASSERT_TRUE(frame && frame->isVisible());
            frames::NumberEdit* edit = frame->*f.edit;
            edit->setFocus();
            ASSERT_TRUE(edit->hasFocus());
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(f.typed));

            LedRect expected = start[0];
            expected.*f.member = f.stored;
            EXPECT_EQ(c.run(*form, path), expected);
            const bool stillShown = !form->IsShutDown() && form->Control().GetFileCount() > 0 &&
                                    frame->shown == form->Control().GetFile(0)->GetProgram(0)->regions[0].get();
            if (stillShown) {
                EXPECT_EQ(edit->text(), QString::number(f.stored)) << "the edit shows the stored value";
            }
            form.reset();
            QFile::remove(path);
            QFile::remove(Paths().projDir + QStringLiteral("copy.kq3"));
        }
    }
}

// What a geometry edit shows is what is applied and saved, whatever keyboard
// typed it and however the typing is confirmed. A Persian keyboard's digits
// become ASCII as they come in, and that rewrite once made the edits look
// untouched: a position typed before Tab, Enter in another edit, Ctrl+S or a
// tool button was thrown away while the edit still showed it.
TEST_F(RegionLayout, GeometryTypedOnAnyKeyboardIsWhatIsApplied)
{
    CopyLanguages();
    struct Finish {
        const char* how;
        std::function<void(RecordingForm&)> run;
    };
    const Finish finishes[] = {
        {"Tab out of the group",
         [](RecordingForm&) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         }},
        {"Enter in the width", [](RecordingForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"Ctrl+S",
         [](RecordingForm& form) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
             EXPECT_TRUE(SavesEnded(form));
         }},
        {"the send button of the tool bar",
         [](RecordingForm& form) {
             QWidget* button = nullptr;
             for (QToolBar* bar : form.findChildren<QToolBar*>())
                 if (QWidget* w = bar->widgetForAction(form.Action(QStringLiteral("sendProj"))))
                     button = w;
             ASSERT_TRUE(button);
             QTest::mouseClick(button, Qt::LeftButton);
         }},
    };
    const QString width = QString::fromUtf16(u"\u06F6\u06F4"); // 64
    for (const Finish& finish : finishes) {
        for (const testsupport::TypedDigits& typed : testsupport::kTypedDigits) {
            SCOPED_TRACE(std::string(finish.how) + ", X typed " + typed.name);
            const QString path = Layout(QStringLiteral("typed.kq3"), {{3, 0, 32, 16}}, 1536, 64);
            auto form = Make();
            form->LanguageClick(NLanguage::Persian);
            LedRect sent{};
            form->windows.send = [&](NFile& f, std::shared_ptr<IScreenCompiler>) {
                sent = RectsOf(*f.GetProgram(0)).at(0);
            };
            form->UpdateCommands();
            form->show();
            QApplication::setActiveWindow(form.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            ASSERT_TRUE(form->Control().OpenFile(path));
            form->Control().SelectRegion(0, 0, 0);
            NRegionFrame* frame = Frames(*form).RegionFrame(RegionText);
            ASSERT_TRUE(frame && frame->isVisible());
            frame->EditX->setFocus();
            frame->EditX->selectAll();
            testsupport::TypeKeys(frame->EditX, QString::fromUtf16(typed.typed));
            QTest::keyClick(frame->EditX, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), frame->EditY);
            QTest::keyClick(frame->EditY, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), frame->EditW);
            frame->EditW->selectAll();
            testsupport::TypeKeys(frame->EditW, width);
            ASSERT_EQ(frame->EditW->text(), QStringLiteral("64"));

            finish.run(*form);
            // Typing nothing the edit takes leaves its number selected.
            const int x = *typed.shown ? QString::fromLatin1(typed.shown).toInt() : 3;
            const LedRect expected{x, 0, 64, 16};
            EXPECT_EQ(RectsOf(*form->Control().GetCurrentProgram()).at(0), expected);
            EXPECT_EQ(frame->EditX->text().toStdString(), std::to_string(x));
            EXPECT_EQ(frame->EditW->text().toStdString(), "64");
            if (finish.how == std::string("the send button of the tool bar")) {
                EXPECT_EQ(sent, expected) << "what the send compiles";
            }
            form->close();
            EXPECT_EQ(Saved(path).at(0), expected);
            QFile::remove(path);
        }
    }
}

// A button of the screen window moves the region from its typed size.
TEST_F(RegionLayout, ArrowMoveUsesTheTypedWidth)
{
    const QString path = Layout(QStringLiteral("arrow.kq3"), {{0, 0, 32, 16}, {64, 0, 64, 32}});
    auto form = Make();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(form->Control().OpenFile(path));
    form->Control().SelectRegion(0, 0, 0);
    NRegionFrame* frame = Frames(*form).RegionFrame(RegionText);
    frame->EditW->setFocus();
    frame->EditW->selectAll();
    QTest::keyClicks(frame->EditW, QStringLiteral("40"));
    QTest::mouseClick(form->Control().GetFile(0)->window->rightBtn, Qt::LeftButton);
    NProgram* p = form->Control().GetCurrentProgram();
    EXPECT_EQ(RectsOf(*p).at(0), (LedRect{24, 0, 40, 16})) << "stops at the neighbour with its typed width";
    EXPECT_EQ(frame->EditX->text(), QStringLiteral("24"));
    EXPECT_FALSE(p->HasOverlap());
}

// A file made by hand, or for a larger screen, may hold regions beyond the
// screen's edges: they are brought inside when it is opened, the status line
// names them, and the screen can be sent.
TEST_F(RegionLayout, RegionsOutsideTheScreenAreFittedWhenOpened)
{
    CopyLanguages();
    const QString path = Layout(QStringLiteral("foreign.kq3"), {{0, 0, 16, 16}, {100, 0, 64, 16}, {16, 40, 32, 8}});
    auto form = Make();
    NFile* f = form->Control().OpenFile(path);
    ASSERT_TRUE(f);
    const std::vector<LedRect> fitted{{0, 0, 16, 16}, {100, 0, 28, 16}, {16, 24, 32, 8}};
    NProgram* p = f->GetProgram(0);
    EXPECT_EQ(RectsOf(*p), fitted);
    for (const auto& r : p->regions) {
        const int z = r->GetZoom();
        EXPECT_EQ(r->panel->geometry(), QRect(int(r->GetX()) * z, int(r->GetY()) * z, int(r->GetWidth()) * z,
                                             int(r->GetHeight()) * z));
    }
    const QString report = form->ReportText();
    EXPECT_TRUE(report.contains(QStringLiteral("tiles / r1, tiles / r2"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("r0"))) << report.toStdString();
    EXPECT_TRUE(form->balloons.isEmpty()) << "the fitted regions stay apart";
    EXPECT_TRUE(report.contains(form->GetParam(QStringLiteral("RegionsFittedToScreen")).section(QLatin1Char('%'), 0, 0)))
        << report.toStdString();

    NStream image;
    QString error;
    EXPECT_TRUE(f->CreateData(image, error)) << error.toStdString();
    form->close();
    EXPECT_EQ(Saved(path), fitted);

    // A file whose regions are all inside opens without a word.
    auto again = Make();
    ASSERT_TRUE(again->Control().OpenFile(path));
    EXPECT_TRUE(again->ReportText().isEmpty()) << again->ReportText().toStdString();
}

// The four geometry edits are applied together: a position typed before the
// size that makes room for it is kept, however the typing ends.
TEST_F(RegionLayout, PositionTypedBeforeTheSizeIsKept)
{
    struct Case {
        const char* how;
        std::function<void(RecordingForm&, NRegionFrame&)> finish;
        std::array<const char*, 4> typed; // X, Y, W, H
        LedRect stored;
    };
    const Case cases[] = {
        {"Tab out of the group", [](RecordingForm&, NRegionFrame& f) { QTest::keyClick(f.EditH, Qt::Key_Tab); },
         {"48", "16", "16", "16"}, {48, 16, 16, 16}},
        {"Enter in the last edit", [](RecordingForm&, NRegionFrame& f) { QTest::keyClick(f.EditH, Qt::Key_Return); },
         {"48", "16", "16", "16"}, {48, 16, 16, 16}},
        {"a click on the region's panel",
         [](RecordingForm& form, NRegionFrame&) {
             QTest::mouseClick(form.Control().GetFile(0)->window, Qt::LeftButton);
         },
         {"48", "16", "16", "16"}, {48, 16, 16, 16}},
        {"Ctrl+S", [](RecordingForm&, NRegionFrame& f) { QTest::keyClick(f.EditH, Qt::Key_S, Qt::ControlModifier); },
         {"48", "16", "16", "16"}, {48, 16, 16, 16}},
        {"too far right for the typed width: placed at the edge",
         [](RecordingForm&, NRegionFrame& f) { QTest::keyClick(f.EditH, Qt::Key_Tab); },
         {"120", "0", "16", "32"}, {112, 0, 16, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const QString path = Layout(QStringLiteral("typed.kq3"), {{0, 0, 128, 32}});
        auto form = Make();
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_TRUE(form->Control().OpenFile(path));
        form->Control().SelectRegion(0, 0, 0);
        NRegionFrame* frame = Frames(*form).RegionFrame(RegionText);
        ASSERT_TRUE(frame);
        frame->EditX->setFocus();
        frame->EditX->selectAll();
        for (std::size_t i = 0; i < 4; ++i) {
            frames::NumberEdit* edit = std::array{frame->EditX, frame->EditY, frame->EditW, frame->EditH}[i];
            ASSERT_EQ(QApplication::focusWidget(), edit);
            QTest::keyClicks(edit, QString::fromLatin1(c.typed[i]));
            if (i < 3)
                QTest::keyClick(edit, Qt::Key_Tab);
        }
        c.finish(*form, *frame);
        NProgram* p = form->Control().GetCurrentProgram();
        EXPECT_EQ(RectsOf(*p).at(0), c.stored);
        EXPECT_EQ(frame->EditX->text(), QString::number(c.stored.x));
        EXPECT_EQ(frame->EditW->text(), QString::number(c.stored.w));
        const NRegion& r = *p->regions.at(0);
        const int z = r.GetZoom();
        EXPECT_EQ(r.panel->geometry(), QRect(int(c.stored.x) * z, int(c.stored.y) * z, int(c.stored.w) * z,
                                            int(c.stored.h) * z));
        form->close();
        EXPECT_EQ(Saved(path).at(0), c.stored);
    }
}

// A balloon shows beside the widget that has the focus, inside the main
// window, wherever the mouse pointer rests; with the focus in no widget of
// the window, at the window's corner, still inside it.
TEST_F(RegionLayout, BalloonsShowBesideTheFocusInsideTheWindow)
{
    const QString path = Layout(QStringLiteral("balloon.kq3"), {{0, 0, 32, 16}});
    auto form = Make();
    form->move(120, 90);
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(form->Control().OpenFile(path));
    form->Control().SelectRegion(0, 0, 0);
    NRegionFrame* frame = Frames(*form).RegionFrame(RegionText);
    QCursor::setPos(0, 0); // the pointer rests outside the window

    struct Case {
        const char* what;
        QWidget* focus; // null: no widget of the window has the focus
        Qt::LayoutDirection direction;
        int windowX; // the edit on the screen, which may be narrower than the window
    };
    const Case cases[] = {{"focus in the X edit", frame->EditX, Qt::LeftToRight, 120},
                          {"no focus", nullptr, Qt::LeftToRight, 120},
                          {"right to left: from the edit's right edge", frame->EditX, Qt::RightToLeft, -300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->setLayoutDirection(c.direction);
        form->move(c.windowX, 90);
        QApplication::processEvents();
        if (c.focus) {
            c.focus->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), c.focus);
        } else if (QWidget* w = QApplication::focusWidget()) {
            w->clearFocus();
        }
        form->TMainForm::ShowBalloon(QStringLiteral("Program 1 contains overlapping regions"));
        auto* balloon = form->findChild<NBalloon*>();
        ASSERT_TRUE(balloon && balloon->isVisible());
        const QRect window =
            QRect(form->mapToGlobal(QPoint(0, 0)), form->size()).intersected(form->screen()->availableGeometry());
        EXPECT_TRUE(window.contains(balloon->geometry()));
        if (c.focus) {
            const QRect edit(c.focus->mapToGlobal(QPoint(0, 0)), c.focus->size());
            EXPECT_LE(std::abs(balloon->y() - edit.bottom()), 4);
            if (c.direction == Qt::LeftToRight)
                EXPECT_LE(std::abs(balloon->x() - edit.left()), 4);
            else
                EXPECT_LE(std::abs(balloon->geometry().right() - edit.right()), 4)
                    << balloon->geometry().right() << " " << edit.right();
        }
    }
    form->close();
}
