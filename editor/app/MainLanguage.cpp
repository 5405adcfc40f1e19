// The interface language: its menu, the switch at run time and the texts
// of the main window.
#include "editor/app/TMainForm.h"

#include "editor/app/MainFormParts.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"

#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "ui/InterfaceLocale.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using mainform::LanguageOf;

namespace {

// The language items keep their own names in every language.
const char* const kLanguageNames[NLanguage::kLanguageCount] = {
    "简体中文( China )", "繁體中文( China )", "English", "日本語", "Россию", "Turkce", "فارسي", "Spanish",
};

} // namespace

void TMainForm::BuildLanguageMenu()
{
    lMenu_ = menuBar()->addMenu(QString());
    lMenu_->setObjectName(QStringLiteral("lMenu"));
    languageGroup_ = new QActionGroup(this);
    languageGroup_->setExclusive(true);
    for (int i = 0; i < NLanguage::kLanguageCount; ++i) {
        auto* item = new QAction(QString::fromUtf8(kLanguageNames[i]), languageGroup_);
        item->setObjectName(QStringLiteral("language%1").arg(i));
        item->setCheckable(true);
        item->setData(i);
        // Ticking is done by the handler itself, so that an item that is
        // already ticked does nothing.
        connect(item, &QAction::triggered, this, [this, i] { LanguageClick(i); });
        lMenu_->addAction(item);
        languageItems_.push_back(item);
    }
}

void TMainForm::TickLanguageMenu()
{
    const int lang = language_->Type();
    languageItems_[size_t(lang)]->setChecked(true);
    if (NSetting::LocaleIdOf(env_.locale) == 1028)
        languageItems_[NLanguage::SimplifiedChinese]->setVisible(false);
}

void TMainForm::LanguageClick(int tag)
{
    // The texts shown may be English although another language is stored
    // (its file could not be used at start): the shown one counts here.
    if (tag < 0 || tag >= NLanguage::kLanguageCount || tag == language_->Type())
        return;
    const NLanguage before = *language_;
    const auto type = NLanguage::NLangType(tag);
    try {
        if (!language_->ReplaceLanguage(type)) {
            // No file for that language: the interface stays as it is.
            languageItems_[size_t(language_->Type())]->setChecked(true);
            ReportError(GetParam(QStringLiteral("LanguageFileMissingKept"))
                            .arg(NLanguage::FilePath(language_->LanguageDir(), type)));
            return;
        }
    } catch (const std::exception& e) {
        languageItems_[size_t(language_->Type())]->setChecked(true);
        ReportError(QString::fromUtf8(e.what()));
        return;
    }
    languageItems_[size_t(tag)]->setChecked(true);
    setting_->language = tag;
    // The last report was written in the old language, and so were the
    // names the program gave to programs and regions.
    reportLabel_->clear();
    if (control_)
        for (const auto& f : control_->files)
            for (const auto& p : f->programs)
                p->FollowLanguage(before);
    ApplyLanguage();
    if (onFrameRefresh)
        onFrameRefresh();
}

void TMainForm::ApplyLanguage()
{
    // Qt's own windows and texts (dialog buttons, file dialogs, calendars)
    // follow; every open window is told that the language changed.
    ui::UseInterfaceLocale(NLanguage::Locale(LanguageOf(*setting_)));
    ApplyCommandTexts();
    // Persian reads right to left: the whole interface mirrors with it
    // (pictures of the panels keep left to right themselves). The texts
    // shown decide: English shown in place of a missing Persian file is not
    // mirrored.
    QGuiApplication::setLayoutDirection(language_->Type() == NLanguage::Persian ? Qt::RightToLeft
                                                                               : Qt::LeftToRight);
    FitToolBarCaptions();
    // Captions change the bars' widths; keep them in one row in their order.
    removeToolBar(addiBar_);
    removeToolBar(previewBar_);
    addToolBar(addiBar_);
    addToolBar(previewBar_);
    addiBar_->show();
    previewBar_->show();
    UpdateCommStatus();
}
