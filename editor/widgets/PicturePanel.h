// A plain panel that shows a background picture at its top-left corner on a
// solid colour: the screen window's LED area and the program canvas.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class PicturePanel : public QWidget {
    Q_OBJECT
public:
    explicit PicturePanel(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    void SetColor(const QColor& color);
    QColor Color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QColor color_{34, 34, 34};
};
