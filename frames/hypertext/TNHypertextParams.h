// The parameter frame of a hypertext region: the list of pages and pictures
// it plays (add a new page, an existing page or a picture; delete; move up
// and down) and the effects, which address the selected file, or the
// region's defaults when no file is selected. A double click opens a
// picture with the desktop's viewer (one that cannot be read is reported
// instead) or a page in the page editor.
#pragma once

#include "frames/family/NRegionFrame.h"
#include "frames/pageeditor/PageRecords.h"

#include <functional>

class QAction;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace frames {
class EffectPanel;
}

class TNHypertextParams : public NRegionFrame {
public:
    explicit TNHypertextParams(frames::FrameEnvironment& env, QWidget* parent = nullptr);

    void ApplyLanguage(int unused) override;

    QGroupBox* FilePanel = nullptr;
    QListWidget* ListBox = nullptr;
    QToolButton* addFile = nullptr;
    QMenu* addMenu = nullptr;
    QAction* NewHypertext = nullptr;
    QAction* AddHypertext = nullptr;
    QAction* AddPicture = nullptr;
    QPushButton* delFile = nullptr;
    QToolButton* moveUp = nullptr;
    QToolButton* moveDown = nullptr;
    frames::EffectPanel* effects = nullptr;

    // Dialogs, replaceable for tests. Unset: the standard dialogs.
    // File-open dialog: (parent, filter) -> path or empty.
    std::function<QString(QWidget* parent, const QString& filter)> chooseFile;
    // OK/Cancel question: (parent, title, text) -> true for OK.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirm;
    // The page editor on a page file (modal).
    std::function<void(QWidget* parent, NFileEdit& record)> editPage;
    // Opens a picture with the desktop's viewer.
    std::function<void(const QString& path)> openPicture;

    // The handlers, public so that the logic is driven without a display.
    void LineClicked(int line);
    void LineDoubleClicked(int line);
    void AddPictureClicked();
    void AddHypertextClicked();
    void NewHypertextClicked();
    void DelFileClicked();
    void MoveUpClicked();
    void MoveDownClicked();
    void DispEffectChosen(int code);
    void ClearEffectChosen(int code);
    void TimeEdited(int tag);

protected:
    void LoadRegion() override;

private:
    void ShowItem(int index);
    // Adds the file to the list unless it cannot be used, which is told.
    void AddItem(const QString& path, int type);
    // True when the file reads (a page) or decodes (a picture); else false
    // with the reason.
    bool CanUse(const QString& path, int type, QString& reason) const;
    void SelectLine(int line);
    int SelectedLine() const;
    QString ChooseFile(const QString& filter);
    // Opens the page editor (or its stand-in) on `record`.
    void EditPage(NFileEdit& record);
};
