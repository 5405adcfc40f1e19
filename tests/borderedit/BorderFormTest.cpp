// The editor window: its edits follow the stored pattern, mouse input reaches
// the grid, and only OK writes the stream.
#include "display/widgets/border/TCustomBorderForm.h"

#include "tests/support/DateTimeFieldInput.h"
#include "tests/support/TypedDigits.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Saves a one-colour picture as BMP into an in-memory stream; its width is the pattern length and
// its height the border width.
NStream Bmp(int length, int width, const QColor& fill)
{
    QImage image(length, width, QImage::Format_RGB32);
    image.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return NStream(bytes);
}

// A move carries no button of its own but holds `button` down, so a move with LeftButton is a drag
// and one with NoButton is plain hovering; a release holds nothing.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Wraps each string the form looks up in angle brackets, so the tests can see that the title and
// OK text come through it.
QString Key(const QString& key)
{
    return QStringLiteral("<") + key + QStringLiteral(">");
}

}  // namespace

TEST(CustomBorderForm, OpensOnTheStoredPatternAndLimitsTheBorderWidth)
{
    NStream stream = Bmp(40, 6, QColor(0, 255, 0));
    TCustomBorderForm form(&stream, Key);
    // widthEdit shows the pattern length and heightEdit the border width.
    EXPECT_EQ(form.widthEdit->value(), 40);
    EXPECT_EQ(form.heightEdit->value(), 6);
    // A limit below the stored width lowers both the value and the box's maximum.
    form.SetMaxHeight(4);
    EXPECT_EQ(form.heightEdit->value(), 4);
    EXPECT_EQ(form.heightEdit->maximum(), 4);
    form.show();
    EXPECT_EQ(form.windowTitle(), "<Custom>");
    EXPECT_EQ(form.btnOK->text(), "<OK>");
    // Cells are 18 pixels apart, so 40 x 4 cells give 720 x 72; (39 * 18, 3 * 18) is the top-left
    // pixel of the last cell in the last row.
    EXPECT_EQ(form.borderImage->size(), QSize(40 * 18, 4 * 18));
    EXPECT_EQ(form.Editor().Grid().pixelColor(39 * 18, 3 * 18), QColor(0, 255, 0));
    EXPECT_TRUE(form.colorButtons[0]->isChecked());

    // Changing the length redraws the whole grid black.
    form.widthEdit->setValue(41);
    EXPECT_EQ(form.borderImage->size(), QSize(41 * 18, 4 * 18));
    EXPECT_EQ(form.Editor().Grid().pixelColor(0, 0), QColor(0, 0, 0));
}

TEST(CustomBorderForm, ColourButtonsAreExclusiveAndMousePaints)
{
    NStream stream;
    TCustomBorderForm form(&stream, {});
    form.show();
    form.colorButtons[2]->click();  // yellow
    for (int tag = 0; tag < 4; ++tag)
        EXPECT_EQ(form.colorButtons[std::size_t(tag)]->isChecked(), tag == 2);
    EXPECT_EQ(form.CurrentColor(), QColor(255, 255, 0));

    // Cell = pixel / 18: the press at 8 and the drag to 30 paint cells 0 and 1; the hover at 44
    // (cell 2) and the right press at 62 (cell 3) paint nothing.
    Mouse(form.borderImage, QEvent::MouseButtonPress, {8, 8}, Qt::LeftButton);
    Mouse(form.borderImage, QEvent::MouseMove, {30, 8}, Qt::LeftButton);
    Mouse(form.borderImage, QEvent::MouseButtonRelease, {30, 8}, Qt::LeftButton);
    Mouse(form.borderImage, QEvent::MouseMove, {44, 8}, Qt::NoButton);
    Mouse(form.borderImage, QEvent::MouseButtonPress, {62, 8}, Qt::RightButton);
    const QImage& grid = form.Editor().Grid();
    EXPECT_EQ(grid.pixelColor(0, 0), QColor(255, 255, 0));
    EXPECT_EQ(grid.pixelColor(18, 0), QColor(255, 255, 0));
    EXPECT_EQ(grid.pixelColor(36, 0), QColor(0, 0, 0));
    EXPECT_EQ(grid.pixelColor(54, 0), QColor(0, 0, 0));
}

TEST(CustomBorderForm, OnlyOkWritesTheStream)
{
    NStream stream = Bmp(5, 2, QColor(255, 0, 0));
    const QByteArray before = stream.Bytes();
    {
        // This form is rejected and destroyed inside the scope before the stream is compared.
        TCustomBorderForm form(&stream, {});
        form.show();
        form.widthEdit->setValue(7);
        form.reject();
    }
    EXPECT_EQ(stream.Bytes(), before);

    TCustomBorderForm form(&stream, {});
    form.show();
    // The new border width redraws the grid black, so the saved picture no longer holds the red
    // fill.
    form.heightEdit->setValue(3);
    form.btnOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    QImage saved;
    ASSERT_TRUE(saved.loadFromData(stream.Bytes(), "BMP"));
    EXPECT_EQ(saved.size(), QSize(5, 3));
    EXPECT_EQ(saved.pixelColor(0, 0), QColor(0, 0, 0));
}

// The border's length typed on a Persian keyboard in a right-to-left window:
// Ctrl+Z takes the typed digits back as it does ASCII ones, and OK stores the
// length the box then shows.
TEST(CustomBorderForm, PersianDigitsTypedIntoTheLengthAreTakenBackByUndo)
{
    // Held for the whole test; the assertion below checks that the form opened right-to-left.
    const testsupport::RightToLeftInterface rtl;
    NStream stream = Bmp(5, 2, QColor(255, 0, 0));
    TCustomBorderForm form(&stream, {});
    form.show();
    ASSERT_TRUE(form.isRightToLeft());
    QSpinBox* length = form.widthEdit;
    ASSERT_EQ(length->value(), 5);
    // Three spellings of 20, as the assertion shows: ASCII digits and two non-ASCII digit strings.
    // selectAll makes each typing replace the whole value.
    for (const char16_t* typed : {u"20", u"\u06F2\u06F0", u"\u0662\u06F0"}) {
        SCOPED_TRACE(QString::fromUtf16(typed).toStdString());
        length->selectAll();
        testsupport::TypeKeys(length, QString::fromUtf16(typed));
        ASSERT_EQ(length->value(), 20);
        // Undo has to restore both the text and the value to the 5 the form opened with.
        QTest::keyClick(length, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(length->text(), QStringLiteral("5")) << "the typed digits taken back";
        EXPECT_EQ(length->value(), 5);
    }
    length->selectAll();
    // A single non-ASCII digit; the saved width of 7 shows it was read as seven and that OK stores
    // the value the box shows.
    testsupport::TypeKeys(length, QString::fromUtf16(u"\u06F7"));
    form.btnOK->click();
    QImage saved;
    ASSERT_TRUE(saved.loadFromData(stream.Bytes(), "BMP"));
    EXPECT_EQ(saved.width(), 7);
}
