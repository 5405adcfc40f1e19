// A main-window double for the parameter-frame tests: settings in a given
// program directory, interface keys answered as themselves, and a frame panel
// that, as the main window's does, has a newly shown frame apply its captions.
#pragma once

#include "editor/model/NEditorHost.h"
#include "editor/widgets/TG_NWindow.h"

#include "document/AppPaths.h"
#include "document/NSetting.h"

#include <QString>
#include <QWidget>

namespace testsupport {

class FramePanelHost : public NEditorHost {
public:
    explicit FramePanelHost(const QString& dir) : settings(AppPaths::ForProgramDir(dir)) {}
    NSetting settings;
    QWidget* frame = nullptr;
    int frameCalls = 0;
    int renders = 0;

    void ShowBalloon(const QString&) override {}
    void ReportError(const QString&) override {}
    QString GetParam(const QString& key) const override { return key; }
    NSetting& Settings() override { return settings; }
    void SetParamsFrame(QWidget* f) override
    {
        ++frameCalls;
        if (f == frame)
            return;
        frame = f;
        if (f && onFrameRefresh)
            onFrameRefresh();
    }
    void AddScreenWindow(TG_NWindow* window) override { window->show(); }
    bool RunScreenWizard(NFile&) override { return true; }
    bool RenderPreview(NRegion&, NStream&, QString&) override
    {
        ++renders;
        return false;
    }
};

}  // namespace testsupport
