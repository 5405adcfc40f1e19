// The page editor: a modal window that edits one rich page, either a ".hf"
// page file or a region's content stream, with the full rich-text tool set,
// an insert menu, dropped files, tables with cell operations, opening another
// page into the editor, saving, and the page's vertical alignment. The page
// is always written when the window closes; a page file that cannot be
// written keeps the window open and says why. A file that cannot be read
// (the page itself, one opened or one imported) is named in a message box
// with the reason.
#pragma once

#include "frames/pageeditor/PageEditorEnv.h"
#include "frames/pageeditor/PageRecords.h"
#include "frames/richtext/ContentKeeper.h"
#include "frames/richtext/RichTextTools.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class RichEdit;

class TNhfEditorForm : public QDialog {
public:
    TNhfEditorForm(QWidget* owner, NFileEdit& record, PageEditorEnv env);
    TNhfEditorForm(QWidget* owner, NStreamEdit& record, PageEditorEnv env);
    ~TNhfEditorForm() override;

    // Table commands by tag (tableops::Tag, 1..19); nothing unless the caret
    // stands in a table of an editable page.
    void TableCommand(int tag);
    // saveBtn: a page file is written (a new page under the next free name);
    // a stream page is left alone until the window closes. False when the
    // file could not be written (saveReport then says why).
    bool SavePage();
    // openBtn's work: replaces the editor's content with another page file;
    // one that cannot be read is reported and changes nothing.
    void OpenPage(const QString& path);
    // Writes the page (the closing step); also run by done().
    bool WritePage();
    // Closes only once the page is written, or when the user closes again
    // right after a failed write without editing in between.
    void done(int result) override;

    // Full path of the first free "<projDir>/hypertextN.hf", N from 1.
    static QString NewPageName(const QString& projDir);

    RichEdit* rve = nullptr;
    std::unique_ptr<RichTextTools> tools;
    QToolButton* openBtn = nullptr;
    QToolButton* saveBtn = nullptr;
    QToolButton* insertBtn = nullptr;
    QToolButton* tableBtn = nullptr;
    QLabel* saveReport = nullptr; // red, shown while the last write failed
    QMenu* insertMenu = nullptr;
    QMenu* tableMenu = nullptr;
    QAction* insertText = nullptr;
    QAction* insertRTF = nullptr;
    QAction* insertHF = nullptr;
    QAction* insertPicture = nullptr;
    QAction* tmNew = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TNhfEditorForm(QWidget* owner, PageEditorEnv env);
    void Build();
    void ApplyCaptions();
    void Finish(int valign, bool singleLine);
    void ContentChanged();
    void ChooseAndImport(const QString& key, const QString& pattern);
    bool WriteFile(const QString& path);
    void ShowSaveReport(const QString& path, const QString& reason);
    void ShowFileReport(const QString& text);

    PageEditorEnv env_;
    NFileEdit* fileRecord_ = nullptr;
    NStreamEdit* streamRecord_ = nullptr;
    bool singleLine_ = false;
    bool inChange_ = false;
    bool discardOnClose_ = false; // a close failed to write; the next one gives the edits up
    QString openReport_;          // the page file could not be read; shown with the window
    richtools::ContentKeeper keeper_;
};
