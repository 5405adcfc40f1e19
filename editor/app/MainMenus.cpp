// The main window's actions, menus, tool bars and the tree's pop-up menus.
#include "TMainForm.h"

#include "MainFormParts.h"
#include "MainImages.h"

#include "model/NControl.h"
#include "model/NProgram.h"

#include "NLanguage.h"
#include "NkqRegion.h"
#include "TNAboutForm.h"
#include "TSysSettingForm.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeView>

QAction* TMainForm::AddCommand(const char* name, std::function<void()> handler, const QKeySequence& shortcut)
{
    auto* a = new QAction(this);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    connect(a, &QAction::triggered, this, [this, handler = std::move(handler)] {
        if (shutDown_)
            return;
        // Tool buttons and shortcuts leave the focus where it is: a number
        // still being typed in a frame is stored before the command reads
        // the document.
        if (control_)
            control_->CommitPendingEdits();
        handler();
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
    QStyle* st = style();
    const auto icon = [st](QStyle::StandardPixmap p) { return st->standardIcon(p); };

    // Commands.
    AddCommand("fNew", [this] { fNewClick(); }, QKeySequence(Qt::CTRL | Qt::Key_N))->setIcon(icon(QStyle::SP_FileIcon));
    AddCommand("fOpen", [this] { fOpenClick(); }, QKeySequence(Qt::CTRL | Qt::Key_O))->setIcon(icon(QStyle::SP_DialogOpenButton));
    AddCommand("fSave", [this] { fSaveClick(); }, QKeySequence(Qt::CTRL | Qt::Key_S))->setIcon(icon(QStyle::SP_DialogSaveButton));
    AddCommand("pfSave", [this] { fSaveClick(); });
    AddCommand("fSaveAs", [this] { fSaveAsClick(); }, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    AddCommand("fExportKQS", [this] { fExportKQSClick(); });
    AddCommand("fExit", [this] { close(); });
    AddCommand("sScreen", [this] { sScreenClick(); }, QKeySequence(Qt::Key_F5));
    AddCommand("sComm", [this] { RunWindow(windows.commSettings); }, QKeySequence(Qt::Key_F6));
    AddCommand("sSystem", [this] {
        if (sysSettingForm_)
            sysSettingForm_->exec();
    }, QKeySequence(Qt::Key_F7));
    AddCommand("sParamRead", [this] { sParamReadClick(); }, QKeySequence(Qt::Key_F8));
    for (const char* n : {"oSendProj", "sendProj", "pfSendFile"})
        AddCommand(n, [this] { sendProjClick(); })->setIcon(icon(QStyle::SP_ArrowUp));
    AddCommand("oMultipeSend", [this] { RunWindow(windows.multiSend); });
    AddCommand("oClearData", [this] { oClearDataClick(); });
    for (const char* n : {"oExportToUDisk", "exportFile"})
        AddCommand(n, [this] { exportFileClick(); })->setIcon(icon(QStyle::SP_DriveFDIcon));
    AddCommand("oIPSetting", [this] { RunWindow(windows.ipSettings); });
    AddCommand("oTimeSetting", [this] { RunWindow(windows.timeSetting); });
    AddCommand("oLumiSetting", [this] { RunWindow(windows.lumiSetting); });
    AddCommand("oTimingSetting", [this] { RunWindow(windows.timingSetting); });
    AddCommand("oScreenTest", [this] { RunWindow(windows.screenTest); });
    AddCommand("oUpdateFirmware", [this] { oUpdateFirmwareClick(); });
    AddCommand("aMenu", [this] {
        if (aboutForm_)
            aboutForm_->exec();
    });
    for (const char* n : {"addProg", "pfAddProg"})
        AddCommand(n, [this] { control_->AddProgram(); })->setIcon(MainImage(1));
    const std::pair<const char*, std::uint32_t> regionCommands[] = {
        {"addText", RegionText},         {"ppAddText", RegionText}, {"addHypertext", RegionHypertext},
        {"ppAddHypertext", RegionHypertext}, {"addTime", RegionTime}, {"ppAddTime", RegionTime},
        {"addClock", RegionClock},       {"addCount", RegionCountDown}, {"addTemp", RegionTemperature},
    };
    for (const auto& [n, type] : regionCommands) {
        const std::uint32_t t = type;
        QAction* a = AddCommand(n, [this, t] { control_->AddRegion(t); });
        a->setData(int(t));
        a->setIcon(MainImage(t == RegionText ? 2 : t == RegionHypertext ? 3 : t == RegionTime ? 4
                            : t == RegionClock ? 16 : t == RegionCountDown ? 23 : 25));
    }
    for (const char* n : {"delUnit", "ppDelete", "prDelete"})
        AddCommand(n, [this] { delUnitClick(); })->setIcon(icon(QStyle::SP_TrashIcon));
    AddCommand("adjustTime", [this] { adjustTimeClick(); })->setIcon(icon(QStyle::SP_BrowserReload));
    AddCommand("preveiwBtn", [this] { preveiwBtnClick(); })->setIcon(icon(QStyle::SP_MediaPlay));
    for (const char* n : {"pfRename", "ppRename", "prRename"})
        AddCommand(n, [this] { pfRenameClick(); });
    AddCommand("pfOpenfolder", [this] { pfOpenfolderClick(); });
    AddCommand("pfClose", [this] { pfCloseClick(); });
    AddCommand("ppMoveUp", [this] {
        if (NProgram* p = control_->GetCurrentProgram())
            p->MoveUp();
    });
    AddCommand("ppMoveDown", [this] {
        if (NProgram* p = control_->GetCurrentProgram())
            p->MoveDown();
    });

}

void TMainForm::BuildMenus()
{
    // Main menu.
    fMenu_ = menuBar()->addMenu(QString());
    fMenu_->setObjectName(QStringLiteral("fMenu"));
    for (const char* n : {"fNew", "fOpen", "fSave", "fSaveAs", "fExportKQS"})
        fMenu_->addAction(actions_[QLatin1String(n)]);
    fMenu_->addSeparator();
    fMenu_->addAction(actions_["fExit"]);
    sMenu_ = menuBar()->addMenu(QString());
    sMenu_->setObjectName(QStringLiteral("sMenu"));
    for (const char* n : {"sScreen", "sComm", "sSystem", "sParamRead"})
        sMenu_->addAction(actions_[QLatin1String(n)]);
    oMenu_ = menuBar()->addMenu(QString());
    oMenu_->setObjectName(QStringLiteral("oMenu"));
    for (const char* n : {"oSendProj", "oMultipeSend", "oClearData", "oExportToUDisk", "oIPSetting", "oTimeSetting",
                          "oLumiSetting", "oTimingSetting", "oScreenTest", "oUpdateFirmware"})
        oMenu_->addAction(actions_[QLatin1String(n)]);
    BuildLanguageMenu();
    menuBar()->addAction(actions_["aMenu"]);

    // Tool bars.
    addBar_ = addToolBar(QString());
    addBar_->setObjectName(QStringLiteral("addBar"));
    for (const char* n : {"addProg", "addText", "addHypertext", "addTime", "addClock", "addCount", "addTemp", "delUnit"})
        addBar_->addAction(actions_[QLatin1String(n)]);
    addiBar_ = addToolBar(QString());
    addiBar_->setObjectName(QStringLiteral("addiBar"));
    for (const char* n : {"sendProj", "exportFile", "adjustTime"})
        addiBar_->addAction(actions_[QLatin1String(n)]);
    previewBar_ = addToolBar(QString());
    previewBar_->setObjectName(QStringLiteral("previewBar"));
    previewBar_->addAction(actions_["preveiwBtn"]);
    for (QToolBar* bar : {addBar_, addiBar_, previewBar_}) {
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(20, 20));
        bar->setMovable(false);
    }

    // Pop-up menus of the tree.
    fileMenu_ = new QMenu(this);
    fileMenu_->setObjectName(QStringLiteral("fileMenu"));
    for (const char* n : {"pfSave", "pfSendFile", "pfAddProg", "pfRename", "pfOpenfolder", "pfClose"})
        fileMenu_->addAction(actions_[QLatin1String(n)]);
    progMenu_ = new QMenu(this);
    progMenu_->setObjectName(QStringLiteral("progMenu"));
    ppAddRegion_ = progMenu_->addMenu(QString());
    ppAddRegion_->setObjectName(QStringLiteral("ppAddRegion"));
    for (const char* n : {"ppAddText", "ppAddHypertext", "ppAddTime"})
        ppAddRegion_->addAction(actions_[QLatin1String(n)]);
    for (const char* n : {"ppRename", "ppMoveUp", "ppMoveDown", "ppDelete"})
        progMenu_->addAction(actions_[QLatin1String(n)]);
    regionMenu_ = new QMenu(this);
    regionMenu_->setObjectName(QStringLiteral("regionMenu"));
    for (const char* n : {"prRename", "prDelete"})
        regionMenu_->addAction(actions_[QLatin1String(n)]);
}

void TMainForm::UpdateCommands()
{
    const std::pair<const char*, bool> wired[] = {
        {"sComm", bool(windows.commSettings)},     {"oMultipeSend", bool(windows.multiSend)},
        {"oIPSetting", bool(windows.ipSettings)},  {"oTimeSetting", bool(windows.timeSetting)},
        {"oLumiSetting", bool(windows.lumiSetting)}, {"oTimingSetting", bool(windows.timingSetting)},
        {"oScreenTest", bool(windows.screenTest)}, {"oUpdateFirmware", bool(windows.updateFirmware)},
        {"sScreen", bool(windows.screenSettings)}, {"oSendProj", bool(windows.send)},
        {"sendProj", bool(windows.send)},          {"pfSendFile", bool(windows.send)},
        {"oExportToUDisk", bool(windows.exportToDisk)}, {"exportFile", bool(windows.exportToDisk)},
        {"preveiwBtn", bool(windows.preview)},     {"sSystem", sysSettingForm_ != nullptr},
        {"aMenu", aboutForm_ != nullptr},
    };
    for (const auto& [name, on] : wired)
        actions_[QLatin1String(name)]->setEnabled(on);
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
