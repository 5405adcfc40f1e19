// The main window. Its parts live in files of their own:
//   MainCommands.cpp        the table of commands (captions, keys, handlers, places)
//   MainMenus.cpp           actions, menus, tool bars and pop-up menus made from it
//   MainLayout.cpp          the panes, docks, status bar and keys of the window
//   MainLifeCycle.cpp       the start-up steps below, and the shut-down
//   MainLanguage.cpp        the language menu and the texts of the window
//   MainStatus.cpp          what the status bar shows
//   MainMessages.cpp        lanpost's messages and the events the window watches
//   MainEditorHost.cpp      what the editor model asks of the window
//   MainScreenCommands.cpp  the commands on the current screen
//   MainTreeCommands.cpp    the commands on the tree's nodes
//   MainKeys.cpp            the keys of the panes (Ctrl+Tab, F10, F2, Menu key)
//   MainFormParts.cpp       small helpers the files above share
#include "editor/app/TMainForm.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"
#include "editor/model/TextPreviewRenderer.h"

#include "comm/NCommBox.h"

#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "display/pattern/BorderLibrary.h"
#include "display/pipeline/DispDataRenderer.h"
#include "display/pipeline/NCreateDataThread.h"
#include "display/pipeline/PatternLibrarySource.h"
#include "platform/qt/QtWindow.h"
#include "display/render/NDispData.h"

TMainForm::TMainForm(MainFormEnv env) : env_(std::move(env))
{
    SetUpWindow();
    BuildWidgets();
    LoadSettingsAndTexts();
    StartRenderer();
    StartEditor();
    StartSerialEngine();
    StartBuildThread();
    const int advertInterval = LoadAdvertLines();
    OpenSerialPort();
    ConnectControllers();
    // Captions, ending with the communication status.
    ApplyLanguage();
    TickLanguageMenu();
    StartTimers(advertInterval);
    UpdateCommands();
    StartLanpost();
}

TMainForm::~TMainForm()
{
    Shutdown();
    pattern::FreeBorderLibrary();
}

NkqFile* TMainForm::CurrentScreen() const
{
    NFile* f = control_ ? control_->GetCurrentFile() : nullptr;
    return f ? f->document.get() : nullptr;
}

std::vector<NkqFile*> TMainForm::OpenScreens() const
{
    std::vector<NkqFile*> all;
    if (control_)
        for (const auto& f : control_->files)
            all.push_back(f->document.get());
    return all;
}

platform::HWND TMainForm::Handle() const { return window_ ? window_->Handle() : 0; }
