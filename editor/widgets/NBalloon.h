// A small frameless popup that shows short messages, near the bottom-right
// corner of its window or at a screen position set for it, and always inside
// the window when it fits there; each stays a few seconds, and messages that
// arrive meanwhile stack below the earlier ones.
#pragma once

#include <QWidget>

#include <optional>

class QVBoxLayout;

class NBalloon : public QWidget {
    Q_OBJECT
public:
    explicit NBalloon(QWidget* anchor);
    void Show(const QString& text, int milliseconds = 3000);
    int MessageCount() const;
    // Shows the messages with their top-left corner at `screenPos` from now
    // on (instead of the window's corner); right to left, their top-right
    // corner.
    void SetPosition(const QPoint& screenPos, Qt::LayoutDirection direction = Qt::LeftToRight);
    // Back to the window's corner.
    void ClearPosition();

private:
    void Place();
    QWidget* anchor_;
    QVBoxLayout* layout_;
    std::optional<QPoint> position_;
    Qt::LayoutDirection direction_ = Qt::LeftToRight;
};
