#include "editor/app/MessageBoxTitle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>

namespace {

// The window menu, three title-bar buttons and the frame's margins.
constexpr int kTitleBarDecorations = 140;

}  // namespace

void KeepTitleRoom(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + kTitleBarDecorations;
    // An empty row of the box's grid as wide as the title needs.
    auto* room = box.findChild<QWidget*>(QStringLiteral("titleRoom"), Qt::FindDirectChildrenOnly);
    if (!room) {
        room = new QWidget(&box);
        room->setObjectName(QStringLiteral("titleRoom"));
        grid->addWidget(room, grid->rowCount(), 0, 1, grid->columnCount());
    }
    room->setFixedSize(width, 0);
    // Made while the box is being shown: it is shown by hand.
    room->show();
}
