// Painting a border pattern cell by cell and saving it where the pattern
// library reads it.
#include "display/borderedit/CustomBorderEditor.h"
#include "display/pattern/BorderLibrary.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace borderedit;

namespace {

// The colours a painted cell can take in these tests.
const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kYellow(255, 255, 0), kBlack(0, 0, 0);

// Saves an image as BMP bytes into a stream for the editor to open.
NStream Bmp(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return NStream(bytes);
}

// A stored pattern: red diagonal on black, green in the last column.
QImage StoredPattern(int length, int width)
{
    QImage image(length, width, QImage::Format_RGB32);
    image.fill(kBlack);
    for (int y = 0; y < width; ++y) {
        image.setPixelColor(y, y, kRed);
        image.setPixelColor(length - 1, y, kGreen);
    }
    return image;
}

// The colour of cell (x, y) in the grid picture (its top-left pixel).
QColor Cell(const CustomBorderEditor& e, int x, int y)
{
    return e.Grid().pixelColor(x * kPitch, y * kPitch);
}

QPoint CellCentre(int x, int y)
{
    // Adding 8 lands in the middle of the 17-pixel cell, away from the grid lines.
    return {x * kPitch + 8, y * kPitch + 8};
}

bool AllBlack(const CustomBorderEditor& e)
{
    // Rows run over Width() and columns over Length(), as in the grid.
    for (int y = 0; y < e.Width(); ++y)
        for (int x = 0; x < e.Length(); ++x)
            if (Cell(e, x, y) != kBlack)
                return false;
    return true;
}

}  // namespace

TEST(CustomBorderEditor, GridIsCellsOnAnEighteenPixelPitchWithGreyLines)
{
    // 3 x 2 cells at an 18-pixel pitch make 54 x 36: each cell fills pixels 0 to 16, and the 18th
    // column and row are grid lines.
    const QImage picture = StoredPattern(3, 2);
    const QImage grid = DrawGrid(&picture, 3, 2);
    ASSERT_EQ(grid.size(), QSize(54, 36));
    EXPECT_EQ(grid.pixelColor(0, 0), kRed);
    EXPECT_EQ(grid.pixelColor(16, 16), kRed) << "17 x 17 cell";
    EXPECT_EQ(grid.pixelColor(17, 0), kGridGrey) << "18th column";
    EXPECT_EQ(grid.pixelColor(0, 17), kGridGrey) << "18th row";
    // Cell (1, 1) is on the red diagonal, (2, 1) in the green column, (1, 0) on neither.
    EXPECT_EQ(grid.pixelColor(18, 18), kRed);
    EXPECT_EQ(grid.pixelColor(2 * 18, 18), kGreen);
    EXPECT_EQ(grid.pixelColor(18, 0), kBlack);
    // A grid larger than the picture is black where the picture has no pixel.
    const QImage larger = DrawGrid(&picture, 5, 3);
    EXPECT_EQ(larger.pixelColor(4 * 18, 2 * 18), kBlack);
    EXPECT_EQ(DrawGrid(nullptr, 2, 1).pixelColor(18, 0), kBlack);
}

TEST(CustomBorderEditor, WindowSizeHasAFloor)
{
    // A 100 x 36 grid is raised to the 500 x 150 floor; a 64 x 16 grid is above it, so its window
    // is the grid plus the margins the expected values add up to.
    EXPECT_EQ(WindowSize({100, 36}, 3, 3, 20), QSize(500, 150));
    EXPECT_EQ(WindowSize({64 * 18, 16 * 18}, 3, 3, 20), QSize(64 * 18 + 6, 20 + 6 + 16 * 18 + 30));
}

TEST(CustomBorderEditor, StoredPatternOpensWithItsSizeAndCells)
{
    NStream stream = Bmp(StoredPattern(40, 6));
    CustomBorderEditor editor(&stream);
    EXPECT_EQ(editor.Length(), 40);
    EXPECT_EQ(editor.Width(), 6);
    editor.FormShow();
    EXPECT_EQ(editor.Grid().size(), QSize(40 * 18, 6 * 18));
    EXPECT_EQ(Cell(editor, 5, 5), kRed);
    EXPECT_EQ(Cell(editor, 39, 0), kGreen);
    EXPECT_EQ(Cell(editor, 4, 5), kBlack);

    // A screen whose widest border is 4 LEDs: the width drops to 4 and stays there.
    editor.SetMaxHeight(4);
    EXPECT_EQ(editor.Width(), 4);
    EXPECT_EQ(editor.MaxWidth(), 4);
    editor.FormShow();
    EXPECT_EQ(editor.Grid().size(), QSize(40 * 18, 4 * 18));
    // Unlike SizeChanged, lowering the limit keeps the cells that still fit, so (3, 3) on the
    // diagonal stays red.
    EXPECT_EQ(Cell(editor, 3, 3), kRed) << "the stored cells within the new size remain";
    // A later width above the limit is clamped to 4.
    editor.SizeChanged(40, 9);
    EXPECT_EQ(editor.Width(), 4);
}

TEST(CustomBorderEditor, EmptyOrUnreadableStreamStartsWithTheDefaults)
{
    NStream empty;
    // Starts with the BMP signature, so it is refused further into the reading.
    NStream garbage(QByteArray("BM not really a picture"));
    for (NStream* s : {&empty, &garbage}) {
        CustomBorderEditor editor(s);
        editor.FormShow();
        // Both fall back to a 32 x 4 grid with nothing painted.
        EXPECT_EQ(editor.Length(), 32);
        EXPECT_EQ(editor.Width(), 4);
        EXPECT_TRUE(AllBlack(editor));
    }
}

TEST(CustomBorderEditor, ResizingRedrawsEverythingBlack)
{
    NStream stream = Bmp(StoredPattern(40, 6));
    CustomBorderEditor editor(&stream);
    editor.FormShow();
    // Any SizeChanged, even by one LED, discards the painting.
    editor.SizeChanged(41, 6);
    EXPECT_EQ(editor.Grid().size(), QSize(41 * 18, 6 * 18));
    EXPECT_TRUE(AllBlack(editor)) << "the previous painting is gone";
    const struct {
        int length, width, expectLength, expectWidth;
    } clamps[] = {{0, 0, 1, 1}, {65, 17, 64, 16}, {64, 16, 64, 16}};
    for (const auto& c : clamps) {
        editor.SizeChanged(c.length, c.width);
        EXPECT_EQ(editor.Length(), c.expectLength);
        EXPECT_EQ(editor.Width(), c.expectWidth);
    }
}

TEST(CustomBorderEditor, DraggingWithTheLeftButtonPaintsEveryCellCrossed)
{
    NStream stream;
    CustomBorderEditor editor(&stream);
    editor.SizeChanged(8, 2);
    editor.SetColor(PaintYellow);
    editor.MouseDown(CellCentre(1, 0), Qt::LeftButton);
    // Steps of 5 pixels from x = 26 to 80: on row 0 (y = 8) while x < 54, then on row 1 (y = 26);
    // x = 26..51 crosses cells 1 and 2, x = 56..76 cells 3 and 4.
    for (int px = CellCentre(1, 0).x(); px <= CellCentre(4, 1).x(); px += 5)
        editor.MouseMove({px, px < 3 * kPitch ? 8 : 26});
    editor.MouseUp();
    for (int x = 1; x <= 2; ++x)
        EXPECT_EQ(Cell(editor, x, 0), kYellow) << x;
    for (int x = 3; x <= 4; ++x)
        EXPECT_EQ(Cell(editor, x, 1), kYellow) << x;
    EXPECT_EQ(Cell(editor, 0, 0), kBlack);
    EXPECT_EQ(Cell(editor, 5, 1), kBlack);
    // Column kPitch + 17 is the grid line right of cell 1; painting fills only the 17 x 17 cell.
    EXPECT_EQ(editor.Grid().pixelColor(kPitch + 17, 0), kGridGrey) << "the grid lines stay grey";

    // Moving after the button is released paints nothing.
    editor.MouseMove(CellCentre(6, 0));
    EXPECT_EQ(Cell(editor, 6, 0), kBlack);
    // The right button paints nothing, not even when dragged.
    editor.MouseDown(CellCentre(7, 0), Qt::RightButton);
    editor.MouseMove(CellCentre(7, 1));
    EXPECT_EQ(Cell(editor, 7, 0), kBlack);
    EXPECT_EQ(Cell(editor, 7, 1), kBlack);
}

TEST(CustomBorderEditor, PointerOnAGridLineOrOffThePicture)
{
    NStream stream;
    CustomBorderEditor editor(&stream);
    editor.SizeChanged(3, 1);
    editor.SetColor(PaintGreen);
    // (17, 17) lies on both grid lines of cell (0, 0).
    editor.MouseDown({17, 17}, Qt::LeftButton);  // the grid line belongs to the cell before it
    EXPECT_EQ(Cell(editor, 0, 0), kGreen);
    editor.SetColor(PaintRed);
    // A drag that leaves the picture paints nothing out there, and nothing
    // of the edge cells either.
    for (QPoint p : {QPoint(-5, 8), QPoint(8, -1), QPoint(3 * kPitch, 8), QPoint(8, kPitch), QPoint(-20, -20)})
        editor.MouseMove(p);
    EXPECT_EQ(Cell(editor, 0, 0), kGreen);
    EXPECT_EQ(Cell(editor, 2, 0), kBlack);
    // Points outside the picture leave its size alone.
    EXPECT_EQ(editor.Grid().size(), QSize(54, 18));
}

TEST(CustomBorderEditor, ConfirmWritesThePaintedColoursAsABmp)
{
    NStream stream = Bmp(StoredPattern(40, 6));
    CustomBorderEditor editor(&stream);
    editor.FormShow();
    // Shrinking to 12 x 2 blacks out the stored pattern, so only the cells painted below are
    // saved.
    editor.SizeChanged(12, 2);
    editor.SetColor(PaintYellow);
    editor.MouseDown(CellCentre(0, 0), Qt::LeftButton);
    editor.MouseUp();
    editor.SetColor(PaintGreen);
    editor.MouseDown(CellCentre(11, 1), Qt::LeftButton);
    editor.MouseUp();
    editor.SetColor(PaintRed);
    editor.MouseDown(CellCentre(5, 0), Qt::LeftButton);
    // A colour change during a drag applies to the next move, even over a cell already painted.
    editor.SetColor(PaintBlack);
    editor.MouseMove(CellCentre(5, 0));  // painted over in black again
    editor.MouseUp();
    ASSERT_TRUE(editor.Confirm());

    ASSERT_TRUE(stream.Bytes().startsWith("BM"));
    QImage saved;
    ASSERT_TRUE(saved.loadFromData(stream.Bytes(), "BMP"));
    ASSERT_EQ(saved.size(), QSize(12, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 12; ++x) {
            const QColor expected = (x == 0 && y == 0) ? kYellow : (x == 11 && y == 1) ? kGreen : kBlack;
            EXPECT_EQ(saved.pixelColor(x, y), expected) << x << "," << y;
        }

    // The pattern library reads the saved picture: yellow lights both planes.
    QString libraryError;
    // The library has to be loaded before its functions are called; on failure its message is
    // printed.
    ASSERT_TRUE(pattern::LoadBorderLibrary(&libraryError)) << libraryError.toStdString();
    EXPECT_EQ(pattern::get_magic_border_length_from_bmp(stream), 12);
    EXPECT_EQ(pattern::get_magic_border_width_from_bmp(stream), 2);
    NStream data;
    // Length 12 gives rowBytes (12 + 7) / 8 = 2, so each plane is 2 rows of 2 bytes and the data 8
    // bytes.
    ASSERT_EQ(pattern::get_magic_data_from_bmp(stream, data), 8);
    // Red plane first: yellow at (0, 0) sets bit 7 of row 0's first byte. In the green plane
    // yellow sets that bit again, and green at (11, 1) sets 0x80 >> 3 = 0x10 in row 1's second
    // byte.
    EXPECT_EQ(data.Bytes(), QByteArray("\x80\x00\x00\x00" "\x80\x00\x00\x10", 8));
}
