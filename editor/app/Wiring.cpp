// Wires the windows of the other widget libraries (parameter frames,
// controller dialogs, preview) into the main window. This is the only file of
// the editor that names those windows.
#include "editor/app/TMainForm.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"

#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"

#include "frames/family/NParamsFrame.h"
#include "frames/family/NParamsFrameSet.h"
#include "frames/family/NRegionFrame.h"

#include "comm/widgets/control/TLumiSettingForm.h"
#include "comm/widgets/control/TNCommSettingForm.h"
#include "comm/widgets/control/TSearchform.h"
#include "comm/widgets/control/TTestForm.h"
#include "comm/widgets/control/TTimingForm.h"
#include "comm/widgets/firmware/TUpdateFirmwareForm.h"
#include "comm/widgets/firmware/TcreateBinForm.h"
#include "comm/widgets/network/TEthSettingForm.h"
#include "comm/widgets/network/TIPSettingForm.h"
#include "comm/widgets/network/TTimeSettingForm.h"
#include "comm/send/LanImageSend.h"
#include "comm/widgets/send/TExportFileForm.h"
#include "comm/widgets/send/TFileSendForm.h"
#include "comm/widgets/send/TMultipeSendForm.h"
#include "comm/widgets/wizard/TScreenSettingForm.h"

#include "display/widgets/preview/TNPreviewForm.h"


namespace {

// Returns a function that asks the main window for its language each time it is called, not once
// now, so a frame built at start-up sees a language chosen later. The answer may be null.
std::function<const NLanguage*()> LanguageOf(TMainForm& form)
{
    // The function keeps only a pointer to the form, so it must not be called after the form is
    // gone.
    TMainForm* f = &form;
    return [f]() -> const NLanguage* { return f->LanguageOrNull(); };
}

} // namespace

// The parameter frames read the form's settings and get the language through the lazy lookup
// above.
std::unique_ptr<NParamsFrames> CreateParamsFrames(TMainForm& form)
{
    frames::FrameEnvironment env(form.Setting());
    env.language = LanguageOf(form);
    return std::make_unique<NParamsFrameSet>(env);
}

// Fills the main window's table of openers. The opener functions keep the form pointer `f`. Some
// dialogs are created once here, parented to the form and reused on every opening, so their state
// carries over between showings; the others are built on the stack at each call and are gone when
// it returns.
void WireWindows(TMainForm& form)
{
    TMainForm* f = &form;
    MainFormWindows& w = form.windows;
    // Looks up the form's current screen when a dialog asks for it, not when the dialog is wired.
    auto current = [f]() -> NkqFile* { return f->CurrentScreen(); };

    // Each call builds a fresh wizard for the given file and returns what Run reports. The same
    // function serves as both the plain wizard and the settings opener below.
    const auto wizard = [f, current](NFile& file) {
        ScreenWizardLinks links;
        links.box = &f->CommBox();
        links.post = f->Env().lanPost;
        links.currentScreen = current;
        TScreenSettingForm dialog(*file.document, f->Setting(), f->Language(), links, f);
        return dialog.Run();
    };
    w.screenWizard = wizard;
    // Only when the wizard returns true is the file refreshed; Refresh runs first and its result
    // is passed to ReportFitted.
    w.screenSettings = [wizard](NFile& file) {
        if (wizard(file))
            file.control->ReportFitted(file, file.Refresh());
    };

    auto screens = [f] { return f->OpenScreens(); };
    // Handed to the communication dialog, which opens it for an Ethernet record. The list of open
    // screens is taken at the moment the dialog asks.
    const auto ethernetSettings = [f, screens](NETHERNETTYPE& record) {
        TEthSettingForm dialog(record, f->Language(), screens, f);
        dialog.exec();
    };

    // Created at start-up and shown again and again.
    auto* comm = new TNCommSettingForm(f->Setting(), f->Language(), &f->CommBox(), current, f);
    comm->OnUpdateCommStatus = [f] { f->UpdateCommStatus(); };
    comm->SetEthernetSettingsOpener(ethernetSettings);
    // The same dialog object is shown each time, so its fields keep what was last entered.
    w.commSettings = [comm] { comm->exec(); };
    auto* test = new TTestForm(f->Language(), &f->CommBox(), current, f);
    w.screenTest = [test] { test->exec(); };
    // Not kept in the table: the form, as its Qt parent, holds it. It gets the comm box and a
    // status-update callback.
    new TSearchform(&f->CommBox(), f, {}, [f] { f->UpdateCommStatus(); });
    // Both windows start from the current screen's schedule and store what
    // they send into it: what was typed into the screen's frame reaches the
    // screen first, and the frame shows the new schedule afterwards.
    const auto scheduleWindow = [f](auto& dialog) {
        // A generic lambda, so it accepts any dialog type with exec(). Pending edits are committed
        // before the dialog reads the schedule.
        NControl& control = f->Control();
        if (control.frames)
            control.frames->CommitPendingEdits();
        dialog.exec();
        // The current file is looked up again after the dialog closes. If there is none, or no
        // frames exist, nothing is reloaded.
        if (NFile* file = control.GetCurrentFile(); file && control.frames)
            control.frames->ReloadScreen(*file);
    };
    w.lumiSetting = [f, current, scheduleWindow] {
        TLumiSettingForm dialog(f->Language(), &f->CommBox(), current, f);
        scheduleWindow(dialog);
    };
    w.timingSetting = [f, current, scheduleWindow] {
        TTimingForm dialog(f->Language(), &f->CommBox(), current, f);
        scheduleWindow(dialog);
    };

    // Created once like the communication dialog; it lists the open screens at the time it asks.
    auto* ip = new TIPSettingForm(f->Language(), screens, f);
    w.ipSettings = [ip] { ip->exec(); };
    w.timeSetting = [f, current] {
        TTimeSettingForm dialog(f->Language(), &f->CommBox(), current, f);
        dialog.exec();
    };

    // Wraps the environment's lanPost, which takes a pointer, into the reference form the send
    // dialogs use. Env() is read again on every packet.
    const sending::LanPostFn post = [f](const KQP_Packet& p) { f->Env().lanPost(&p); };
    // The compiler is moved into the dialog. The dialog's progress is forwarded through
    // ContinueProgressIn to the main window's TakeOverProgress.
    w.send = [f, post](NFile& file, std::shared_ptr<IScreenCompiler> compiler) {
        TFileSendForm dialog(file.document.get(), std::move(compiler), f->Setting(), f->Language(), &f->CommBox(),
                             f->DataThread(), f, post);
        dialog.ContinueProgressIn([f](std::int32_t maximum, std::int32_t position) {
            f->TakeOverProgress(maximum, position);
        });
        dialog.exec();
    };
    // The screen provider runs when the multi-send dialog asks for it. At that time it pairs every
    // open screen with its send target and a snapshot compiler.
    auto* multi = new TMultipeSendForm(
        f->Setting(), f->Language(), f->DataThread(),
        [f] {
            std::vector<sending::MultiSendScreen> all;
            for (NkqFile* doc : f->OpenScreens())
                all.push_back({sending::SendTarget::Of(*doc), f->SnapshotCompiler(*doc)});
            return all;
        },
        f, post);
    w.multiSend = [multi] { multi->exec(); };
    // The file argument is ignored; only the compiler is exported. The form's temporary folder
    // serves as the scratch directory, and the language may be null.
    w.exportToDisk = [f](NFile&, std::shared_ptr<IScreenCompiler> compiler) {
        sending::ExportServices services;
        services.language = f->LanguageOrNull();
        services.scratchDir = f->Setting().tempDir;
        TExportFileForm dialog(std::move(compiler), f->DataThread(), f->Setting(), f->Language(), f, services);
        dialog.showBalloon = [f](const QString& text) { f->ShowBalloon(text); };
        dialog.exec();
    };

    // A new dialog each time, with its file prompt replaced by the main window's.
    w.updateFirmware = [f, current] {
        TUpdateFirmwareForm dialog(current, f->Language(), &f->CommBox(), f->Env().lanPost, f);
        // The main window's file dialog, in the project folder like its other file choices.
        dialog.chooseFile = [f](const QString& filter) { return f->prompts.openFile(filter, f->Setting().projDir); };
        dialog.exec();
    };

    // Created at start-up, shown without blocking the main window.
    auto* packer = new TcreateBinForm(f);
    // show() keeps the main window usable; raise() brings the packer to the front when it is
    // already open.
    w.firmwarePacker = [packer] {
        packer->show();
        packer->raise();
    };

    auto* preview = new preview::TNPreviewForm(f, f->LanguageOrNull());
    // The program argument is ignored; the preview gets the file's document and the block.
    w.preview = [preview](NFile& file, NProgram&, NStream& block) { preview->Preview(*file.document, block); };
}
