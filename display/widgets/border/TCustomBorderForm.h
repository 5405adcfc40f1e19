// The custom border-pattern editor: the user paints the program's own pattern
// cell by cell; OK saves it as a BMP into the program's border-pattern stream.
// Shown modally by the program frame.
#pragma once

#include "display/borderedit/CustomBorderEditor.h"

#include <QDialog>
#include <QLabel>

#include <array>
#include <functional>

class NStream;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace borderedit {

// The grid picture; passes the pointer to the editor.
class BorderImage : public QLabel {
public:
    explicit BorderImage(QWidget* parent) : QLabel(parent) {}
    std::function<void(QPoint, Qt::MouseButton)> onDown;
    std::function<void(QPoint)> onMove;
    std::function<void()> onUp;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace borderedit

class TCustomBorderForm : public QDialog {
public:
    // `stream` (the program's border-pattern stream) must outlive the window;
    // `getParam` looks captions up by key.
    TCustomBorderForm(NStream* stream, std::function<QString(const QString& key)> getParam,
                      QWidget* parent = nullptr);

    void SetMaxHeight(int maxBorderWidth);
    void ApplyCaptions();
    void FormShow();
    void widthEditChange();
    void btnRedClick(int tag);
    QColor CurrentColor() const { return borderedit::ColorOf(editor_.Color()); }
    void btnOKClick();

    borderedit::CustomBorderEditor& Editor() { return editor_; }

    QWidget* AdvPanel1;
    QLabel* widthLabel;
    QSpinBox* widthEdit;
    QLabel* heightLabel;
    QSpinBox* heightEdit;
    std::array<QToolButton*, 4> colorButtons{};  // btnRed, btnGreen, btnYellow, btnBlack
    QPushButton* btnOK;
    QWidget* AdvPanel2;
    borderedit::BorderImage* borderImage;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowGrid();

    borderedit::CustomBorderEditor editor_;
    std::function<QString(const QString&)> getParam_;
    bool loading_ = false;
};
