// A small frameless popup near the bottom-right corner of its window that
// shows short messages; each stays a few seconds, and messages that arrive
// meanwhile stack below the earlier ones.
#pragma once

#include <QWidget>

class QVBoxLayout;

class NBalloon : public QWidget {
    Q_OBJECT
public:
    explicit NBalloon(QWidget* anchor);
    void Show(const QString& text, int milliseconds = 3000);
    int MessageCount() const;

private:
    void Place();
    QWidget* anchor_;
    QVBoxLayout* layout_;
};
