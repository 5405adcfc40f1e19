#include "NBalloon.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

NBalloon::NBalloon(QWidget* anchor)
    : QWidget(anchor, Qt::ToolTip | Qt::FramelessWindowHint), anchor_(anchor), layout_(new QVBoxLayout(this))
{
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

void NBalloon::SetPosition(const QPoint& screenPos)
{
    position_ = screenPos;
    if (isVisible())
        Place();
}

void NBalloon::Place()
{
    adjustSize();
    if (position_) {
        move(*position_);
        return;
    }
    if (!anchor_)
        return;
    const QPoint corner = anchor_->mapToGlobal(QPoint(anchor_->width(), anchor_->height()));
    move(corner - QPoint(width() + 16, height() + 40));
}
