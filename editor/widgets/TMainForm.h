// The main window: the tree of screens, programs and regions in a dock, the
// screen windows in the multiple-document area, the parameter frame below,
// and the commands to create, open, save and close screens and to add,
// rename, move and delete programs and regions. It owns the application
// objects and hosts the editor model.
#pragma once

#include "model/NEditorHost.h"
#include "model/PatternLibrarySource.h"

#include <QMainWindow>

#include <memory>

class NBalloon;
class NControl;
class NDispDataHolder;
class NLanguage;
class QDockWidget;
class QMdiArea;
class QModelIndex;
class QTreeView;

namespace display {
class NDispData;
}

class TMainForm : public QMainWindow, public NEditorHost {
    Q_OBJECT
public:
    // Settings and language texts come from the program's own places.
    TMainForm();
    ~TMainForm() override;

    QTreeView* treeView = nullptr;
    QMdiArea* mdiArea = nullptr;
    QDockWidget* paramsDock = nullptr;

    NControl& Control() { return *control_; }

    // NEditorHost
    void ShowBalloon(const QString& text) override;
    void ReportError(const QString& text) override;
    QString GetParam(const QString& key) const override;
    NSetting& Settings() override { return *setting_; }
    void SetParamsFrame(QWidget* frame) override;
    void AddScreenWindow(TG_NWindow* window) override;
    bool RunScreenWizard(NFile& file) override;
    bool RenderPreview(NRegion& region, NStream& out) override;
    const pipeline::CompileServices* CompileServices() override { return &services_; }

    // Opens the projects of the command line, or else those open at the
    // last exit.
    void OpenStartupProjects(const QStringList& arguments);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void treeViewChange(const QModelIndex& index);
    void newFileClick();
    void openFileClick();
    void saveFileClick();
    void saveAsClick();
    void closeFileClick();
    void deleteClick();
    void renameClick();

    std::unique_ptr<NSetting> setting_;
    std::unique_ptr<NLanguage> language_;
    std::unique_ptr<display::NDispData> dispData_;
    PatternLibrarySource borders_;
    std::unique_ptr<pipeline::IRegionRenderer> renderer_;
    std::unique_ptr<pipeline::IBorderPatternSource> patterns_;
    pipeline::CompileServices services_;
    std::unique_ptr<NControl> control_;
    NBalloon* balloon_ = nullptr;
    QWidget* emptyFrame_ = nullptr;
};
