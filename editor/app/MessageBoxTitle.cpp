#include "editor/app/MessageBoxTitle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QWidget>

namespace {

// The window menu, three title-bar buttons and the frame's margins.
constexpr int kTitleBarDecorations = 140;

}  // namespace

void KeepTitleRoom(QWidget& window)
{
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + kTitleBarDecorations;
    // An empty row of the window's layout as wide as the title needs.
    auto* room = window.findChild<QWidget*>(QStringLiteral("titleRoom"), Qt::FindDirectChildrenOnly);
    if (!room) {
        auto* grid = qobject_cast<QGridLayout*>(window.layout());
        auto* box = qobject_cast<QBoxLayout*>(window.layout());
        if (!grid && !box)
            return;
        room = new QWidget(&window);
        room->setObjectName(QStringLiteral("titleRoom"));
        if (grid)
            grid->addWidget(room, grid->rowCount(), 0, 1, grid->columnCount());
        else
            box->addWidget(room);
    }
    room->setFixedSize(width, 0);
    // Made while the box is being shown: it is shown by hand.
    room->show();
}
