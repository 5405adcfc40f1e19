/*
 * Defines the main window's command table: one static array of MainCommand records, each giving
 * where the command appears (a CommandPlace), its object name and the language key of its text,
 * and optionally an icon, shortcut, region kind, enabled test and keyboard-table line, with a run
 * action that receives the form. The lambdas capture nothing and take the TMainForm as a
 * parameter, so the one table serves whatever form calls it. A command offered in several places
 * is a separate record for each: sendProjClick, for instance, runs from the screen pop-up, the
 * operations menu and the sending tool bar.
 */
#include "editor/app/MainCommands.h"

#include "editor/app/TMainForm.h"
#include "editor/app/TNAboutForm.h"
#include "editor/app/TSysSettingForm.h"

#include "editor/model/NControl.h"
#include "editor/model/NProgram.h"

#include "document/NkqRegion.h"

namespace {

// Lines of the README's keyboard table that several commands share.
constexpr KeyRow kRenameKeys{"rename the selected node (tree or screen window)"};
// Rename is F2 and pfRenameClick in all three pop-ups; delete is the Delete key and delUnitClick
// in the program and region pop-ups and on the add tool bar. The entries of each group share one
// KeyRow, so the keyboard table names each key once however many places offer it. Only the tool
// bar's delete entry sets .paneKey.
constexpr KeyRow kDeleteKeys{"delete the selected program or region, after a confirmation (tree or screen window)"};
// Used by fNew, fOpen, fSave and fSaveAs, bound to Ctrl+N, Ctrl+O, Ctrl+S and Ctrl+Shift+S. The
// .kqs export and Exit have neither a shortcut nor a KeyRow.
constexpr KeyRow kFileKeys{"new screen, open, save, save as"};
// Used by sScreen, sComm, sSystem and sParamRead, bound to F5, F6, F7 and F8 in that order.
constexpr KeyRow kSettingKeys{"screen parameters, communication settings, system settings, read back"};
// Shared by the seven add tool bar entries, addProg through addTemp, bound to Ctrl+1 through
// Ctrl+7. The pop-up entries that add a program or a region have neither a shortcut nor a KeyRow.
constexpr KeyRow kAddKeys{"add a program, a text, hypertext, time, clock, count-down or temperature region", true};

using P = CommandPlace;

} // namespace

// The sections follow the README's keyboard table, which lists a line where
// its first command stands: the tree's pop-up menus, the main menu, then the
// tool bars from the last to the first.
std::span<const MainCommand> TMainForm::CommandTable()
{
    // Designated initialisers must follow the order in which MainCommand declares its members
    // (C++20), so a field added to an entry goes where the other entries put it: .textEnd after
    // .text, .icon before .key, .data and .paneKey after .key and before .run, .enabled after
    // .run, and .keyRow last. Each .enabled tests the pointer its .run uses: windows.send for
    // every send entry, and for each RunWindow entry the window it runs. Region entries carry in
    // .data the same region kind that their .run passes to AddRegion.
    static const MainCommand table[] = {
        // The tree's pop-up menu of a screen.
        {.place = P::ScreenPopup, .name = "pfSave", .text = "Save", .run = [](TMainForm& f) { f.fSaveClick(); }},
        {.place = P::ScreenPopup, .name = "pfSendFile", .text = "SendFile", .icon = StandardIcon(QStyle::SP_ArrowUp),
         .run = [](TMainForm& f) { f.sendProjClick(); }, .enabled = [](const TMainForm& f) { return bool(f.windows.send); }},
        {.place = P::ScreenPopup, .name = "pfAddProg", .text = "AddProgram", .icon = ImageIcon(1),
         .run = [](TMainForm& f) { f.control_->AddProgram(); }},
        {.place = P::ScreenPopup, .name = "pfRename", .text = "Rename", .key = Qt::Key_F2,
         .run = [](TMainForm& f) { f.pfRenameClick(); }, .keyRow = kRenameKeys},
        {.place = P::ScreenPopup, .name = "pfOpenfolder", .text = "OpenFolder",
         .run = [](TMainForm& f) { f.pfOpenfolderClick(); }},
        {.place = P::ScreenPopup, .name = "pfClose", .text = "Close", .run = [](TMainForm& f) { f.pfCloseClick(); }},

        // The tree's pop-up menu of a program, and its "add region" sub-menu.
        {.place = P::AddRegionPopup, .name = "ppAddText", .text = "text", .icon = ImageIcon(2), .data = RegionText,
         .run = [](TMainForm& f) { f.control_->AddRegion(RegionText); }},
        {.place = P::AddRegionPopup, .name = "ppAddHypertext", .text = "hypertext", .icon = ImageIcon(3),
         .data = RegionHypertext, .run = [](TMainForm& f) { f.control_->AddRegion(RegionHypertext); }},
        {.place = P::AddRegionPopup, .name = "ppAddTime", .text = "time", .icon = ImageIcon(4), .data = RegionTime,
         .run = [](TMainForm& f) { f.control_->AddRegion(RegionTime); }},
        {.place = P::ProgramPopup, .name = "ppRename", .text = "Rename", .key = Qt::Key_F2,
         .run = [](TMainForm& f) { f.pfRenameClick(); }, .keyRow = kRenameKeys},
        {.place = P::ProgramPopup, .name = "ppMoveUp", .text = "MoveUp", .run = [](TMainForm& f) {
             // GetCurrentProgram can give null, and then the command does nothing. The move itself
             // is left to the program. Neither move entry has a shortcut.
             if (NProgram* p = f.control_->GetCurrentProgram())
                 p->MoveUp();
         }},
        {.place = P::ProgramPopup, .name = "ppMoveDown", .text = "MoveDown", .run = [](TMainForm& f) {
             // Same guard as MoveUp: with no current program, MoveDown is never reached.
             if (NProgram* p = f.control_->GetCurrentProgram())
                 p->MoveDown();
         }},
        {.place = P::ProgramPopup, .name = "ppDelete", .text = "delete", .icon = StandardIcon(QStyle::SP_TrashIcon),
         .key = Qt::Key_Delete, .run = [](TMainForm& f) { f.delUnitClick(); }, .keyRow = kDeleteKeys},

        // The tree's pop-up menu of a region.
        {.place = P::RegionPopup, .name = "prRename", .text = "Rename", .key = Qt::Key_F2,
         .run = [](TMainForm& f) { f.pfRenameClick(); }, .keyRow = kRenameKeys},
        {.place = P::RegionPopup, .name = "prDelete", .text = "delete", .icon = StandardIcon(QStyle::SP_TrashIcon),
         .key = Qt::Key_Delete, .run = [](TMainForm& f) { f.delUnitClick(); }, .keyRow = kDeleteKeys},

        // File.
        {.place = P::FileMenu, .name = "fNew", .text = "mNew", .icon = StandardIcon(QStyle::SP_FileIcon),
         .key = Qt::CTRL | Qt::Key_N, .run = [](TMainForm& f) { f.fNewClick(); }, .keyRow = kFileKeys},
        {.place = P::FileMenu, .name = "fOpen", .text = "mOpen", .icon = StandardIcon(QStyle::SP_DialogOpenButton),
         .key = Qt::CTRL | Qt::Key_O, .run = [](TMainForm& f) { f.fOpenClick(); }, .keyRow = kFileKeys},
        {.place = P::FileMenu, .name = "fSave", .text = "mSave", .icon = StandardIcon(QStyle::SP_DialogSaveButton),
         .key = Qt::CTRL | Qt::Key_S, .run = [](TMainForm& f) { f.fSaveClick(); }, .keyRow = kFileKeys},
        {.place = P::FileMenu, .name = "fSaveAs", .text = "mSaveAs", .key = Qt::CTRL | Qt::SHIFT | Qt::Key_S,
         .run = [](TMainForm& f) { f.fSaveAsClick(); }, .keyRow = kFileKeys},
        {.place = P::FileMenu, .name = "fExportKQS", .text = "Export", .textEnd = ".kqs",
         .run = [](TMainForm& f) { f.fExportKQSClick(); }},
        {.place = P::FileMenu, .name = "fExit", .text = "mExit", .separated = true,
         .run = [](TMainForm& f) { f.close(); }},

        // Settings.
        {.place = P::SettingMenu, .name = "sScreen", .text = "mScreenSetting", .key = Qt::Key_F5,
         .run = [](TMainForm& f) { f.sScreenClick(); },
         .enabled = [](const TMainForm& f) { return bool(f.windows.screenSettings); }, .keyRow = kSettingKeys},
        {.place = P::SettingMenu, .name = "sComm", .text = "mCommSetting", .key = Qt::Key_F6,
         .run = [](TMainForm& f) { f.RunWindow(f.windows.commSettings); },
         .enabled = [](const TMainForm& f) { return bool(f.windows.commSettings); }, .keyRow = kSettingKeys},
        {.place = P::SettingMenu, .name = "sSystem", .text = "mSystemSetting", .key = Qt::Key_F7,
         .run = [](TMainForm& f) {
             // The form pointer is tested in run as well as in .enabled, so a direct call to run
             // with no form does nothing instead of dereferencing null. exec shows the dialog
             // modally.
             if (f.sysSettingForm_)
                 f.sysSettingForm_->exec();
         },
         .enabled = [](const TMainForm& f) { return f.sysSettingForm_ != nullptr; }, .keyRow = kSettingKeys},
        {.place = P::SettingMenu, .name = "sParamRead", .text = "Readback", .key = Qt::Key_F8,
         .run = [](TMainForm& f) { f.sParamReadClick(); }, .keyRow = kSettingKeys},

        // Operations.
        {.place = P::OperateMenu, .name = "oSendProj", .text = "mSendProject", .icon = StandardIcon(QStyle::SP_ArrowUp),
         .key = Qt::Key_F9, .run = [](TMainForm& f) { f.sendProjClick(); },
         .enabled = [](const TMainForm& f) { return bool(f.windows.send); }, .keyRow = {"send the current screen"}},
        {.place = P::OperateMenu, .name = "oMultipeSend", .text = "MultipeSend",
         .run = [](TMainForm& f) { f.RunWindow(f.windows.multiSend); },
         .enabled = [](const TMainForm& f) { return bool(f.windows.multiSend); }},
        {.place = P::OperateMenu, .name = "oClearData", .text = "mClearDisplayData",
         .run = [](TMainForm& f) { f.oClearDataClick(); }},
        {.place = P::OperateMenu, .name = "oExportToUDisk", .text = "ExportToUDisk",
         .icon = StandardIcon(QStyle::SP_DriveFDIcon), .run = [](TMainForm& f) { f.exportFileClick(); },
         .enabled = [](const TMainForm& f) { return bool(f.windows.exportToDisk); }},
        {.place = P::OperateMenu, .name = "oIPSetting", .text = "mIPManagmentTools",
         .run = [](TMainForm& f) { f.RunWindow(f.windows.ipSettings); },
         .enabled = [](const TMainForm& f) { return bool(f.windows.ipSettings); }},
        {.place = P::OperateMenu, .name = "oTimeSetting", .text = "mTimeSetting",
         .run = [](TMainForm& f) { f.RunWindow(f.windows.timeSetting); },
         .enabled = [](const TMainForm& f) { return bool(f.windows.timeSetting); }},
        {.place = P::OperateMenu, .name = "oLumiSetting", .text = "mLuminanceSetting",
         .run = [](TMainForm& f) { f.RunWindow(f.windows.lumiSetting); },
         .enabled = [](const TMainForm& f) { return bool(f.windows.lumiSetting); }},
        {.place = P::OperateMenu, .name = "oTimingSetting", .text = "TimeSwitch",
         .run = [](TMainForm& f) { f.RunWindow(f.windows.timingSetting); },
         .enabled = [](const TMainForm& f) { return bool(f.windows.timingSetting); }},
        {.place = P::OperateMenu, .name = "oScreenTest", .text = "ScreenTest",
         .run = [](TMainForm& f) { f.RunWindow(f.windows.screenTest); },
         .enabled = [](const TMainForm& f) { return bool(f.windows.screenTest); }},
        {.place = P::OperateMenu, .name = "oUpdateFirmware", .text = "mUpdateFirmware",
         .run = [](TMainForm& f) { f.oUpdateFirmwareClick(); },
         .enabled = [](const TMainForm& f) { return bool(f.windows.updateFirmware); }},

        // About, on the menu bar itself (after the language menu).
        {.place = P::MenuBar, .name = "aMenu", .text = "mAbout",
         .run = [](TMainForm& f) {
             // About sits on the menu bar itself rather than in a menu, and guards aboutForm_ the
             // way sSystem guards its form.
             if (f.aboutForm_)
                 f.aboutForm_->exec();
         },
         .enabled = [](const TMainForm& f) { return f.aboutForm_ != nullptr; }},

        // The preview tool bar.
        {.place = P::PreviewBar, .name = "preveiwBtn", .text = "Preview", .icon = StandardIcon(QStyle::SP_MediaPlay),
         .key = Qt::CTRL | Qt::Key_P, .run = [](TMainForm& f) { f.preveiwBtnClick(); },
         .enabled = [](const TMainForm& f) { return bool(f.windows.preview); },
         .keyRow = {"preview the current program"}},

        // The sending tool bar.
        {.place = P::SendBar, .name = "sendProj", .text = "send", .icon = StandardIcon(QStyle::SP_ArrowUp),
         .run = [](TMainForm& f) { f.sendProjClick(); }, .enabled = [](const TMainForm& f) { return bool(f.windows.send); }},
        {.place = P::SendBar, .name = "exportFile", .text = "Export", .icon = StandardIcon(QStyle::SP_DriveFDIcon),
         .run = [](TMainForm& f) { f.exportFileClick(); },
         .enabled = [](const TMainForm& f) { return bool(f.windows.exportToDisk); }},
        {.place = P::SendBar, .name = "adjustTime", .text = "AdjustTime", .icon = StandardIcon(QStyle::SP_BrowserReload),
         .key = Qt::CTRL | Qt::Key_T, .run = [](TMainForm& f) { f.adjustTimeClick(); },
         .keyRow = {"set the controller clock to now"}},

        // The tool bar that adds programs and regions.
        {.place = P::AddBar, .name = "addProg", .text = "program", .icon = ImageIcon(1), .key = Qt::CTRL | Qt::Key_1,
         .run = [](TMainForm& f) { f.control_->AddProgram(); }, .keyRow = kAddKeys},
        {.place = P::AddBar, .name = "addText", .text = "text", .icon = ImageIcon(2), .key = Qt::CTRL | Qt::Key_2,
         .data = RegionText, .run = [](TMainForm& f) { f.control_->AddRegion(RegionText); }, .keyRow = kAddKeys},
        {.place = P::AddBar, .name = "addHypertext", .text = "hypertext", .icon = ImageIcon(3),
         .key = Qt::CTRL | Qt::Key_3, .data = RegionHypertext,
         .run = [](TMainForm& f) { f.control_->AddRegion(RegionHypertext); }, .keyRow = kAddKeys},
        {.place = P::AddBar, .name = "addTime", .text = "time", .icon = ImageIcon(4), .key = Qt::CTRL | Qt::Key_4,
         .data = RegionTime, .run = [](TMainForm& f) { f.control_->AddRegion(RegionTime); }, .keyRow = kAddKeys},
        {.place = P::AddBar, .name = "addClock", .text = "Clock", .icon = ImageIcon(16), .key = Qt::CTRL | Qt::Key_5,
         .data = RegionClock, .run = [](TMainForm& f) { f.control_->AddRegion(RegionClock); }, .keyRow = kAddKeys},
        {.place = P::AddBar, .name = "addCount", .text = "Count", .icon = ImageIcon(23), .key = Qt::CTRL | Qt::Key_6,
         .data = RegionCountDown, .run = [](TMainForm& f) { f.control_->AddRegion(RegionCountDown); },
         .keyRow = kAddKeys},
        {.place = P::AddBar, .name = "addTemp", .text = "Temp", .icon = ImageIcon(25), .key = Qt::CTRL | Qt::Key_7,
         .data = RegionTemperature, .run = [](TMainForm& f) { f.control_->AddRegion(RegionTemperature); },
         .keyRow = kAddKeys},
        // Delete acts on the selected program or region from the tree and the
        // screen window only: in a frame's list it would delete by surprise.
        {.place = P::AddBar, .name = "delUnit", .text = "delete", .icon = StandardIcon(QStyle::SP_TrashIcon),
         .key = Qt::Key_Delete, .paneKey = true, .run = [](TMainForm& f) { f.delUnitClick(); }, .keyRow = kDeleteKeys},
    };
    // The array is a function-local static, built once on the first call, so the returned span
    // stays valid for the rest of the program. Its length follows from the initialiser, so adding
    // or removing an entry needs no count.
    return table;
}
