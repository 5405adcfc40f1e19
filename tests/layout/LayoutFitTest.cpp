// The main window with each kind of frame in the lower panel and the dialogs,
// in English and in Russian (long texts), on a 1280 x 800 screen: no text is
// cut off and the main window never grows past the screen.
#include "tests/layout/ClippedTexts.h"
#include "tests/layout/PaintedTexts.h"
#include "tests/mainwin/MainFixture.h"

#include "frames/family/FrameWidgets.h"

#include "document/NStream.h"
#include "editor/app/TNAboutForm.h"
#include "editor/app/TNPasswordForm.h"
#include "editor/app/TSysSettingForm.h"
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
#include "frames/pageeditor/TNhfEditorForm.h"
#include "comm/widgets/send/TExportFileForm.h"
#include "comm/widgets/send/TFileSendForm.h"
#include "comm/widgets/send/TMultipeSendForm.h"
#include "comm/widgets/send/TMultipeSendFrame.h"
#include "frames/table/TNTableForm.h"
#include "comm/widgets/wizard/TScreenSettingForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QRadioButton>
#include <QToolBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeView>

namespace {

struct Language {
    NLanguage::NLangType type;
    const char* name;
};
constexpr Language kLanguages[] = {{NLanguage::English, "English"}, {NLanguage::Russian, "Russian"}};
constexpr Language kAllLanguages[] = {
    {NLanguage::SimplifiedChinese, "Simplified Chinese"},
    {NLanguage::TraditionalChinese, "Traditional Chinese"},
    {NLanguage::English, "English"},
    {NLanguage::Japanese, "Japanese"},
    {NLanguage::Russian, "Russian"},
    {NLanguage::Turkish, "Turkish"},
    {NLanguage::Persian, "Persian"},
    {NLanguage::Spanish, "Spanish"},
};

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The least width that shows `title` whole: a window manager draws it in a
// bold font between the window menu and three buttons.
int TitleRoom(const QString& title)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int decorations = 140; // window menu, three buttons, margins
    return QFontMetrics(bold).horizontalAdvance(title) + decorations;
}

void Pump()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The one window of type `Dialog` the main window made at start-up (the
// controller windows have no meta-object of their own to find them by).
template <typename Dialog>
QDialog* KeptBy(QWidget& mainWindow)
{
    QList<QDialog*> found;
    for (QObject* child : mainWindow.children())
        if (auto* d = dynamic_cast<Dialog*>(child))
            found << d;
    EXPECT_EQ(found.size(), 1);
    return found.value(0);
}

class LayoutFit : public MainFixture {
protected:
    // A main window in `language` as the program shows it at start, with one
    // screen of six programs, each holding one kind of region.
    std::unique_ptr<RecordingForm> Start(NLanguage::NLangType language)
    {
        CopyLanguages();
        auto form = Make();
        form->CreateWindows();
        form->LanguageClick(language);
        form->move(Available().center() - form->rect().center());
        form->show();
        NFile* screen = form->Control().OpenFile(Project(QStringLiteral("laptop.kq3"), 11));
        EXPECT_TRUE(screen);
        for (std::uint32_t type : {RegionText, RegionHypertext, RegionTime, RegionClock, RegionCountDown,
                                   RegionTemperature}) {
            form->Control().AddProgram();
            form->Control().AddRegion(type);
        }
        Pump();
        return form;
    }
    // Screen, programs and regions of the tree, in tree order.
    static QList<QModelIndex> Nodes(const QTreeView& tree)
    {
        QList<QModelIndex> nodes;
        const QAbstractItemModel* m = tree.model();
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < m->rowCount(parent); ++r) {
                nodes << m->index(r, 0, parent);
                walk(m->index(r, 0, parent));
            }
        };
        walk({});
        return nodes;
    }
};

}  // namespace

TEST_F(LayoutFit, EveryFrameFitsTheMainWindowOnALaptopScreen)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        auto form = Start(language.type);
        const QList<QModelIndex> nodes = Nodes(*form->treeView);
        ASSERT_EQ(nodes.size(), 13); // screen, 6 programs, 6 regions
        for (const QModelIndex& node : nodes) {
            // As the program starts, then maximised.
            for (bool maximised : {false, true}) {
                if (maximised)
                    form->showMaximized();
                form->treeView->setCurrentIndex(node);
                form->treeView->expandAll();
                Pump();
                ASSERT_TRUE(form->ParamsFrame());
                // A program frame shows one page per border kind.
                QList<QRadioButton*> pages;
                for (const char* kind : {"rbClassic", "rbMagic"})
                    if (auto* b = form->ParamsFrame()->findChild<QRadioButton*>(QLatin1String(kind)))
                        pages << b;
                if (pages.isEmpty())
                    pages << nullptr;
                for (QRadioButton* page : pages) {
                    if (page)
                        page->click();
                    Pump();
                    const QString where = node.data().toString() + (page ? QLatin1Char(' ') + page->objectName() : QString()) +
                                          (maximised ? QStringLiteral(", maximised") : QString());
                    SCOPED_TRACE(where.toStdString());
                    EXPECT_LE(form->frameGeometry().width(), Available().width());
                    EXPECT_LE(form->minimumSizeHint().width(), Available().width());
                    const QStringList clipped = layouttest::ClippedTexts(form.get());
                    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
                    if (maximised) {
                        // Every node's name is whole in the tree, without scrolling sideways.
                        EXPECT_FALSE(form->treeView->horizontalScrollBar()->isVisible());
                        // The whole frame is in view, without scrolling sideways.
                        const QWidget* frame = form->ParamsFrame();
                        EXPECT_GE(frame->visibleRegion().boundingRect().width(), frame->minimumSizeHint().width());
                    }
                }
            }
            form->showNormal();
            form->resize(953, 643);
        }
        form->close();
    }
}

// At the width the program starts with (953 pixels), every frame of the
// lower panel, on each of its pages, is in view whole without scrolling
// sideways and shows its texts whole, in every interface language, and the
// main window keeps that width: no frame is wider than the panel it gets.
TEST_F(LayoutFit, EveryFrameFitsTheDefaultWindowWidth)
{
    for (const Language& language : kAllLanguages) {
        SCOPED_TRACE(language.name);
        auto form = Start(language.type);
        form->resize(953, 643);
        for (const QModelIndex& node : Nodes(*form->treeView)) {
            form->treeView->setCurrentIndex(node);
            Pump();
            ASSERT_TRUE(form->ParamsFrame());
            // A program frame shows one page per border kind.
            QList<QRadioButton*> pages;
            for (const char* kind : {"rbClassic", "rbMagic"})
                if (auto* b = form->ParamsFrame()->findChild<QRadioButton*>(QLatin1String(kind)))
                    pages << b;
            if (pages.isEmpty())
                pages << nullptr;
            for (QRadioButton* page : pages) {
                if (page)
                    page->click();
                Pump();
                const QWidget* frame = form->ParamsFrame();
                SCOPED_TRACE((node.data().toString() + QLatin1Char(' ') + frame->objectName() +
                              (page ? QLatin1Char(' ') + page->objectName() : QString()))
                                 .toStdString());
                EXPECT_EQ(form->width(), 953);
                EXPECT_GE(frame->visibleRegion().boundingRect().width(), frame->minimumSizeHint().width());
                for (const QScrollArea* area : form->findChildren<QScrollArea*>()) {
                    if (area->isAncestorOf(frame)) {
                        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
                    }
                }
                const QStringList clipped = layouttest::ClippedTexts(frame);
                EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
            }
        }
        form->close();
    }
}

// The lists the frames' boxes drop down show their entries whole, in every
// language: a list as wide as its box left no room for the entries beside
// the list's check column, and "Красный" read "Кр...ый".
TEST_F(LayoutFit, FrameListsDropDownWithWholeEntries)
{
    for (const Language& language : kAllLanguages) {
        SCOPED_TRACE(language.name);
        auto form = Start(language.type);
        for (const QModelIndex& node : Nodes(*form->treeView)) {
            form->treeView->setCurrentIndex(node);
            Pump();
            ASSERT_TRUE(form->ParamsFrame());
            SCOPED_TRACE(node.data().toString().toStdString());
            for (QComboBox* box : form->ParamsFrame()->findChildren<QComboBox*>()) {
                if (!layouttest::ShownOnScreen(box) || box->count() == 0)
                    continue;
                box->showPopup();
                Pump();
                QAbstractItemView* list = box->view();
                ASSERT_TRUE(list->isVisible()) << box->objectName().toStdString();
                // Every entry in view is painted whole, without an ellipsis.
                for (const QString& run : layouttest::PaintedTexts(*list->viewport()))
                    EXPECT_FALSE(run.contains(QChar(0x2026)))
                        << layouttest::PathOf(box).toStdString() << ": \"" << run.toStdString() << "\"";
                box->hidePopup();
                Pump();
            }
        }
        form->close();
    }
}

TEST_F(LayoutFit, DialogsShowTheirWholeTexts)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        auto form = Start(language.type);
        NLanguage& texts = form->Language();
        const richtools::Texts lookup{[&texts](const QString& key) { return texts.GetParam(key); }};
        QTextEdit editor;
        NFileEdit page;
        PageEditorEnv pageEnv;
        pageEnv.texts = lookup;
        pageEnv.projDir = dir.path();
        // The controller windows, made as the main window makes them; whatever
        // they send goes to the fixture's recorder.
        const auto current = [&form] { return form->CurrentScreen(); };
        const auto screens = [&form] { return form->OpenScreens(); };
        const sending::LanPostFn post = [&form](const KQP_Packet& p) { form->Env().lanPost(&p); };
        ASSERT_TRUE(current());
        NETHERNETTYPE ethernet{};
        const NStream image(QByteArray(64, '\0'));
        sending::ExportServices disks;
        disks.language = &texts;
        disks.mounts = [] { return std::vector<sending::MountedVolume>{}; };

        // The main window keeps some; the others are made for one use.
        std::unique_ptr<QDialog> owned;
        const auto made = [&owned](std::unique_ptr<QDialog> d) { return (owned = std::move(d)).get(); };
        const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
            {"system settings", [&] { return form->SysSettingForm(); }},
            {"about", [&] { return form->AboutForm(); }},
            {"password", [&] { return made(std::make_unique<TNPasswordForm>(texts, form.get())); }},
            {"IP management",
             [&] {
                 return made(std::make_unique<TIPSettingForm>(texts, [&] { return form->OpenScreens(); }, form.get()));
             }},
            {"insert table", [&] { return made(std::make_unique<TNTableForm>(form.get(), &editor, lookup)); }},
            {"page editor", [&] { return made(std::make_unique<TNhfEditorForm>(form.get(), page, pageEnv)); }},
            {"screen wizard",
             [&] {
                 return made(std::make_unique<TScreenSettingForm>(
                     *current(), form->Setting(), texts, ScreenWizardLinks{&form->CommBox(), form->Env().lanPost, current},
                     form.get()));
             }},
            {"send",
             [&] {
                 return made(std::make_unique<TFileSendForm>(current(), form->SnapshotCompiler(*current()),
                                                             form->Setting(), texts, &form->CommBox(),
                                                             form->DataThread(), form.get(), post));
             }},
            {"multi-screen send", [&] { return KeptBy<TMultipeSendForm>(*form); }},
            {"USB-disk export",
             [&] { return made(std::make_unique<TExportFileForm>(image, form->Setting(), texts, form.get(), disks)); }},
            {"firmware packer", [&] { return KeptBy<TcreateBinForm>(*form); }},
            {"firmware update",
             [&] {
                 return made(
                     std::make_unique<TUpdateFirmwareForm>(current, texts, &form->CommBox(), form->Env().lanPost, form.get()));
             }},
            {"communication settings", [&] { return KeptBy<TNCommSettingForm>(*form); }},
            {"screen test", [&] { return KeptBy<TTestForm>(*form); }},
            {"controller search", [&] { return KeptBy<TSearchform>(*form); }},
            {"brightness",
             [&] { return made(std::make_unique<TLumiSettingForm>(texts, &form->CommBox(), current, form.get())); }},
            {"timed switching",
             [&] { return made(std::make_unique<TTimingForm>(texts, &form->CommBox(), current, form.get())); }},
            {"clock",
             [&] { return made(std::make_unique<TTimeSettingForm>(texts, &form->CommBox(), current, form.get())); }},
            {"Ethernet settings",
             [&] { return made(std::make_unique<TEthSettingForm>(ethernet, texts, screens, form.get())); }},
        };
        for (const auto& [name, make] : dialogs) {
            SCOPED_TRACE(name);
            QDialog* dialog = make();
            ASSERT_TRUE(dialog);
            dialog->show();
            Pump();
            EXPECT_LE(dialog->frameGeometry().width(), Available().width());
            EXPECT_LE(dialog->frameGeometry().height(), Available().height());
            const QStringList clipped = layouttest::ClippedTextsOnEveryPage(dialog);
            EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
            EXPECT_GE(dialog->width(), TitleRoom(dialog->windowTitle())) << "room for the title";
            dialog->reject();
            Pump();
            owned.reset();
        }
        form->close();
    }
}

// On the widest screen a model allows, the number fields of every region
// frame show their whole value (a width of 2048 was shown as "048"), as the
// program starts and maximised.
TEST_F(LayoutFit, NumberFieldsShowTheirWholeValueOnTheWidestScreen)
{
    const NCARDTYPE* widest = &CardTable().front();
    for (const NCARDTYPE& c : CardTable())
        if (c.maxWidth > widest->maxWidth)
            widest = &c;
    NkqFile doc;
    doc.type = widest->id;
    doc.width = widest->maxWidth;
    doc.height = 16;
    QDir().mkpath(Paths().projDir);
    const QString path = Paths().projDir + QStringLiteral("wide.kq3");
    ASSERT_TRUE(doc.SaveToFile(path));

    CopyLanguages();
    auto form = Make();
    form->CreateWindows();
    form->LanguageClick(NLanguage::English);
    form->move(Available().center() - form->rect().center());
    form->show();
    ASSERT_TRUE(form->Control().OpenFile(path));
    for (std::uint32_t type :
         {RegionText, RegionHypertext, RegionTime, RegionClock, RegionCountDown, RegionTemperature}) {
        SCOPED_TRACE(type);
        form->Control().AddProgram();
        form->Control().AddRegion(type);
        for (bool maximised : {false, true}) {
            if (maximised)
                form->showMaximized();
            Pump();
            ASSERT_TRUE(form->ParamsFrame());
            // The text frame, the one most used, needs no scrolling even as
            // the program starts.
            if (type == RegionText) {
                const QWidget* frame = form->ParamsFrame();
                EXPECT_GE(frame->visibleRegion().boundingRect().width(), frame->minimumSizeHint().width())
                    << (maximised ? "maximised" : "as the program starts");
            }
            for (const frames::NumberEdit* edit : form->ParamsFrame()->findChildren<frames::NumberEdit*>()) {
                if (!layouttest::ShownOnScreen(edit))
                    continue;
                // QLineEdit keeps two pixels on either side of its text.
                const int need = edit->fontMetrics().horizontalAdvance(edit->text()) + 4;
                const int has = edit->contentsRect().marginsRemoved(edit->textMargins()).width() -
                                2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
                EXPECT_LE(need, has) << layouttest::PathOf(edit).toStdString() << " \"" << edit->text().toStdString()
                                     << "\"" << (maximised ? ", maximised" : "");
            }
        }
        form->showNormal();
        form->resize(953, 643);
    }
    form->close();
}

// A job row of the multi-screen send window shows a name of up to 16 bytes
// whole (longer ones are cut with "...") and, for a controller at the
// broadcast address, the word for broadcast in place of the address.
TEST_F(LayoutFit, MultiSendRowsShowWholeNamesAndAddresses)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        auto form = Start(language.type);
        const std::pair<const char*, const char*> rows[] = {
            {"WWWWWWWWWWWW.kq3", "255.255.255.255"},  // the widest whole name; broadcast
            {"WWWWWWWWWWWWWWWWWWWW.kq3", "200.200.200.200"},  // cut to 14 bytes and "..."
        };
        for (const auto& [name, address] : rows) {
            SCOPED_TRACE(name);
            sending::MultiSendRow row(0);
            row.SetFileName(QLatin1String(name));
            row.SetAddress(QLatin1String(address), &form->Language());
            row.feedback = form->Language().GetParam(QStringLiteral("GeneratingData"));
            TMultipeSendFrame frame(nullptr, 0);
            frame.Show(row);
            frame.show();
            Pump();
            const QStringList clipped = layouttest::ClippedTexts(&frame);
            EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
        }
        form->close();
    }
}

// A window manager draws the title in a bold font between the window menu and
// its buttons; a message box as narrow as its text loses the middle of its
// title ("IP ma... ment").
TEST_F(LayoutFit, MessageBoxesLeaveRoomForTheirTitle)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        auto form = Start(language.type);
        TIPSettingForm ip(form->Language(), [&] { return form->OpenScreens(); });
        ip.show();
        Pump();
        for (const QString& text : {QStringLiteral("OK"), QStringLiteral("Error:3")}) {
            QString title;
            int width = 0;
            QTimer::singleShot(0, &ip, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    title = box->windowTitle();
                    width = box->width();
                    box->accept();
                }
            });
            ip.ShowMessage(text);
            ASSERT_EQ(title, ip.windowTitle());
            EXPECT_GE(width, TitleRoom(title)) << text.toStdString();
        }
        ip.hide();
        form->close();
    }
}

// The file dialogs of the main window name each file type once, and their
// filter still selects the type's files.
TEST_F(LayoutFit, FileFiltersShowTheirPatternOnce)
{
    auto form = Start(NLanguage::English);
    QStringList filters;
    form->prompts.openFile = [&](const QString& filter, const QString&) { return filters << filter, QString(); };
    form->prompts.saveFile = [&](const QString& filter, const QString&, const QString&) {
        return filters << filter, QString();
    };
    const std::pair<const char*, const char*> commands[] = {{"fOpen", "*.kq3"}, {"fSaveAs", "*.kq3"},
                                                           {"fExportKQS", "*.kqs"}};
    for (const auto& [command, pattern] : commands) {
        SCOPED_TRACE(command);
        filters.clear();
        form->Action(QLatin1String(command))->trigger();
        ASSERT_EQ(filters.size(), 1);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(filters.first());
        ASSERT_EQ(dialog.nameFilters().size(), 1);
        const QString shown = dialog.nameFilters().first();
        EXPECT_EQ(shown.count(QLatin1String(pattern)), 1) << shown.toStdString();
        // The dialog takes the pattern from the text's last parentheses.
        QString inParentheses = shown.mid(shown.lastIndexOf(QLatin1Char('(')));
        EXPECT_EQ(inParentheses.remove(QLatin1Char(' ')), QStringLiteral("(%1)").arg(QLatin1String(pattern)));
    }
    form->close();
}

// In a right-to-left interface the file dialogs' filters read in the
// interface's order (the file type's words first) with the pattern kept left
// to right, "(*.kq3)" rather than "(kq3.*)", and the dialog still takes the
// pattern from them.
TEST_F(LayoutFit, PersianFileFiltersKeepThePatternLeftToRight)
{
    auto form = Start(NLanguage::Persian);
    QStringList filters;
    form->prompts.openFile = [&](const QString& filter, const QString&) { return filters << filter, QString(); };
    form->prompts.saveFile = [&](const QString& filter, const QString&, const QString&) {
        return filters << filter, QString();
    };
    const std::pair<const char*, const char*> commands[] = {{"fOpen", "*.kq3"}, {"fSaveAs", "*.kq3"},
                                                           {"fExportKQS", "*.kqs"}};
    for (const auto& [command, pattern] : commands) {
        SCOPED_TRACE(command);
        filters.clear();
        form->Action(QLatin1String(command))->trigger();
        ASSERT_EQ(filters.size(), 1);
        const QString filter = filters.first();
        EXPECT_TRUE(filter.at(0).direction() == QChar::DirR || filter.at(0).direction() == QChar::DirAL)
            << filter.toStdString();

        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(filter);
        auto* files = dialog.findChild<QFileSystemModel*>();
        ASSERT_TRUE(files);
        EXPECT_EQ(files->nameFilters(), QStringList(QLatin1String(pattern)));

        // Laid out right to left as the dialog's list shows it: from after the
        // opening parenthesis to the closing one the cursor moves rightwards
        // (before the parenthesis it stands between two directions),
        // and the whole pattern stands left of the file type's words.
        QTextLayout layout(filter, QApplication::font());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1000);
        layout.endLayout();
        const int open = filter.lastIndexOf(QLatin1Char('('));
        const int close = filter.lastIndexOf(QLatin1Char(')'));
        ASSERT_LT(open, close);
        for (int i = open + 1; i < close; ++i)
            EXPECT_LT(line.cursorToX(i), line.cursorToX(i + 1)) << "at " << i << " in " << filter.toStdString();
        EXPECT_LT(line.cursorToX(close), line.cursorToX(1)) << filter.toStdString();
    }
    form->close();
}

// As the program starts (953 pixels wide, or wider where the captions need
// it), the tool bars show every command with its whole caption, in the
// languages with the longest captions too; none is pushed into the bar's
// overflow menu, and the window stays on the screen.
TEST_F(LayoutFit, ToolBarsShowEveryCommandAsTheProgramStarts)
{
    for (const Language& language : {kLanguages[0], kLanguages[1], Language{NLanguage::Persian, "Persian"}}) {
        SCOPED_TRACE(language.name);
        auto form = Start(language.type);
        EXPECT_GE(form->width(), 953);
        EXPECT_LE(form->frameGeometry().width(), Available().width());
        const QList<QToolBar*> bars = form->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(bars.size(), 3);
        for (QToolBar* bar : bars)
            for (QAction* action : bar->actions()) {
                if (action->isSeparator())
                    continue;
                const QWidget* button = bar->widgetForAction(action);
                ASSERT_TRUE(button);
                EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
                EXPECT_GE(button->width(), button->sizeHint().width()) << action->text().toStdString();
            }
        form->close();
    }
}
