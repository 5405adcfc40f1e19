// A headless editor: the model with a fake main window that records
// balloons, errors and frames, a stub pattern library and settings in a
// temporary directory.
#pragma once

#include "editor/model/NControl.h"
#include "editor/model/NEditorHost.h"
#include "editor/model/NFile.h"
#include "editor/model/NParamsFrames.h"
#include "editor/model/NProgram.h"
#include "editor/model/NRegion.h"
#include "editor/widgets/NPanel.h"
#include "editor/widgets/TG_NWindow.h"

#include "tests/support/EditorScreens.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

// Stands in for the main window. It collects balloons and errors as text, counts frame and render
// calls, answers the screen wizard with wizardAnswer, and keeps settings for the temporary
// directory.
class FakeHost : public NEditorHost {
public:
    explicit FakeHost(const QString& dir) : settings(AppPaths::ForProgramDir(dir)) {}
    QStringList balloons, errors;
    int frameCalls = 0;
    // Starts as a non-null value so that a later nullptr shows SetParamsFrame was called with
    // null.
    QWidget* frame = reinterpret_cast<QWidget*>(1);
    bool wizardAnswer = true;
    int renders = 0;
    // Pages handed to the next renders (empty: nothing rendered).
    QByteArray pages;
    // The fault the next renders report (empty: none).
    QString renderFault;
    NSetting settings;

    void ShowBalloon(const QString& text) override { balloons << text; }
    void ReportError(const QString& text) override { errors << text; }
    // Returns the key itself, so tests compare balloon texts against message keys such as
    // "PleaseSelectAFile".
    QString GetParam(const QString& key) const override { return key; }
    NSetting& Settings() override { return settings; }
    void SetParamsFrame(QWidget* f) override
    {
        ++frameCalls;
        frame = f;
    }
    void AddScreenWindow(TG_NWindow* window) override { window->show(); }
    bool RunScreenWizard(NFile&) override { return wizardAnswer; }
    // Counts each call and hands back renderFault even on success. It fails while pages is empty;
    // otherwise it copies pages into out.
    bool RenderPreview(NRegion&, NStream& out, QString& fault) override
    {
        ++renders;
        fault = renderFault;
        if (pages.isEmpty())
            return false;
        out.Assign(pages);
        return true;
    }
};

// Records what the frames are bound to, as a parameter frame would.
class FakeFrames : public NParamsFrames {
public:
    // The object passed to the latest Show call; edits holds edit values for it only and is
    // cleared whenever a region is shown; unbound collects everything passed to Unbind.
    const void* bound = nullptr;
    std::map<Edit, int> edits;
    std::set<const void*> unbound;
    QWidget* ShowScreen(NFile& f) override { bound = &f; return nullptr; }
    QWidget* ShowProgram(NProgram& p) override { bound = &p; return nullptr; }
    QWidget* ShowRegion(NRegion& r) override { bound = &r; edits.clear(); return nullptr; }
    void ApplyLanguage() override {}
    // Fails the test if the region was unbound earlier, and records the value only when that
    // region is the one bound.
    void SetRegionEdit(NRegion& r, Edit e, int v) override
    {
        // Only the region the frame shows has its edits there.
        EXPECT_FALSE(unbound.count(&r)) << "edit for a region that was unbound";
        if (bound == &r)
            edits[e] = v;
    }
    void Unbind(const void* object) override
    {
        unbound.insert(object);
        if (bound == object)
            bound = nullptr;
    }
};

// Border patterns for tests: kind 0 at index i is i + 1 LEDs wide, every other kind 2 wide, and
// every pattern is 4 long.
class StubBorders : public editor::BorderSource {
public:
    int BorderWidth(int kind, int index) override { return kind == 0 ? index + 1 : 2; }
    int BorderLength(int, int) override { return 4; }
    int PatternData(int kind, int index, NStream& out) override
    {
        // One byte per row, twice as many for kind 1; kind 0 index 7 writes 8 bytes of 0x80.
        const int rows = BorderWidth(kind, index) * (kind == 1 ? 2 : 1);
        for (int i = 0; i < rows; ++i)
            out.WriteByte(0x80); // first LED of every 4 lit
        return rows;
    }
    int PictureWidth(const NStream&) override { return 0; }
    int PictureLength(const NStream&) override { return 0; }
    void PictureData(const NStream&, NStream&) override {}
};

// SetUp builds the host before the control, which takes it by reference. TearDown destroys the
// control first, so its saving at exit still reaches a live host and tree; tests that reset the
// control early rely on this.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        host = std::make_unique<FakeHost>(tmp.path());
        tree = std::make_unique<QTreeView>();
        // The model is parented to the tree, so it is deleted with it.
        tree->setModel(new QStandardItemModel(tree.get()));
        control = std::make_unique<NControl>(tree.get(), *host, borders, &frames);
    }
    void TearDown() override
    {
        control.reset();
        tree.reset();
        host.reset();
    }

    NFile* NewScreen(std::uint32_t width = 128, std::uint32_t height = 32, std::uint32_t type = 11)
    {
        return testsupport::NewSelectedScreen(*control, width, height, type);
    }
    QStandardItemModel* Model() { return qobject_cast<QStandardItemModel*>(tree->model()); }
    // Two passes, so that events posted while the first pass runs are handled too.
    static void Pump() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }

    QTemporaryDir tmp;
    StubBorders borders;
    FakeFrames frames;
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<QTreeView> tree;
    std::unique_ptr<NControl> control;
};
