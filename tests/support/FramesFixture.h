// A headless editor with the real parameter frames, for the tests of the
// parameter frames and of the rich-text frames: the editor model on a fake
// main window that counts renders, English interface texts from the source
// tree, a stub border-pattern library, and recorders in place of the
// dialogs a frame opens.
#pragma once

#include "frames/family/NParamsFrameSet.h"
#include "frames/family/NRegionFrame.h"
#include "editor/model/NControl.h"
#include "editor/model/NEditorHost.h"
#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"
#include "editor/model/NRegion.h"
#include "editor/widgets/TG_NWindow.h"

#include "document/AppPaths.h"
#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichTextTools.h"
#include "tests/support/EditorScreens.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FramePanelHost.h"
#include "tests/support/SourceTree.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace framestest {

using testsupport::LanguageDir;

// Runs the event loop until the pictures `tools` decodes on its worker are
// in (or refused and said).
inline void WaitForPictures(const RichTextTools& tools)
{
    EXPECT_TRUE(testsupport::RunUntil([&] { return !tools.PicturesPending(); })) << "a picture never came in";
}

// Imports `path` as the user does, then waits for a picture to go in: true
// when the content changed.
inline bool ImportAndWait(RichTextTools& tools, const QString& path)
{
    const int revision = tools.rve->document()->revision();
    const bool accepted = tools.ImportFile(path);
    WaitForPictures(tools);
    return accepted && tools.rve->document()->revision() != revision;
}

// Runs `action`, closing every message box it opens; the boxes' texts.
inline QStringList MessagesDuring(const std::function<void()>& action)
{
    QStringList texts;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&texts] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible()) {
                texts << box->text();
                box->done(QMessageBox::Ok);
            }
        }
    });
    closer.start();
    action();
    return texts;
}

// The items of `menu` and of its sub-menus that have no mnemonic, or one
// another item of the same menu already has; empty when every item can be
// reached by its own key.
inline QStringList MenuItemsWithoutOwnMnemonic(const QMenu& menu)
{
    QStringList faults;
    QStringList seen;
    for (const QAction* a : menu.actions()) {
        if (a->isSeparator())
            continue;
        const QString text = a->text();
        // The key as Qt reads the caption's mark.
        const QKeySequence key = QKeySequence::mnemonic(text);
        const QString name = key.toString();
        if (key.isEmpty() || seen.contains(name))
            faults << menu.objectName() + QStringLiteral(": ") + text;
        seen << name;
        if (a->menu())
            faults << MenuItemsWithoutOwnMnemonic(*a->menu());
    }
    return faults;
}

using FakeHost = testsupport::FramePanelHost;

// Pattern widths: purity i is i + 1 LEDs wide, motley patterns 2; every
// pattern 8 long. The custom picture answers its first byte as width.
class StubBorders : public editor::BorderSource, public frames::BorderPatterns {
public:
    int BorderWidth(int kind, int index) override { return Width(kind, index); }
    int BorderLength(int kind, int index) override { return Length(kind, index); }
    int PatternData(int kind, int index, NStream& out) override
    {
        const int rows = Width(kind, index) * (kind == 1 ? 2 : 1);
        for (int i = 0; i < rows; ++i)
            out.WriteByte(0x80);
        return rows;
    }
    int PictureWidth(const NStream& picture) override
    {
        return picture.Size() ? int(std::uint8_t(picture.Bytes().at(0))) : 0;
    }
    int PictureLength(const NStream& picture) override { return picture.Size() ? 16 : 0; }
    void PictureData(const NStream&, NStream&) override {}

    int Count(int kind) override { return kind == 0 ? 12 : 3; }
    int Width(int kind, int index) override { return kind == 0 ? index + 1 : 2; }
    int Length(int, int) override { return 8; }
    QImage Bitmap(int, int) override
    {
        QImage image(8, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }
};

class FramesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        host = std::make_unique<FakeHost>(tmp.path());
        host->settings.language = NLanguage::English;
        host->settings.projDir = tmp.path() + QLatin1Char('/');
        language = std::make_unique<NLanguage>(NLanguage::English, LanguageDir());
        ASSERT_FALSE(language->GetParam(QStringLiteral("RegionRect")).isEmpty()) << "no language files";

        frames::FrameEnvironment env(host->settings);
        env.language = [this] { return language.get(); };
        env.patterns = &borders;
        env.showMessage = [this](QWidget*, const QString& text) { messages << text; };
        env.drawTime = [this](const NkqRegion&) {
            ++timeDrawings;
            QImage image(timeDrawingSize, QImage::Format_RGB32);
            image.fill(Qt::black);
            return image;
        };
        env.editStreamPage = [this](QWidget*, NStream& content, int valign, bool singleLine) {
            ++pageEdits;
            lastValign = valign;
            lastSingleLine = singleLine;
            content.Assign(QByteArray("edited"));
        };
        env.editCustomBorder = [this](QWidget*, NStream& picture, int maxHeight) {
            ++borderEdits;
            lastMaxHeight = maxHeight;
            picture.Assign(customPicture);
        };
        set = std::make_unique<NParamsFrameSet>(env);

        tree = std::make_unique<QTreeView>();
        tree->setModel(new QStandardItemModel(tree.get()));
        control = std::make_unique<NControl>(tree.get(), *host, borders, set.get());
    }
    void TearDown() override
    {
        control.reset();
        tree.reset();
        set.reset();
        host.reset();
    }

    // A new screen of the given size and model, selected.
    NFile* NewScreen(std::uint32_t width = 128, std::uint32_t height = 32, std::uint32_t type = 11)
    {
        return testsupport::NewSelectedScreen(*control, width, height, type);
    }
    // A new region of `type` in the current program, or in a new program
    // (a program holds one time and one clock region at most); the region is
    // selected and its frame shown.
    NRegion* NewRegion(NFile* f, std::uint32_t type, bool newProgram = false)
    {
        if (newProgram || f->GetProgramCount() == 0)
            control->AddProgram();
        NProgram* p = control->GetCurrentProgram();
        const int before = p ? p->GetRegionCount() : 0;
        control->AddRegion(type);
        EXPECT_TRUE(p && p->GetRegionCount() == before + 1) << "region not added";
        return p ? p->GetRegion(p->GetRegionCount() - 1) : nullptr;
    }
    // The frame shown for regions of `type`.
    template <typename Frame>
    Frame* FrameOf(std::uint32_t type)
    {
        return dynamic_cast<Frame*>(set->RegionFrame(type));
    }
    static void Pump()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QTemporaryDir tmp;
    StubBorders borders;
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<NLanguage> language;
    std::unique_ptr<NParamsFrameSet> set;
    std::unique_ptr<QTreeView> tree;
    std::unique_ptr<NControl> control;

    QStringList messages;
    int timeDrawings = 0;
    QSize timeDrawingSize{40, 16};
    int pageEdits = 0;
    int lastValign = -1;
    bool lastSingleLine = false;
    int borderEdits = 0;
    int lastMaxHeight = -1;
    QByteArray customPicture;
};

// A frame test whose clipboard starts and ends empty, for tests that paste.
class ClipboardFramesTest : public FramesTest {
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        FramesTest::TearDown();
    }
};

}  // namespace framestest
