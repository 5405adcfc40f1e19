// The main window's actions, menus, tool bars and the tree's pop-up menus,
// all made from the command table (MainCommands.cpp), with their captions.
#include "editor/app/TMainForm.h"

#include "editor/app/MainCommands.h"
#include "editor/app/MainFormParts.h"
#include "editor/app/MainImages.h"

#include "editor/model/NControl.h"

#include "ui/DirectionMarks.h"
#include "ui/Mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeView>

namespace {

// The main menu: File, Settings, Operations (the language menu and About
// follow them on the menu bar).
struct MenuSpec {
    const char* name;
    const char* title; // language key
};
constexpr MenuSpec kMainMenus[] = {{"fMenu", "mFile"}, {"sMenu", "mSetting"}, {"oMenu", "mOperate"}};

} // namespace

QAction* TMainForm::AddCommand(const MainCommand& command)
{
    auto* a = new QAction(this);
    a->setObjectName(QLatin1String(command.name));
    if (command.HasKey())
        a->setShortcut(QKeySequence(command.key));
    if (command.paneKey)
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (command.data >= 0)
        a->setData(command.data);
    switch (command.icon.kind) {
    case CommandIcon::Standard: a->setIcon(style()->standardIcon(QStyle::StandardPixmap(command.icon.which))); break;
    case CommandIcon::Image: a->setIcon(MainImage(command.icon.which)); break;
    case CommandIcon::None: break;
    }
    connect(a, &QAction::triggered, this, [this, run = command.run] {
        if (shutDown_)
            return;
        // Tool buttons and shortcuts leave the focus where it is: a number
        // still being typed in a frame is stored before the command reads
        // the document.
        if (control_)
            control_->CommitPendingEdits();
        run(*this);
    });
    actions_[a->objectName()] = a;
    return a;
}

QAction* TMainForm::Action(const QString& name) const
{
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

void TMainForm::BuildCommands()
{
    for (const MainCommand& command : CommandTable())
        AddCommand(command);
}

QWidget* TMainForm::PlaceWidget(CommandPlace place) const
{
    switch (place) {
    case CommandPlace::FileMenu: return fMenu_;
    case CommandPlace::SettingMenu: return sMenu_;
    case CommandPlace::OperateMenu: return oMenu_;
    case CommandPlace::MenuBar: return menuBar();
    case CommandPlace::AddBar: return addBar_;
    case CommandPlace::SendBar: return addiBar_;
    case CommandPlace::PreviewBar: return previewBar_;
    case CommandPlace::ScreenPopup: return fileMenu_;
    case CommandPlace::ProgramPopup: return progMenu_;
    case CommandPlace::AddRegionPopup: return ppAddRegion_;
    case CommandPlace::RegionPopup: return regionMenu_;
    }
    return nullptr;
}

void TMainForm::BuildMenus()
{
    // The main menu, then the language menu.
    QMenu** mainMenus[] = {&fMenu_, &sMenu_, &oMenu_};
    for (int i = 0; i < int(std::size(kMainMenus)); ++i) {
        QMenu* menu = menuBar()->addMenu(QString());
        menu->setObjectName(QLatin1String(kMainMenus[i].name));
        *mainMenus[i] = menu;
    }
    BuildLanguageMenu();

    // Tool bars.
    const std::pair<QToolBar**, const char*> bars[] = {
        {&addBar_, "addBar"}, {&addiBar_, "addiBar"}, {&previewBar_, "previewBar"}};
    for (const auto& [bar, name] : bars) {
        *bar = addToolBar(QString());
        (*bar)->setObjectName(QLatin1String(name));
    }
    for (QToolBar* bar : {addBar_, addiBar_, previewBar_}) {
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(20, 20));
        bar->setMovable(false);
    }

    // Pop-up menus of the tree; a program's opens with its "add region"
    // sub-menu.
    fileMenu_ = new QMenu(this);
    fileMenu_->setObjectName(QStringLiteral("fileMenu"));
    progMenu_ = new QMenu(this);
    progMenu_->setObjectName(QStringLiteral("progMenu"));
    ppAddRegion_ = progMenu_->addMenu(QString());
    ppAddRegion_->setObjectName(QStringLiteral("ppAddRegion"));
    regionMenu_ = new QMenu(this);
    regionMenu_->setObjectName(QStringLiteral("regionMenu"));

    // Every command in its place, in the table's order.
    for (const MainCommand& command : CommandTable()) {
        QWidget* place = PlaceWidget(command.place);
        if (command.separated)
            if (auto* menu = qobject_cast<QMenu*>(place))
                menu->addSeparator();
        place->addAction(actions_[QLatin1String(command.name)]);
    }
}

void TMainForm::ApplyCommandTexts()
{
    const auto t = [this](const char* key) { return GetParam(QLatin1String(key)); };
    for (const MainCommand& command : CommandTable()) {
        QAction* a = actions_[QLatin1String(command.name)];
        a->setText(command.textEnd ? ui::JoinLeftToRight(t(command.text), QLatin1String(command.textEnd))
                                   : t(command.text));
    }
    ppAddRegion_->setTitle(t("AddRegion"));
    QMenu* const mainMenus[] = {fMenu_, sMenu_, oMenu_};
    for (int i = 0; i < int(std::size(kMainMenus)); ++i)
        mainMenus[i]->setTitle(t(kMainMenus[i].title));
    lMenu_->setTitle(t("mLanguage"));
    // The language files carry no mnemonics: Alt+letter needs them.
    ui::MarkMnemonics(menuBar());
    for (QMenu* popup : {fileMenu_, progMenu_, regionMenu_})
        ui::MarkMnemonics(popup);
}

void TMainForm::UpdateCommands()
{
    for (const MainCommand& command : CommandTable())
        if (command.enabled)
            actions_[QLatin1String(command.name)]->setEnabled(command.enabled(*this));
}

void TMainForm::ShowTreeMenu(const QPoint& pos)
{
    const QModelIndex index = treeView->indexAt(pos);
    if (!index.isValid())
        return;
    if (treeView->currentIndex() != index)
        treeView->setCurrentIndex(index);
    QMenu* menus[] = {fileMenu_, progMenu_, regionMenu_};
    menus[std::min(mainform::NodeLevel(index), 2)]->popup(treeView->viewport()->mapToGlobal(pos));
}
