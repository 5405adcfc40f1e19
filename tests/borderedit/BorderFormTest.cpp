// The editor window: its edits follow the stored pattern, mouse input reaches
// the grid, and only OK writes the stream.
#include "display/widgets/border/TCustomBorderForm.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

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

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

QString Key(const QString& key)
{
    return QStringLiteral("<") + key + QStringLiteral(">");
}

}  // namespace

TEST(CustomBorderForm, OpensOnTheStoredPatternAndLimitsTheBorderWidth)
{
    NStream stream = Bmp(40, 6, QColor(0, 255, 0));
    TCustomBorderForm form(&stream, Key);
    EXPECT_EQ(form.widthEdit->value(), 40);
    EXPECT_EQ(form.heightEdit->value(), 6);
    form.SetMaxHeight(4);
    EXPECT_EQ(form.heightEdit->value(), 4);
    EXPECT_EQ(form.heightEdit->maximum(), 4);
    form.show();
    EXPECT_EQ(form.windowTitle(), "<Custom>");
    EXPECT_EQ(form.btnOK->text(), "<OK>");
    EXPECT_EQ(form.borderImage->size(), QSize(40 * 18, 4 * 18));
    EXPECT_EQ(form.Editor().Grid().pixelColor(39 * 18, 3 * 18), QColor(0, 255, 0));
    EXPECT_TRUE(form.colorButtons[0]->isChecked());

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
        TCustomBorderForm form(&stream, {});
        form.show();
        form.widthEdit->setValue(7);
        form.reject();
    }
    EXPECT_EQ(stream.Bytes(), before);

    TCustomBorderForm form(&stream, {});
    form.show();
    form.heightEdit->setValue(3);
    form.btnOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    QImage saved;
    ASSERT_TRUE(saved.loadFromData(stream.Bytes(), "BMP"));
    EXPECT_EQ(saved.size(), QSize(5, 3));
    EXPECT_EQ(saved.pixelColor(0, 0), QColor(0, 0, 0));
}
