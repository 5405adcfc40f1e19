/*
 * Walks the layouts under a root depth first, through CollectLayout and CollectWidget calling each
 * other, and gathers the Tab-focusable widgets into one vector in reading order;
 * FollowLayoutTabOrder then links each neighbouring pair. ItemsInOrder decides the order inside
 * one layout by sorting its items on row, column and insertion index.
 */
#include "ui/TabOrder.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <tuple>
#include <vector>

namespace ui {
namespace {

// Declared ahead because CollectLayout, defined first, recurses into it.
void CollectWidget(QWidget* w, std::vector<QWidget*>& out);

// The layout's items in reading order.
std::vector<QLayoutItem*> ItemsInOrder(QLayout* layout)
{
    struct Placed {
        int row;
        int column;
        int index;
        QLayoutItem* item;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < layout->count(); ++i) {
        int row = 0;
        // Box and other layouts keep row 0 and use the item index as column, so they stay in
        // insertion order.
        int column = i;
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
            QFormLayout::ItemRole role{};
            form->getItemPosition(i, &row, &role);
            // Roles go label, field, spanning, so in one form row the label sorts before the
            // field.
            column = int(role);
        }
        placed.push_back({row, column, i, layout->itemAt(i)});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        // The index breaks ties: two items both placed at cell (0,0) of a grid keep their
        // insertion order.
        return std::tie(a.row, a.column, a.index) < std::tie(b.row, b.column, b.index);
    });
    std::vector<QLayoutItem*> items;
    for (const Placed& p : placed)
        items.push_back(p.item);
    return items;
}

void CollectLayout(QLayout* layout, std::vector<QWidget*>& out)
{
    for (QLayoutItem* item : ItemsInOrder(layout)) {
        if (QWidget* w = item->widget())
            CollectWidget(w, out);
        else if (QLayout* inner = item->layout())
            CollectLayout(inner, out);
    }
}

void CollectWidget(QWidget* w, std::vector<QWidget*>& out)
{
    // A separate window keeps its own tab chain and is left out.
    if (!w || w->isWindow())
        return;
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        out.push_back(tabs);
        for (int i = 0; i < tabs->count(); ++i)
            CollectWidget(tabs->widget(i), out);
        return;
    }
    if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
        for (int i = 0; i < stack->count(); ++i)
            CollectWidget(stack->widget(i), out);
        return;
    }
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
        CollectWidget(scroll->widget(), out);
        return;
    }
    // Only policies that include TabFocus are chained, so a click-only control is skipped while
    // its children are still collected.
    if (w->focusPolicy() & Qt::TabFocus)
        out.push_back(w);
    if (QLayout* layout = w->layout())
        CollectLayout(layout, out);
}

} // namespace

void FollowLayoutTabOrder(QWidget* root)
{
    if (!root || !root->layout())
        return;
    std::vector<QWidget*> chain;
    CollectLayout(root->layout(), chain);
    // Each call puts chain[i] right after chain[i-1]; with fewer than two controls the loop does
    // nothing.
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

} // namespace ui
