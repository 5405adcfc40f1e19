/*
 * Builds and runs a modal warning box about a project file changed or removed outside the program,
 * and maps the button pressed to an NEditorHost::OutsideChange.
 */
#include "editor/app/ChangedOutsideQuestion.h"

#include "editor/app/MessageBoxTitle.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

NEditorHost::OutsideChange AskChangedOutside(QWidget* parent, const QString& title, const QString& path, bool closing,
                                             const std::function<QString(const QString& key)>& text)
{
    using Choice = NEditorHost::OutsideChange;
    // A file deleted outside is said to be removed, not changed.
    const QString question = QFileInfo::exists(path) ? QStringLiteral("ProjectChangedOutside")
                                                     : QStringLiteral("ProjectRemovedOutside");
    QMessageBox box(QMessageBox::Warning, title, text(question).arg(path), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("changedOutsideQuestion"));
    const auto add = [&](const char* name, const QString& key, QMessageBox::ButtonRole role) {
        QPushButton* b = box.addButton(text(key), role);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton* overwrite = add("overwrite", QStringLiteral("ProjectOverwrite"), QMessageBox::AcceptRole);
    QPushButton* saveAs = add("saveAs", QStringLiteral("mSaveAs"), QMessageBox::ActionRole);
    QPushButton* discard =
        closing ? add("discard", QStringLiteral("ProjectDiscardChanges"), QMessageBox::DestructiveRole) : nullptr;
    QPushButton* keep = add("keep", QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Nothing is lost by a hasty Enter or Escape.
    box.setDefaultButton(saveAs);
    box.setEscapeButton(keep);
    KeepTitleRoom(box);
    box.exec();
    const auto* clicked = box.clickedButton();
    if (clicked == overwrite)
        return Choice::Overwrite;
    if (clicked == saveAs)
        return Choice::SaveAs;
    // discard is null when not closing; without the `discard &&` test, a null clickedButton would
    // match it and return Discard.
    if (discard && clicked == discard)
        return Choice::Discard;
    // Cancel, and Escape through setEscapeButton, end here, as does any outcome matching none of
    // the buttons above.
    return Choice::Keep;
}
