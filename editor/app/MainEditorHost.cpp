// What the editor model asks of the main window (NEditorHost): balloons,
// errors and questions to the user, texts, the screen wizard and the
// rendering of a region's picture for its panel.
#include "editor/app/TMainForm.h"

#include "editor/app/ChangedOutsideQuestion.h"
#include "editor/app/MainFormParts.h"

#include "editor/model/NFile.h"
#include "editor/model/NRegion.h"
#include "editor/model/TextPreviewRenderer.h"
#include "editor/widgets/NBalloon.h"
#include "editor/widgets/NPanel.h"

#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "document/NkqRegion.h"
#include "display/dials/ClockDial.h"
#include "display/dials/CountDown.h"
#include "display/dials/TimeRegion.h"
#include "display/render/NDispData.h"
#include "ui/DirectionMarks.h"
#include "ui/DigitFields.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

using mainform::FileFilter;

void TMainForm::ShowBalloon(const QString& text)
{
    // Beside the widget the user works in, so that one who uses the keyboard
    // sees it too; at the window's corner when the focus is in no widget of
    // this window. Never at the mouse pointer, which may rest anywhere.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this && focus->window() == this && focus->isVisible()) {
        // Under the widget, from its leading edge.
        const bool rtl = focus->layoutDirection() == Qt::RightToLeft;
        const QPoint below(rtl ? focus->width() - 1 : 0, focus->height() + 2);
        balloon_->SetPosition(focus->mapToGlobal(below), focus->layoutDirection());
    } else {
        balloon_->ClearPosition();
    }
    balloon_->Show(text, 3000);
}

void TMainForm::ReportError(const QString& text)
{
    qWarning("%s", qPrintable(text));
    if (prompts.message)
        prompts.message(text);
}

bool TMainForm::CloseUnsaved(NFile& file)
{
    return prompts.closeUnsaved
        && prompts.closeUnsaved(GetParam(QStringLiteral("ScreenNotSavedCloseAnyway")).arg(file.document->fileName));
}

NEditorHost::OutsideChange TMainForm::AskChangedOutside(NFile& file, bool closing)
{
    return ::AskChangedOutside(this, windowTitle(), file.document->dir + file.document->fileName, closing,
                               [this](const QString& key) { return GetParam(key); });
}

QString TMainForm::SaveAsPath(NFile& file)
{
    const QString filter = FileFilter(GetParam(QStringLiteral("KqScreenFile")), QStringLiteral("*.kq3"));
    return prompts.saveFile(filter, setting_->projDir, file.document->fileName);
}

QString TMainForm::GetParam(const QString& key) const { return language_ ? language_->GetParam(key) : QString(); }

bool TMainForm::RunScreenWizard(NFile& file)
{
    if (windows.screenWizard)
        return windows.screenWizard(file);
    // Until the screen wizard is there: the size and colours of the screen.
    QDialog dlg(this);
    dlg.setWindowTitle(ui::IsolatedName(file.document->fileName));
    auto* form = new QFormLayout(&dlg);
    auto* width = new ui::DigitSpinBox(&dlg);
    width->setRange(16, 4096);
    width->setValue(setting_->width);
    auto* height = new ui::DigitSpinBox(&dlg);
    height->setRange(16, 512);
    height->setValue(setting_->height);
    auto* two = new QCheckBox(&dlg);
    two->setChecked(setting_->color != 0);
    form->addRow(QStringLiteral("Width"), width);
    form->addRow(QStringLiteral("Height"), height);
    form->addRow(QStringLiteral("Two colours"), two);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    file.document->color = two->isChecked() ? 1 : 0;
    file.document->SetHeight(std::uint32_t(height->value()));
    file.document->SetWidth(std::uint32_t(width->value()));
    return true;
}

bool TMainForm::RenderPreview(NRegion& region, NStream& out, QString& fault)
{
    const NkqRegion& doc = *region.document;
    display::RenderRegion r;
    r.x = std::int32_t(doc.RegionX);
    r.y = std::int32_t(doc.RegionY);
    r.width = std::int32_t(doc.RegionW);
    r.height = std::int32_t(doc.RegionH);
    r.vAlign = std::int32_t(doc.VAlign);
    r.dispEffect = std::int32_t(doc.DispEffect);
    r.twoColor = region.IsTwoColor();
    // A long text is drawn on the worker; the panel keeps its picture until
    // the pages are in.
    if (textRenderer_->QueueIfLong(region, r, dispData_->Settings()))
        return false;
    // A picture that may take long to draw (an animation of thousands of
    // frames, a big photo) is drawn on the worker too; the panel stays dark
    // until its frames are in, never showing another item's picture.
    if (doc.Type == RegionHypertext) {
        const NKQITEM* item = doc.GetItem(doc.GetItemIndex());
        if (item && TextPreviewRenderer::RendersItemLater(item->text)) {
            textRenderer_->QueueItem(region, r, dispData_->Settings(),
                                     display::RenderItemSpec{item->text, item->dispEffect, item->valign},
                                     GetParam(QStringLiteral("RegionCannotBeShown")));
            if (region.panel)
                region.panel->ShowFault(QString());
            return false;
        }
    }
    try {
        auto lock = dispData_->Lock();
        int frames = 0;
        switch (doc.Type) {
        case RegionText:
            frames = doc.content.Size() == 0 ? 0 : dispData_->RenderText(doc.content, &r);
            break;
        case RegionHypertext: {
            const NKQITEM* item = doc.GetItem(doc.GetItemIndex());
            if (!item)
                return false; // keeps what the panel shows
            frames = dispData_->RenderItem(r, display::RenderItemSpec{item->text, item->dispEffect, item->valign});
            // A missing file, one of a kind no item takes, or one with more
            // frames than an item may give (refused by its count, nothing
            // drawn): said in the panel rather than the previous item's
            // picture left standing.
            if (frames <= 0 || frames > display::NDispData::kMaxItemFrames) {
                fault = dispData_->LastError();
                return false;
            }
            break;
        }
        case RegionTime:
            frames = dials::RenderTime(*dispData_, dials::DialRegionOf(doc, r.twoColor));
            break;
        case RegionClock:
            frames = dials::RenderClock(*dispData_, dials::DialRegionOf(doc, r.twoColor), nullptr, true);
            break;
        case RegionCountDown:
            frames = dials::RenderCountDown(*dispData_, dials::DialRegionOf(doc, r.twoColor), nullptr, true);
            break;
        case RegionTemperature:
            frames = dials::RenderTemperature(*dispData_, dials::DialRegionOf(doc, r.twoColor), nullptr, true);
            break;
        default:
            return false;
        }
        if (frames <= 0)
            return false;
        out.Assign(dispData_->OutStream().Bytes());
        return true;
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        fault = QString::fromStdString(e.what());
        return false;
    }
}
