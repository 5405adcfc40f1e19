#include "ui/FileDialogs.h"

#include "ui/DirectionMarks.h"
#include "ui/InterfaceLocale.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyledItemDelegate>

namespace ui {

namespace {

// The file list's columns as QFileSystemModel numbers them.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

// The dialog's files with their dates and sizes in the interface's locale
// (the locale chosen when the dialog is made).
class InterfaceLocaleFiles : public QIdentityProxyModel {
public:
    explicit InterfaceLocaleFiles(QObject* parent) : QIdentityProxyModel(parent), locale_(InterfaceLocale()) {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && (index.column() == kDateColumn || index.column() == kSizeColumn))
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                if (index.column() == kDateColumn)
                    return locale_.toString(files->lastModified(source), QLocale::ShortFormat);
                // Folders have no size shown.
                if (!files->isDir(source))
                    return locale_.formattedDataSize(files->size(source));
            }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QLocale locale_;
};

// File names read in the direction of their first letter, whatever the
// view's: a Latin name in a right-to-left list keeps a leading or trailing
// dot or digit where it is written. Only the text painted changes; the
// dialog reads the names from the model.
class IsolatedNames : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == 0 && !option->text.isEmpty())
            option->text = IsolatedName(option->text);
    }
};

// Texts drawn left to right whatever the layout's direction. The dialog's
// path box paints its text with the application's direction even when the
// box is laid out left to right, and a right-to-left paragraph moves a path's
// leading "/" to its far end.
class LeftToRightTexts : public QProxyStyle {
public:
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole role) const override
    {
        QProxyStyle::drawItemText(painter, rect, flags | Qt::TextForceLeftToRight, palette, enabled, text, role);
    }
};

QString FirstSelected(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

}  // namespace

void PrepareFileDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new InterfaceLocaleFiles(&dialog));
    // A path is written left to right in every language.
    for (const char* name : {"lookInCombo", "fileNameEdit"})
        if (auto* path = dialog.findChild<QWidget*>(QLatin1String(name)))
            path->setLayoutDirection(Qt::LeftToRight);
    if (auto* lookIn = dialog.findChild<QWidget*>(QStringLiteral("lookInCombo"))) {
        auto* style = new LeftToRightTexts;
        style->setParent(lookIn);
        lookIn->setStyle(style);
    }
    for (const char* name : {"listView", "treeView"})
        if (auto* view = dialog.findChild<QAbstractItemView*>(QLatin1String(name)))
            view->setItemDelegate(new IsolatedNames(view));
}

QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    PrepareFileDialog(dialog);
    return FirstSelected(dialog);
}

QString SaveFileName(QWidget* parent, const QString& caption, const QString& path, const QString& filter)
{
    const QFileInfo start(path);
    const bool folder = path.isEmpty() || start.isDir();
    QFileDialog dialog(parent, caption, folder ? path : start.absolutePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    PrepareFileDialog(dialog);
    if (!folder)
        dialog.selectFile(start.fileName());
    return FirstSelected(dialog);
}

QString ExistingFolder(QWidget* parent, const QString& caption, const QString& dir)
{
    QFileDialog dialog(parent, caption, dir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    PrepareFileDialog(dialog);
    return FirstSelected(dialog);
}

}  // namespace ui
