// What the multi-screen send window does, without the window: a check list
// of the open screens (only those with a fixed Ethernet address can be
// chosen), one job per checked screen through the build thread and lanpost
// command 8 to the screen's host address, and one row per job with its last
// message and progress. Rows live until cleared, across showings.
//
// Everything runs on the user-interface thread.
#pragma once

#include "comm/send/LanImageSend.h"
#include "comm/TransferProgress.h"
#include "comm/ReportColors.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

class IScreenCompiler;
class NLanguage;
class NStream;

namespace sending {

// One open screen offered for sending.
struct MultiSendScreen {
    SendTarget target;
    // What the build thread compiles: a copy of the screen taken when the
    // list was filled, shared by the builds of its jobs.
    std::shared_ptr<IScreenCompiler> compiler;
};

// One entry of the check list.
struct MultiSendItem {
    QString text;
    bool enabled = false;
    bool checked = false;
};

// One job's row.
class MultiSendRow {
public:
    explicit MultiSendRow(std::int32_t jobIndex) : jobIndex(jobIndex) {}

    // The name as 8-bit text; shown whole up to 16 bytes, otherwise as its
    // first whole characters within 14 bytes and "...". The hint is the name.
    void SetFileName(const QString& name);
    // "255.255.255.255" shows as the text of "Simplify".
    void SetAddress(const QString& address, const NLanguage* language);
    // Replaces the last message; red or orange ends the job unless lanpost
    // goes on with it (`retried`).
    void Report(const QString& text, TColor color, bool retried = false);
    void LanProgress(std::int32_t value, std::int32_t flag);

    std::int32_t jobIndex;
    QByteArray fileName;
    QString shownName;
    QString hint;
    QString address;
    QString feedback;
    TColor feedbackColor = clReportGreen;
    TransferProgress progress;
    bool finished = false;
    // The request's tag while lanpost has not answered it (0 otherwise): the
    // row then says what it waits for (PendingImages::WaitingText).
    std::uint32_t waitingTag = 0;
};

class MultiSendSession {
public:
    // Posts one build request (job index, answer window = this window).
    using PostBuildFn = std::function<bool(std::shared_ptr<IScreenCompiler> compiler, std::int32_t jobIndex)>;

    MultiSendSession(const NLanguage* language, QString tempDir, PostBuildFn postBuild, LanPostFn postPacket = {});
    ~MultiSendSession();
    MultiSendSession(const MultiSendSession&) = delete;
    MultiSendSession& operator=(const MultiSendSession&) = delete;

    void SetWindow(platform::HWND window) { window_ = window; }
    platform::HWND Window() const { return window_; }
    void SetLanguage(const NLanguage* language) { language_ = language; }

    // True (and remembered) when `language` differs from the index whose
    // captions were applied last: the window applies its captions then.
    bool ApplyLanguage(std::int32_t language);

    // Refills the list, all unchecked, in the editor's order.
    void Fill(std::vector<MultiSendScreen> screens);
    // Empties the list and lets go of its screens' copies (the window hides;
    // builds already posted keep theirs).
    void ForgetScreens();
    const std::vector<MultiSendItem>& Items() const { return items_; }
    // Disabled items never change.
    void SetChecked(std::size_t item, bool checked);
    void CheckAll();
    void Inverse();

    // Starts one job per checked item, in list order; returns how many.
    int Send();
    // Removes every finished row; the others keep their order.
    void Clear();

    // The build thread's answers (lParam and the record's job index).
    void DataCreated(const NStream& image, std::int32_t jobIndex);
    void DataFailed(const QString& error, std::int32_t jobIndex);
    // lanpost's notifications, routed by their tag; others pass.
    void LanMessage(const platform::Message& msg);

    // Newest first.
    const std::list<MultiSendRow>& Rows() const { return rows_; }
    std::uint32_t JobCount() const { return jobCount_; }

    // Called after rows were added, removed or changed.
    std::function<void()> OnRowsChanged;

private:
    QString GetParam(const QString& key) const;
    void Changed();
    template <class F> void ForRows(std::int32_t jobIndex, F f);
    // Rewrites the rows still waiting for lanpost's first answer.
    void ShowWaiting();

    const NLanguage* language_;
    QString tempDir_;
    PostBuildFn postBuild_;
    LanPostFn postPacket_;
    platform::HWND window_ = 0;
    std::int32_t languageIndex_ = -1;
    std::uint32_t jobCount_ = 0;
    std::vector<MultiSendScreen> screens_;
    std::vector<MultiSendItem> items_;
    std::list<MultiSendRow> rows_;
    // The screens of jobs waiting for their build, by job index.
    std::map<std::int32_t, SendTarget> building_;
    int waitListener_ = 0;
};

} // namespace sending
