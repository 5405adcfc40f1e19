/*
 * A tooltip-style window holding a vertical stack of labels, each removed by its own single-shot
 * timer. Place sizes and positions the window after every message added or removed and every
 * position change while shown; the window hides when its last label goes.
 */
#include "editor/widgets/NBalloon.h"

#include "ui/KeptInside.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

NBalloon::NBalloon(QWidget* anchor)
    : QWidget(anchor, Qt::ToolTip | Qt::FramelessWindowHint), anchor_(anchor), layout_(new QVBoxLayout(this))
{
    // Showing a message does not take focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("NBalloon { background: #ffffe1; border: 1px solid #808080; }"
                                 "QLabel { color: #202020; padding: 2px 6px; }"));
    layout_->setContentsMargins(4, 4, 4, 4);
    layout_->setSpacing(2);
}

int NBalloon::MessageCount() const { return layout_->count(); }

void NBalloon::Show(const QString& text, int milliseconds)
{
    auto* label = new QLabel(text, this);
    layout_->addWidget(label);
    // The timer is tied to the label, so it does not fire for a label already destroyed; the label
    // is the balloon's child, so `this` outlives it.
    QTimer::singleShot(milliseconds, label, [this, label] {
        layout_->removeWidget(label);
        label->deleteLater();
        if (layout_->count() == 0)
            hide();
        else
            Place();
    });
    Place();
    show();
}

void NBalloon::SetPosition(const QPoint& screenPos, Qt::LayoutDirection direction)
{
    position_ = screenPos;
    direction_ = direction;
    if (isVisible())
        Place();
}

void NBalloon::ClearPosition()
{
    position_.reset();
    if (isVisible())
        Place();
}

void NBalloon::Place()
{
    // The set position picks the screen, else the anchor's; with neither, the desktop rectangle is
    // empty and nothing wraps or is clamped.
    const QScreen* screen = position_ ? QGuiApplication::screenAt(*position_) : nullptr;
    if (!screen && anchor_)
        screen = anchor_->screen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect();
    // A long report (a path, a model's limits) wraps instead of running off
    // the screen; a short one keeps its single line.
    if (!desktop.isEmpty()) {
        setMaximumWidth(desktop.width() * 2 / 3);
        const int room = maximumWidth() - layout_->contentsMargins().left() - layout_->contentsMargins().right();
        for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            // Wrapping is turned off first so sizeHint measures the single-line width. Example: a
            // 1920-pixel screen gives a maximum of 1280, minus 4 and 4 margins a room of 1272; a
            // wider label wraps.
            label->setWordWrap(false);
            label->setWordWrap(label->sizeHint().width() > room);
        }
    }
    adjustSize();
    QPoint topLeft;
    if (position_)
        topLeft = direction_ == Qt::RightToLeft ? *position_ - QPoint(width() - 1, 0) : *position_;
    else if (anchor_)
        topLeft = anchor_->mapToGlobal(QPoint(anchor_->width(), anchor_->height())) - QPoint(width() + 16, height() + 40);
    else
        return;
    // Inside the window where the user looks, when the balloon fits there.
    QRect room = desktop;
    if (anchor_) {
        const QRect window(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
        const QRect inside = desktop.isEmpty() ? window : window.intersected(desktop);
        // The window is used only when the whole balloon fits in its part on screen; otherwise it
        // is kept inside the screen alone.
        if (inside.width() >= width() && inside.height() >= height())
            room = inside;
    }
    move(room.isEmpty() ? topLeft : ui::KeptInside(QRect(topLeft, size()), room));
}
