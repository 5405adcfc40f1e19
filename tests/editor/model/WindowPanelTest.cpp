/*
 * Tests the screen window, region panels and the balloon as widgets. It covers grid geometry and
 * pixels at each zoom, the sub-window's minimum width, zoom buttons, the page counter from posted
 * messages, the drawn border ring, dragging and resizing with the mouse, highlight colours, and
 * loading rendered pages. It also checks which region's pages the counter may show, and how
 * balloons stack and stay on screen. Pixel checks grab the widget and read LED positions: at zoom
 * 1 an LED is at (x, y), above that at (z*x+1, z*y+1), just past the grid line.
 */
#include "tests/editor/model/EditorFixture.h"

#include "editor/core/LedPictures.h"
#include "editor/widgets/NBalloon.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

// Drops the alpha byte so grabbed pixels compare with the RGB constants: kBack between LEDs, kOff
// unlit, kRed lit.
QRgb PixelOf(const QImage& img, QPoint p) { return img.pixel(p) & 0xFFFFFF; }
constexpr QRgb kBack = 0x222222, kOff = 0x444444, kRed = 0xFF0000;

// The screen window as the user sees it, and where its LED area starts.
QImage Shot(TG_NWindow& w, QPoint& ledOrigin)
{
    // Maps the panel's origin into window coordinates so LED positions can be offset into the grab
    // of the whole window.
    ledOrigin = w.panel->mapTo(&w, QPoint(0, 0));
    return w.grab().toImage();
}

} // namespace

TEST(ScreenWindow, GridGeometryAtEachZoom)
{
    TG_NWindow w;
    w.show();
    // Zoom 1 draws one pixel per LED with no grid. Zoom z draws z*64+1 by z*16+1, so zoom 2 gives
    // 129x33; the background panel is 10 pixels larger each way.
    struct Case { int zoom; QSize picture, bk; } cases[] = {
        {1, {64, 16}, {74, 26}}, {2, {129, 33}, {139, 43}}, {3, {193, 49}, {203, 59}},
    };
    for (const auto& c : cases) {
        w.SetScreen(c.zoom, 64, 16);
        EXPECT_EQ(w.panel->Picture().size(), c.picture) << c.zoom;
        EXPECT_EQ(w.bkPanel->size(), c.bk) << c.zoom;
        QPoint o;
        const QImage shot = Shot(w, o);
        // LED (5, 3): its first pixel is unlit grey, the pixel before it background.
        const QPoint led = c.zoom == 1 ? QPoint(5, 3) : QPoint(c.zoom * 5 + 1, c.zoom * 3 + 1);
        EXPECT_EQ(PixelOf(shot, o + led), kOff) << c.zoom;
        if (c.zoom > 1) {
            EXPECT_EQ(PixelOf(shot, o + led - QPoint(1, 1)), kBack) << c.zoom;
        }
        // Centred in the client area.
        const QRect bk = w.bkPanel->geometry();
        // Left margin twice plus width equals the client width, with one pixel allowed for an odd
        // remainder.
        EXPECT_LE(std::abs(bk.left() * 2 + bk.width() - w.clientPanel->width()), 1) << c.zoom;
    }
}

TEST(ScreenWindow, MinimumWidthInTheMdiArea)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* w = new TG_NWindow;
    QMdiSubWindow* sub = area.addSubWindow(w);
    sub->show();
    w->SetScreen(1, 16, 16);
    // A small screen keeps the sub-window at least 300 wide; 200 LEDs at zoom 3 need more.
    EXPECT_EQ(sub->minimumWidth(), 300);
    w->SetScreen(3, 200, 16);
    EXPECT_GT(sub->minimumWidth(), 300);
}

TEST(ScreenWindow, ZoomButtonsStopAtTheLimits)
{
    TG_NWindow w;
    w.SetScreen(3, 32, 16);
    // With no OnZoom callback the buttons do nothing. From 3, zoom in fires nothing, three
    // zoom-outs fire 2 then 1 then nothing, and zoom in fires 2.
    w.zoomOutClick();
    EXPECT_EQ(w.zoom, 3) << "unbound: nothing";
    std::vector<int> fired;
    w.OnZoom = [&](int z) { fired.push_back(z); };
    w.zoomInClick();
    w.zoomOutClick();
    w.zoomOutClick();
    w.zoomOutClick();
    w.zoomInClick();
    EXPECT_EQ(fired, (std::vector<int>{2, 1, 2}));
}

TEST(ScreenWindow, PageCounterFromPostedMessages)
{
    TG_NWindow w;
    // WPARAM is the page count and LPARAM the page index, shown as index + 1 over count: page 1 of
    // 5 shows 2/5; page -1 of 0 shows 0/0; page 0 of 0 shows 1/0.
    struct Case { platform::WPARAM count; platform::LPARAM page; const char* shown; } cases[] = {
        {0, -1, "0/0"}, {5, 1, "2/5"}, {0, 0, "1/0"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::PostMessage(w.Handle(), WM_PAGE_CHANGED, c.count, c.page));
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.PagePanel->text().contains(c.shown)) << c.shown << " / " << w.PagePanel->text().toStdString();
    }
}

TEST_F(EditorTest, BorderRingShowsOnTheScreenWindowAtEachZoom)
{
    NFile* f = NewScreen(32, 16);
    control->AddProgram();
    control->AddRegion(RegionText);
    NProgram* p = control->GetCurrentProgram();
    p->regions[0]->SetHeight(8);
    p->regions[0]->SetY(8);
    p->document->BorderMode = 2;
    p->document->BorderWidth = 1;
    // Along the top edge LEDs 0 and 4 are lit and LED 1 is off; (31, 4) on the right edge is lit,
    // while (10, 3) lies inside the ring.
    p->document->magic_purity_id = 0; // stub: width 1, length 4, first LED of 4 lit
    for (int z : {1, 2, 3}) {
        f->SetZoom(z);
        f->window->SetScreen(z, 32, 16);
        control->SelectProgram(0, 0);
        QPoint o;
        const QImage shot = Shot(*f->window, o);
        auto led = [&](int x, int y) {
            return o + (z == 1 ? QPoint(x, y) : QPoint(z * x + 1, z * y + 1));
        };
        EXPECT_EQ(PixelOf(shot, led(0, 0)), kRed) << z;
        EXPECT_EQ(PixelOf(shot, led(4, 0)), kRed) << z;
        EXPECT_EQ(PixelOf(shot, led(1, 0)), kOff) << z;
        EXPECT_EQ(PixelOf(shot, led(31, 4)), kRed) << z << " right edge, row 4";
        EXPECT_EQ(PixelOf(shot, led(10, 3)), kOff) << z << " inside the ring, above the region";
    }
}

TEST_F(EditorTest, DraggingAPanelWithTheMouse)
{
    NFile* f = NewScreen(64, 32);
    f->SetZoom(2);
    control->AddProgram();
    control->AddRegion(RegionText);
    NRegion* r = control->GetCurrentRegion();
    r->SetWidth(20);
    r->SetHeight(10);
    r->SetX(10);
    r->SetY(5);
    control->SelectRegion(0, 0, 0);
    NPanel* panel = r->panel.get();
    // Region (10, 5) sized 20x10 at zoom 2 is the pixel rectangle (20, 10) sized 40x20.
    ASSERT_EQ(panel->geometry(), QRect(20, 10, 40, 20));
    const int rendersBefore = host->renders;

    // Body: 5 pixels right at zoom 2 moves 2 LEDs.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(panel->hitZone, 0);
    QTest::mouseMove(panel, QPoint(25, 10));
    EXPECT_EQ(r->GetX(), 12);
    EXPECT_EQ(frames.edits[NParamsFrames::Edit::X], 12) << "the frame's edit follows the drag";
    EXPECT_EQ(host->renders, rendersBefore) << "no rendering during the drag";
    QTest::mouseRelease(panel, Qt::LeftButton, {}, panel->mapFromGlobal(panel->mapToGlobal(QPoint(20, 10))));
    EXPECT_EQ(panel->hitZone, -1);
    // Releasing ends the drag (hit zone -1) and triggers exactly one render.
    EXPECT_EQ(host->renders, rendersBefore + 1);

    // Left edge exactly at the margin: resize with the right edge fixed,
    // stopped at 8 LEDs.
    const int right = int(r->GetX() + r->GetWidth());
    // A press at x 3 is on the left edge (zone 1). Dragging 100 pixels right would make the width
    // negative, so it stops at 8 while the right edge stays put: X 12 width 20 ends at X 24 width
    // 8.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(3, 10));
    EXPECT_EQ(panel->hitZone, 1);
    QTest::mouseMove(panel, QPoint(3 + 100, 10));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(3, 10));
    EXPECT_EQ(r->GetWidth(), 8);
    EXPECT_EQ(r->GetX() + r->GetWidth(), right);

    // A click without movement still re-renders.
    const int renders = host->renders;
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(host->renders, renders + 1);
}

// A panel drawn for a region at the largest values a file can hold (before
// opening brings it inside the screen) stays where a widget can be at every
// zoom: the pixel arithmetic once overflowed an int.
TEST_F(EditorTest, PanelOfARegionAtTheLargestValuesStaysOnTheCanvas)
{
    NFile* f = NewScreen(64, 32);
    control->AddProgram();
    control->AddRegion(RegionText);
    NRegion* region = control->GetCurrentRegion();
    ASSERT_NE(region, nullptr);
    // Times zoom 3, 4294967295 exceeds the int range, and so do most of these values; the
    // resulting geometry must still be positive.
    const std::uint32_t values[][4] = {{4294967295u, 2147483648u, 4294967295u, 2147483648u},
                                       {2147483647u, 4294967295u, 2147483648u, 4294967295u}};
    for (const auto& v : values) {
        region->document->RegionX = v[0];
        region->document->RegionY = v[1];
        region->document->RegionW = v[2];
        region->document->RegionH = v[3];
        for (const int zoom : {1, 2, 3}) {
            SCOPED_TRACE(zoom);
            // Sets the zoom in the document directly and recomputes the panel with UpdateBounds,
            // without going through SetZoom.
            f->document->preview = std::uint32_t(zoom);
            region->panel->UpdateBounds();
            const QRect g = region->panel->geometry();
            EXPECT_GT(g.x(), 0);
            EXPECT_GT(g.y(), 0);
            EXPECT_GT(g.width(), 0);
            EXPECT_GT(g.height(), 0);
        }
    }
}

TEST_F(EditorTest, PanelHighlightColours)
{
    NewScreen();
    control->AddProgram();
    control->AddRegion(RegionText);
    control->AddRegion(RegionText);
    NProgram* p = control->GetCurrentProgram();
    control->SelectRegion(0, 0, 1);
    // The selected region (1) gets the brighter border. Hovering raises the background from grey
    // 34 to grey 68 for either region.
    struct Case { int region; bool hovered; QColor border, background; } cases[] = {
        {1, true, QColor(255, 255, 255), QColor(68, 68, 68)},
        {1, false, QColor(204, 204, 204), QColor(34, 34, 34)},
        {0, true, QColor(136, 136, 136), QColor(68, 68, 68)},
        {0, false, QColor(102, 102, 102), QColor(34, 34, 34)},
    };
    for (const auto& c : cases) {
        NPanel* panel = p->regions[size_t(c.region)]->panel.get();
        panel->SetHighlight(c.hovered);
        EXPECT_EQ(panel->BorderColor(), c.border) << c.region << c.hovered;
        EXPECT_EQ(panel->Color(), c.background) << c.region << c.hovered;
    }
}

TEST_F(EditorTest, PagesLoadIntoLedsAndTheCounter)
{
    NFile* f = NewScreen(64, 16);
    f->SetZoom(2);
    control->AddProgram();
    control->AddRegion(RegionText);
    NRegion* r = control->GetCurrentRegion();
    r->SetWidth(16);
    // Width 16 at X 3 pads to 24 LEDs: 3 bytes a row over 16 rows gives 48 bytes a page.
    r->SetX(3); // padded width 24: 3 bytes a row, 48 bytes a page
    control->SelectRegion(0, 0, 0);
    NPanel* panel = r->panel.get();
    ASSERT_EQ(panel->GetPageSize(), 48);

    QByteArray pages(3 * 48, '\0');
    // With 3 columns of padding, bit 0x10 is column 3 of the padded row, which is the region's LED
    // 0.
    pages[2 * 48 + 0] = char(0x10); // page 2, LED (0, 0)
    // PreviewPos 1 asks for the last page on load, so three pages open at page 2 and the counter
    // shows 3/3.
    host->settings.PreviewPos = 1;
    host->pages = pages;
    r->RefreshPreview();
    Pump();
    EXPECT_EQ(panel->pageCount, 3);
    EXPECT_EQ(panel->page, 2);
    EXPECT_TRUE(f->window->PagePanel->text().contains("3/3"));
    QImage shot = panel->grab().toImage();
    EXPECT_EQ(PixelOf(shot, QPoint(1, 1)), kRed);
    EXPECT_EQ(PixelOf(shot, QPoint(3, 1)), kOff);

    // Page 1 has no bit set, so LED (0, 0) now shows unlit.
    f->window->previewPrevClick();
    Pump();
    EXPECT_EQ(panel->page, 1);
    EXPECT_TRUE(f->window->PagePanel->text().contains("2/3"));
    EXPECT_EQ(PixelOf(panel->grab().toImage(), QPoint(1, 1)), kOff);

    // Empty stream: the counter shows 0/0 with the last page wanted, 1/0 otherwise.
    panel->LoadPages(NStream());
    Pump();
    EXPECT_EQ(panel->page, -1);
    EXPECT_TRUE(f->window->PagePanel->text().contains("0/0"));
    host->settings.PreviewPos = 0;
    panel->LoadPages(NStream());
    Pump();
    EXPECT_TRUE(f->window->PagePanel->text().contains("1/0"));

    // A panel of no width has page size 0: no pages, no division by zero.
    panel->resize(0, panel->height());
    panel->LoadPages(NStream(pages));
    EXPECT_EQ(panel->pageCount, 0);
}

TEST_F(EditorTest, CounterFollowsTheCurrentRegionOnly)
{
    NFile* f = NewScreen(64, 16);
    control->AddProgram();
    control->AddRegion(RegionText);
    control->AddRegion(RegionText);
    NProgram* p = control->GetCurrentProgram();
    // Full-height 16 with width 16 gives 2 bytes x 16 rows = 32-byte pages, two in 64 bytes; at
    // height 8 the pages are 16 bytes, four of them. Only the selected region 0 sets the counter.
    p->regions[0]->SetWidth(16); // 32-byte pages: two of them
    p->regions[1]->SetHeight(8);
    p->regions[1]->SetWidth(16);
    p->regions[1]->SetX(32);     // 16-byte pages: four of them
    host->pages = QByteArray(64, '\0');
    control->SelectRegion(0, 0, 0);
    Pump();
    EXPECT_EQ(p->regions[1]->panel->pageCount, 4);
    EXPECT_TRUE(f->window->PagePanel->text().contains("1/2"));
    f->SetZoom(1); // every panel redraws
    Pump();
    EXPECT_TRUE(f->window->PagePanel->text().contains("1/2")) << f->window->PagePanel->text().toStdString();
}

// A program shown without a current region redraws its panels at their
// first page; the counter must not keep naming a page of the region shown
// before, nor of another program.
TEST_F(EditorTest, CounterIsClearedWhenAProgramIsShownWithoutItsRegion)
{
    NFile* f = NewScreen(64, 16);
    control->AddProgram();
    control->AddRegion(RegionText);
    control->AddProgram();
    NRegion* r = f->GetProgram(0)->regions[0].get();
    r->SetWidth(16); // 32-byte pages
    host->pages = QByteArray(3 * 32, '\0');
    control->SelectRegion(0, 0, 0);
    Pump();
    // Two next clicks take the three-page region from 1/3 to 3/3 before programs are selected.
    f->window->previewNextClick();
    f->window->previewNextClick();
    Pump();
    ASSERT_TRUE(f->window->PagePanel->text().contains("3/3"));

    for (int program : {0, 1}) {
        SCOPED_TRACE(program);
        // Showing either program without a current region resets the panel to page 0 and empties
        // the counter; selecting the region again brings back its page count.
        control->SelectProgram(0, program);
        Pump();
        EXPECT_EQ(r->panel->page, 0);
        EXPECT_TRUE(f->window->PagePanel->text().isEmpty()) << f->window->PagePanel->text().toStdString();
    }
    control->SelectRegion(0, 0, 0);
    Pump();
    EXPECT_TRUE(f->window->PagePanel->text().contains("/3")) << f->window->PagePanel->text().toStdString();
}

// Every program keeps its own current region; only the one of the program
// shown may set the counter, whatever redraws the others (a zoom change, a
// render that fails, the screen window shown again after a dialog).
TEST_F(EditorTest, CounterIgnoresTheCurrentRegionOfAProgramNotShown)
{
    NFile* f = NewScreen(64, 16);
    control->AddProgram();
    control->AddRegion(RegionText);
    control->AddProgram();
    control->AddRegion(RegionText);
    NRegion* hidden = f->GetProgram(0)->regions[0].get();
    NRegion* shown = f->GetProgram(1)->regions[0].get();
    hidden->SetWidth(16); // 32-byte pages
    // The shown region at 32x16 has 64-byte pages, four in 256 bytes, so the counter reads 1/4;
    // the hidden one would give a different count.
    shown->SetWidth(32);  // 64-byte pages
    host->pages = QByteArray(4 * 64, '\0');
    control->SelectRegion(0, 0, 0);
    control->SelectRegion(0, 1, 0);
    Pump();
    ASSERT_TRUE(f->window->PagePanel->text().contains("1/4")) << f->window->PagePanel->text().toStdString();

    // Each of these redraws a panel of the hidden program or all panels; the counter must stay at
    // the shown region's 1/4.
    const std::pair<const char*, std::function<void()>> redraws[] = {
        {"pages of the hidden program", [&] { hidden->RefreshPreview(); }},
        {"zoom change", [&] { f->SetZoom(2); }},
        {"fault in the hidden program", [&] { hidden->panel->ShowFault(QStringLiteral("cannot be shown")); }},
    };
    for (const auto& [name, redraw] : redraws) {
        SCOPED_TRACE(name);
        redraw();
        Pump();
        EXPECT_TRUE(f->window->PagePanel->text().contains("1/4")) << f->window->PagePanel->text().toStdString();
    }
}

TEST_F(EditorTest, PagesKeepTheirSizeWhenTheRegionChangesBeforeARender)
{
    // Until a region is rendered again after its rectangle changed, its
    // panel keeps showing the pages rendered for the old rectangle.
    NFile* f = NewScreen(64, 32);
    f->SetZoom(2);
    control->AddProgram();
    control->AddRegion(RegionHypertext);
    NRegion* r = control->GetCurrentRegion();
    r->SetWidth(16);
    r->SetHeight(16);
    control->SelectRegion(0, 0, 0);
    NPanel* panel = r->panel.get();
    // 16x16 LEDs is 2 bytes a row over 16 rows: 32-byte pages.
    ASSERT_EQ(panel->GetPageSize(), 32);

    QByteArray pages(3 * 32, '\0');
    pages[0] = char(0x80);          // LED (0, 0)
    // Byte 3 * 2 + 1 is row 3, second byte (LEDs 8 to 15), and 0x04 is its sixth bit: LED 13.
    pages[3 * 2 + 1] = char(0x04);  // LED (13, 3)
    host->pages = pages;
    r->RefreshPreview();
    Pump();
    ASSERT_EQ(panel->pageCount, 3);

    struct Step { const char* what; std::function<void()> change; int zoom; };
    const Step steps[] = {
        {"wider", [&] { r->SetWidth(24); }, 2},
        {"zoomed", [&] { f->SetZoom(3); }, 3},
        {"moved and taller", [&] { r->SetX(3); r->SetHeight(20); }, 3},
        {"zoomed again", [&] { f->SetZoom(2); }, 2},
    };
    for (const Step& s : steps) {
        s.change();
        Pump();
        const QImage shot = panel->grab().toImage();
        const int z = s.zoom;
        // The last LED row and column of the old size lie under the panel's
        // border at zoom 2.
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 15; ++x) {
                const bool lit = (x == 0 && y == 0) || (x == 13 && y == 3);
                const QPoint led(z * x + 1, z * y + 1);
                EXPECT_EQ(PixelOf(shot, led), lit ? kRed : kOff) << s.what << " LED " << x << "," << y;
            }
        }
    }
}

TEST(Balloon, MessagesStackAndExpire)
{
    QWidget anchor;
    anchor.resize(400, 300);
    anchor.show();
    NBalloon balloon(&anchor);
    // Two messages stack. The one with the shorter time expires first, leaving one, and the
    // balloon hides once both are gone.
    balloon.Show(QStringLiteral("first"), 150);
    balloon.Show(QStringLiteral("second"), 600);
    EXPECT_EQ(balloon.MessageCount(), 2);
    EXPECT_TRUE(balloon.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(balloon.MessageCount(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!balloon.isVisible(), 5000);
}

// A message shown at a point near the screen's edge, long or short, stays on
// the screen whole: long ones wrap, and the balloon moves back from the edge.
TEST(Balloon, StaysOnTheScreen)
{
    QWidget anchor;
    anchor.resize(400, 300);
    anchor.show();
    const QRect desktop = anchor.screen()->availableGeometry();
    const QString longText =
        QStringLiteral("Program 1 : the border pattern gives 4 bytes; width 1 and length 0 need more. ").repeated(3);
    struct Case {
        const char* what;
        QPoint at;
        QString text;
        bool oneLine;
    };
    // Each case opens a fresh balloon at a point near an edge or at the centre of the available
    // screen area.
    for (const Case& c :
         {Case{"short at the right edge", desktop.topRight() - QPoint(20, -40), QStringLiteral("Please select a program first."), true},
          Case{"long at the middle", desktop.center(), longText, false},
          Case{"long at the bottom right", desktop.bottomRight() - QPoint(30, 10), longText, false}}) {
        NBalloon balloon(&anchor);
        balloon.SetPosition(c.at);
        balloon.Show(c.text);
        // The whole frame, not only the text, must fit inside the available area.
        EXPECT_TRUE(desktop.contains(balloon.frameGeometry()))
            << c.what << ": balloon at " << balloon.frameGeometry().x() << "," << balloon.frameGeometry().y() << " size "
            << balloon.width() << "x" << balloon.height() << " on " << desktop.width() << "x" << desktop.height();
        const QLabel* label = balloon.findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        // The label must be at least as tall as its text needs at its width, so wrapped lines are
        // not cut off.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << c.what << ": the text is cut off";
        EXPECT_GE(label->height(), label->fontMetrics().height()) << c.what;
        if (c.oneLine) {
            // A short message must take fewer than two lines of height.
            EXPECT_LT(label->height(), 2 * label->fontMetrics().height()) << c.what << ": a short message wraps";
        }
    }
}
