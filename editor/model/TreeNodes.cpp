#include "TreeNodes.h"

#include <QStandardItemModel>
#include <QTreeView>

namespace treenodes {

namespace {
QIcon (*g_images)(int) = nullptr;

QStandardItemModel* ModelOf(QTreeView* view)
{
    return view ? qobject_cast<QStandardItemModel*>(view->model()) : nullptr;
}
} // namespace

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
        delete node;
        return nullptr;
    }
    return node;
}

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
    QStandardItem* current = ModelOf(view) == model ? model->itemFromIndex(view->currentIndex()) : nullptr;
    const int from = node->row();
    QList<QStandardItem*> row = parent ? parent->takeRow(from) : model->takeRow(from);
    const int to = before->row();
    if (parent)
        parent->insertRow(to, row);
    else
        model->insertRow(to, row);
    if (current && current->model() == model)
        view->setCurrentIndex(current->index());
}

} // namespace treenodes
