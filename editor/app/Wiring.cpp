// Wires the windows of the other widget libraries into the main window. Each
// block is compiled only when its library is linked (TAVREL_HAVE_*).
#include "TMainForm.h"

#include "NLanguage.h"
#include "NSetting.h"

#ifdef TAVREL_HAVE_FRAMES
#include "family/NParamsFrame.h"
#include "family/NParamsFrameSet.h"
#include "family/NRegionFrame.h"
#if __has_include("pageeditor/TNhfEditorForm.h")
#include "pageeditor/TNhfEditorForm.h"
#define TAVREL_HAVE_PAGE_EDITOR 1
#endif
#endif

#ifdef TAVREL_HAVE_FRAMES
namespace {

#ifdef TAVREL_HAVE_PAGE_EDITOR
PageEditorEnv PageEnvironment(TMainForm& form)
{
    PageEditorEnv env;
    TMainForm* f = &form;
    env.texts.lookup = [f](const QString& key) {
        const NLanguage* l = f->LanguageOrNull();
        return l ? l->GetParam(key) : QString();
    };
    env.projDir = form.Setting().projDir;
    return env;
}
#endif

} // namespace
#endif

std::unique_ptr<NParamsFrames> CreateParamsFrames(TMainForm& form)
{
#ifdef TAVREL_HAVE_FRAMES
    frames::FrameEnvironment env(form.Setting());
    TMainForm* f = &form;
    env.language = [f]() -> const NLanguage* { return f->LanguageOrNull(); };
#ifdef TAVREL_HAVE_PAGE_EDITOR
    env.editStreamPage = [f](QWidget* parent, NStream& content, int valign, bool singleLine) {
        NStreamEdit record;
        record.stream = &content;
        record.valign = valign;
        record.singleLine = singleLine ? 1 : 0;
        TNhfEditorForm editor(parent ? parent : f, record, PageEnvironment(*f));
        editor.exec();
    };
#endif
    return std::make_unique<NParamsFrameSet>(env);
#else
    (void)form;
    return nullptr;
#endif
}

void WireWindows(TMainForm& form)
{
    (void)form;
}
