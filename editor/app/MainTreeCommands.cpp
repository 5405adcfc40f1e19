// The commands on the tree's nodes: delete, rename (with the in-place edit
// the window decides on), close a screen, open its folder; and following
// the tree's current node.
#include "editor/app/TMainForm.h"

#include "editor/app/MainFormParts.h"
#include "editor/app/StartupProjects.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"
#include "editor/model/NRegion.h"
#include "editor/model/TreeNodes.h"

#include "document/NSetting.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "document/XmlValues.h"
#include "ui/DirectionMarks.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QUrl>

using mainform::NodeLevel;

namespace {

// Hands a finished in-place edit to the main window instead of writing it
// into the model: the window decides whether the node takes the text.
class TreeEditDelegate : public QStyledItemDelegate {
public:
    TreeEditDelegate(TMainForm* form, QStandardItemModel* model) : QStyledItemDelegate(form), form_(form), model_(model) {}
    // Names read the same in either interface direction; the node keeps
    // the name itself, which is what an in-place edit starts from.
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        return ui::IsolatedName(QStyledItemDelegate::displayText(value, locale));
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // A name pasted or typed past the field's limit is cut: the user is
        // told at once, not left to find a shorter name.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            TMainForm* form = form_;
            connect(line, &QLineEdit::inputRejected, form, [form, line] {
                form->ShowBalloon(form->GetParam(QStringLiteral("NameCutAtLimit")).arg(line->maxLength()));
            });
        }
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        QStandardItem* node = model_->itemFromIndex(index);
        if (line && node)
            form_->treeViewEdited(node, line->text());
    }

private:
    TMainForm* form_;
    QStandardItemModel* model_;
};

} // namespace

void TMainForm::UseTreeEditDelegate()
{
    treeView->setItemDelegate(new TreeEditDelegate(this, qobject_cast<QStandardItemModel*>(treeView->model())));
}

void TMainForm::delUnitClick()
{
    const QModelIndex index = treeView->currentIndex();
    if (!index.isValid())
        return;
    switch (NodeLevel(index)) {
    case 1:
        if (control_->GetCurrentProgram() && Confirm(QStringLiteral("DeleteThisProgram")))
            control_->DeleteProgram();
        break;
    case 2:
        if (control_->GetCurrentRegion() && Confirm(QStringLiteral("DeleteThisRegion")))
            control_->DeleteRegion();
        break;
    default:
        break;
    }
}

void TMainForm::pfRenameClick()
{
    const QModelIndex index = treeView->currentIndex();
    if (index.isValid())
        treeView->edit(index);
}

bool TMainForm::treeViewEdited(QStandardItem* node, const QString& typed)
{
    // Characters the project file cannot carry would vanish at the next save
    // and the name would change on reopening: they never enter the name.
    const QString text = xmlvalues::XmlSafe(typed);
    if (!node || text.isEmpty() || !control_)
        return false;
    const QModelIndex index = node->index();
    const int level = NodeLevel(index);
    const auto state = [](const QModelIndex& i) { return i.data(treenodes::kStateIndexRole).toInt(); };
    TreeUpdateGuard guard(*this);
    if (level == 0) {
        NFile* f = control_->GetFile(state(index));
        const QString name = WithExtension(text, QStringLiteral(".kq3"));
        if (!f || !f->Rename(name))
            return false;
        node->setText(name);
        return true;
    }
    NFile* f = control_->GetFile(state(level == 1 ? index.parent() : index.parent().parent()));
    NProgram* p = f ? f->GetProgram(state(level == 1 ? index : index.parent())) : nullptr;
    if (!p)
        return false;
    if (level == 1) {
        p->document->name = text;
        node->setText(text);
        return true;
    }
    NRegion* r = p->GetRegion(state(index));
    if (!r)
        return false;
    r->document->name = text;
    node->setText(text);
    return true;
}

void TMainForm::pfOpenfolderClick() { prompts.openUrl(QUrl::fromLocalFile(setting_->projDir)); }

void TMainForm::pfCloseClick()
{
    const QModelIndex index = treeView->currentIndex();
    if (index.isValid() && NodeLevel(index) == 0)
        control_->CloseFile(index.data(treenodes::kStateIndexRole).toInt());
}

void TMainForm::treeViewChange(const QModelIndex& index)
{
    if (treeUpdating || shutDown_ || !index.isValid())
        return;
    const auto state = [](const QModelIndex& i) { return i.data(treenodes::kStateIndexRole).toInt(); };
    switch (NodeLevel(index)) {
    case 0: control_->SelectFile(state(index)); break;
    case 1: control_->SelectProgram(state(index.parent()), state(index)); break;
    default: control_->SelectRegion(state(index.parent().parent()), state(index.parent()), state(index)); break;
    }
}
