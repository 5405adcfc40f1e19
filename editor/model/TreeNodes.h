// Tree nodes of screens, programs and regions in the main window's tree
// model. A node's state index equals its object's index in the parent's list
// and its image index picks the icon.
#pragma once

#include <QStandardItem>
#include <QString>

class QTreeView;

namespace treenodes {

inline constexpr int kStateIndexRole = Qt::UserRole + 1;
inline constexpr int kImageIndexRole = Qt::UserRole + 2;

// Appends a node under `parent` (null: at root level of the view's model).
QStandardItem* AddNode(QTreeView* view, QStandardItem* parent, const QString& text, int imageIndex,
                       int stateIndex);
int StateIndex(const QStandardItem* node);
void SetStateIndex(QStandardItem* node, int index);
// Removes and destroys the node (and its children).
void RemoveNode(QStandardItem* node);
// Makes the node the view's current one.
void SelectNode(QTreeView* view, QStandardItem* node);
// Moves `node` to just before `before` (same parent); the view keeps its
// current node and the moved nodes stay open or closed.
void MoveBefore(QTreeView* view, QStandardItem* node, QStandardItem* before);

// `name` with `before` replaced by `now` when it is a name the program gave:
// `before`, a space and a number ("Program 3"); any other name unchanged.
QString NameInLanguage(const QString& name, const QString& before, const QString& now);

// The icon shown for an image index; the main window installs its list.
void SetImageProvider(QIcon (*provider)(int imageIndex));

} // namespace treenodes
