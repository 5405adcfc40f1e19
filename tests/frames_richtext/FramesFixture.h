// A headless editor with the real parameter frames: the editor model on a
// fake main window that counts renders, English interface texts from the
// source tree, and a stub border-pattern library.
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
#include "tests/support/EditorScreens.h"
#include "tests/support/FramePanelHost.h"
#include "tests/support/StubBorderPatterns.h"
#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "tests/support/SourceTree.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace framesb {

using testsupport::LanguageDir;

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
        QString key;
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&'))
                continue;
            if (text[i + 1] != QLatin1Char('&')) {
                key = QString(text[i + 1]).toCaseFolded();
                break;
            }
            ++i;
        }
        if (key.isEmpty() || seen.contains(key))
            faults << menu.objectName() + QStringLiteral(": ") + text;
        seen << key;
        if (a->menu())
            faults << MenuItemsWithoutOwnMnemonic(*a->menu());
    }
    return faults;
}

using Host = testsupport::FramePanelHost;

using Borders = testsupport::StubBorderPatterns;

class FramesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        host = std::make_unique<Host>(tmp.path());
        host->settings.language = NLanguage::English;
        host->settings.projDir = tmp.path() + QLatin1Char('/');
        language = std::make_unique<NLanguage>(NLanguage::English, LanguageDir());
        ASSERT_FALSE(language->GetParam(QStringLiteral("RegionRect")).isEmpty()) << "no language files";
        frames::FrameEnvironment env(host->settings);
        env.language = [this] { return language.get(); };
        env.patterns = &borders;
        env.showMessage = [this](QWidget*, const QString& text) { messages << text; };
        env.drawTime = [](const NkqRegion&) { return QImage(8, 8, QImage::Format_RGB32); };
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

    NFile* NewScreen(std::uint32_t type = 11, std::uint32_t width = 128, std::uint32_t height = 32)
    {
        return testsupport::NewSelectedScreen(*control, width, height, type);
    }
    // A new region of `type` in the current screen's first program; it is
    // selected and its frame shown.
    NRegion* NewRegion(NFile* f, std::uint32_t type)
    {
        if (f->GetProgramCount() == 0)
            control->AddProgram();
        control->AddRegion(type);
        NProgram* p = control->GetCurrentProgram();
        return p ? p->GetRegion(p->GetRegionCount() - 1) : nullptr;
    }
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
    Borders borders;
    std::unique_ptr<Host> host;
    std::unique_ptr<NLanguage> language;
    std::unique_ptr<NParamsFrameSet> set;
    std::unique_ptr<QTreeView> tree;
    std::unique_ptr<NControl> control;
    QStringList messages;
};

}  // namespace framesb
