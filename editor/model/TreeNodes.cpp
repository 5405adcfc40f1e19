/*
 * Builds and edits the items of a tree view's QStandardItemModel. Each node carries two integer
 * roles, a state index and an image index, and takes its icon from a provider function installed
 * through SetImageProvider. Nodes go under a parent item or, with none, at the root of the view's
 * model. MoveBefore takes a row out and inserts it again, then restores the view's current item
 * and the open nodes of the moved subtree. NameInLanguage swaps the leading word of a name made of
 * a word, a space and digits.
 */
#include "editor/model/TreeNodes.h"

#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <vector>

namespace treenodes {

namespace {
// Null until SetImageProvider is called; nodes added before then get no icon, and installing a
// provider later does not update them.
QIcon (*g_images)(int) = nullptr;

// Null when there is no view or its model is not a QStandardItemModel; AddNode then discards a
// root-level node.
QStandardItemModel* ModelOf(QTreeView* view)
{
    return view ? qobject_cast<QStandardItemModel*>(view->model()) : nullptr;
}

// Pre-order walk that stops at a closed or childless node, so open nodes beneath a closed one are
// not collected.
void CollectExpanded(const QTreeView& view, QStandardItem* node, std::vector<QStandardItem*>& out)
{
    if (!node->hasChildren() || !view.isExpanded(node->index()))
        return;
    out.push_back(node);
    for (int i = 0; i < node->rowCount(); ++i)
        if (QStandardItem* child = node->child(i))
            CollectExpanded(view, child, out);
}
} // namespace

QString NameInLanguage(const QString& name, const QString& before, const QString& now)
{
    // Example: name "Program 3", before "Program", now "Programme" gives "Programme 3"; an empty
    // before or now leaves the name as it is.
    if (before.isEmpty() || now.isEmpty() || !name.startsWith(before + QLatin1Char(' ')))
        return name;
    const QString number = name.mid(before.size() + 1);
    // A suffix with any non-digit, such as "3a", or an empty one, leaves the name unchanged.
    if (number.isEmpty() || !std::all_of(number.begin(), number.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return name;
    return now + QLatin1Char(' ') + number;
}

void SetImageProvider(QIcon (*provider)(int)) { g_images = provider; }

QStandardItem* AddNode(QTreeView* view, QStandardItem* parent, const QString& text, int imageIndex,
                       int stateIndex)
{
    auto* node = new QStandardItem(text);
    // Renamed in place; the main window decides whether a new text is taken.
    node->setEditable(true);
    node->setData(imageIndex, kImageIndexRole);
    node->setData(stateIndex, kStateIndexRole);
    if (g_images)
        node->setIcon(g_images(imageIndex));
    if (parent) {
        parent->appendRow(node);
    } else if (auto* model = ModelOf(view)) {
        model->appendRow(node);
    } else {
        // With no parent and no standard model the node has nowhere to go, so it is freed and the
        // caller gets null.
        delete node;
        return nullptr;
    }
    return node;
}

// Null gives -1; a node without the role reads 0.
int StateIndex(const QStandardItem* node) { return node ? node->data(kStateIndexRole).toInt() : -1; }

void SetStateIndex(QStandardItem* node, int index)
{
    if (node)
        node->setData(index, kStateIndexRole);
}

void RemoveNode(QStandardItem* node)
{
    if (!node)
        return;
    // Removing the row through its parent or model destroys the node and its children; only a node
    // in no model is deleted directly.
    if (QStandardItem* parent = node->parent())
        parent->removeRow(node->row());
    else if (node->model())
        node->model()->removeRow(node->row());
    else
        delete node;
}

void SelectNode(QTreeView* view, QStandardItem* node)
{
    if (view && node && node->model() == view->model())
        view->setCurrentIndex(node->index());
}

void MoveBefore(QTreeView* view, QStandardItem* node, QStandardItem* before)
{
    if (!node || !before || node == before)
        return;
    QStandardItem* parent = node->parent();
    QStandardItemModel* model = node->model();
    if (!model || before->parent() != parent)
        return;
    // Taking the row out moves the view's current index to a neighbour
    // behind the model's back; it is put back once the node is in place.
    const bool shown = ModelOf(view) == model;
    QStandardItem* current = shown ? model->itemFromIndex(view->currentIndex()) : nullptr;
    // The view forgets which of the taken nodes were open; they are opened
    // again once back.
    std::vector<QStandardItem*> open;
    if (shown)
        CollectExpanded(*view, node, open);
    // `to` is read after the take, so it already counts the removal: node at row 1, before at row
    // 4, then before is at row 3 and the node goes in at 3.
    const int from = node->row();
    QList<QStandardItem*> row = parent ? parent->takeRow(from) : model->takeRow(from);
    const int to = before->row();
    if (parent)
        parent->insertRow(to, row);
    else
        model->insertRow(to, row);
    // Indexes change on reinsertion, so the nodes are expanded only after the row is back.
    for (QStandardItem* item : open)
        view->expand(item->index());
    // The current item may lie in the moved subtree; it is restored only while it still belongs to
    // this model.
    if (current && current->model() == model)
        view->setCurrentIndex(current->index());
}

} // namespace treenodes
