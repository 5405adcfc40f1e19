/*
 * Builds a group box with a tool strip above a RichEdit, and a RichTextTools that drives that
 * strip for the editor. Content goes in and out through `keeper`: LoadContent fills the editor's
 * document from the stream's bytes, and SaveContent writes the keeper's output back. When the
 * keeper marks the loaded content as foreign, AcceptChange lets the first edit through only after
 * confirmation and otherwise takes it back. `undoing_` is the state shared between that check and
 * the deferred undo.
 */
#include "frames/richtext/RichPanel.h"

#include "frames/richtext/PictureRoom.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichReports.h"

#include "document/NStream.h"

#include "ui/TabOrder.h"

#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

// The strip is added to the column before the editor, so it sits above it. The tools are created
// last because they need both the editor and the empty strip to build their controls into.
RichPanel::RichPanel(RichTextTools::Member member, QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("RichPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("ToolStrip"));
    column->addWidget(strip);
    rve = new RichEdit(this);
    rve->setObjectName(QStringLiteral("rve"));
    column->addWidget(rve, 1);
    // The tools' constructor routes the editor's reports, fills the strip and resets the editor,
    // so the editor must exist before this line.
    tools = std::make_unique<RichTextTools>(member, rve, strip);
    // The strip above the editor comes before it with Tab.
    ui::FollowLayoutTabOrder(this);
}

RichPanel::~RichPanel() = default;

void RichPanel::LoadContent(const NStream& content, const richtools::Texts& texts)
{
    // The keeper fills the editor's document first. Loaded then runs, because it reads the loaded
    // document to set the typing format of an empty one and to refresh the strip.
    keeper.Load(content.Bytes(), *rve->document(), texts.GetParam(QStringLiteral("OlderContentFormat")));
    tools->Loaded();
    // The keeper's cuts are reported with no RTF groups, and only when there is text to show and a
    // handler has been set.
    if (const QString cuts = richtools::CutReport(keeper.Cuts(), 0, texts); !cuts.isEmpty() && tools->onImportError)
        tools->onImportError(cuts);
}

void RichPanel::SaveContent(NStream& content) const
{
    content.Assign(keeper.Save(*rve->document()));
}

void RichPanel::SetPictureRoom(std::function<qint64()> left, qint64 limit)
{
    // The texts are looked up when a message is made: the language may
    // change while the panel lives.
    const RichEdit* edit = rve;
    // Only the editor's pointer is captured, so each message reads the editor's current texts
    // rather than a copy taken now.
    richtools::SetPictureRoom(*rve->document(), std::move(left), limit,
                              richtools::Texts{[edit](const QString& key) { return edit->texts.GetParam(key); }});
}

bool RichPanel::AcceptChange(const std::function<bool()>& confirm)
{
    // The undo below changes the content too, which calls back here. Returning false then keeps
    // that undo from being stored or asking again.
    if (undoing_)
        return false;
    if (!keeper.IsForeign())
        return true;
    // Once confirmed, Release drops the foreign state, so later edits return true without asking.
    if (confirm && confirm()) {
        keeper.Release();
        return true;
    }
    // Take the edit back once the editor has finished it.
    QTimer::singleShot(0, this, [this] {
        undoing_ = true;
        rve->document()->undo();
        undoing_ = false;
    });
    return false;
}
