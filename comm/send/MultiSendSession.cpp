/*
 * Drives the multi-screen send: Fill turns the open screens into a check list, Send starts one job
 * per checked, enabled item by recording its target in building_ and posting a build request, and
 * DataCreated hands the built image to PostImageOverLan addressed to the screen's host. Rows are
 * kept newest first and found by job index, which lanpost's notifications carry in the low 16 bits
 * of their tag. The session listens to the shared PendingImages for its whole life, so waiting
 * rows are rewritten whenever any kept transfer changes, and each visible change ends in
 * OnRowsChanged.
 */
#include "comm/send/MultiSendSession.h"

#include "document/NLanguage.h"
#include "document/NStream.h"
#include "comm/TranslateLanReply.h"

#include <QFile>

#include <algorithm>

namespace sending {

namespace {

constexpr qsizetype kWholeNameBytes = 16;
constexpr qsizetype kCutNameBytes = 14;

// The longest run of whole characters of `name` whose 8-bit form fits in
// `bytes`.
QByteArray CutOnCharacter(const QString& name, qsizetype bytes)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < name.size()) {
        // A high surrogate with a following unit is taken as a pair, so a character outside the
        // basic plane is never split between the cut and the rest.
        const qsizetype n = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QByteArray next = QFile::encodeName(name.mid(i, n));
        // Stops at the first character that does not fit, even if a shorter one after it would.
        if (out.size() + next.size() > bytes)
            break;
        out += next;
        i += n;
    }
    return out;
}

bool Selectable(const SendTarget& t)
{
    // Only Ethernet screens with a non-zero mode, which are sent over TCP to a fixed host, can be
    // chosen; broadcast-mode screens stay disabled.
    return (t.commFlags & kCommEthernet) && t.ethernetMode != 0;
}

} // namespace

void MultiSendRow::SetFileName(const QString& name)
{
    fileName = QFile::encodeName(name);
    hint = name;
    // The test is on encoded bytes, not characters: a 20-character ASCII name exceeds 16 and shows
    // as its first 14 characters plus "...", while a 16-byte name shows whole.
    if (fileName.size() <= kWholeNameBytes)
        shownName = name;
    else
        shownName = QFile::decodeName(CutOnCharacter(name, kCutNameBytes)) + QStringLiteral("...");
}

void MultiSendRow::SetAddress(const QString& text, const NLanguage* language)
{
    if (text == QStringLiteral("255.255.255.255"))
        address = language ? language->GetParam(QStringLiteral("Simplify")) : QStringLiteral("Simplify");
    else
        address = text;
}

void MultiSendRow::Report(const QString& text, TColor color, bool retried)
{
    feedback = text;
    feedbackColor = color;
    // Other colours leave finished as it was, so a later green report never reopens a finished
    // row; a retried error keeps the row through Clear.
    if ((color == clReportRed || color == clReportOrange) && !retried)
        finished = true;
}

void MultiSendRow::LanProgress(std::int32_t value, std::int32_t flag)
{
    progress.LanProgress(value, flag);
}

MultiSendSession::MultiSendSession(const NLanguage* language, QString tempDir, PostBuildFn postBuild,
                                   LanPostFn postPacket)
    : language_(language), tempDir_(std::move(tempDir)), postBuild_(std::move(postBuild)),
      postPacket_(std::move(postPacket))
{
    // Removed again in the destructor, so the shared object never calls a destroyed session.
    waitListener_ = PendingImages::Shared().Listen([this] { ShowWaiting(); });
}

MultiSendSession::~MultiSendSession()
{
    PendingImages::Shared().Unlisten(waitListener_);
}

void MultiSendSession::ShowWaiting()
{
    bool any = false;
    // Only rows still waiting for lanpost's first answer are rewritten, and Changed fires once,
    // only when some text really differed.
    for (MultiSendRow& row : rows_) {
        if (row.waitingTag == 0)
            continue;
        const QString text =
            PendingImages::Shared().WaitingText(row.waitingTag, [this](const QString& key) { return GetParam(key); });
        if (text != row.feedback) {
            row.feedback = text;
            any = true;
        }
    }
    if (any)
        Changed();
}

bool MultiSendSession::ApplyLanguage(std::int32_t language)
{
    // languageIndex_ starts at -1, so the first call with any valid index returns true.
    if (language == languageIndex_)
        return false;
    languageIndex_ = language;
    return true;
}

void MultiSendSession::Fill(std::vector<MultiSendScreen> screens)
{
    screens_ = std::move(screens);
    items_.clear();
    for (const MultiSendScreen& s : screens_)
        items_.push_back({s.target.fileName, Selectable(s.target), false});
}

void MultiSendSession::ForgetScreens()
{
    screens_.clear();
    items_.clear();
}

void MultiSendSession::SetChecked(std::size_t item, bool checked)
{
    if (item < items_.size() && items_[item].enabled)
        items_[item].checked = checked;
}

void MultiSendSession::CheckAll()
{
    for (MultiSendItem& item : items_)
        if (item.enabled)
            item.checked = true;
}

void MultiSendSession::Inverse()
{
    for (MultiSendItem& item : items_)
        if (item.enabled)
            item.checked = !item.checked;
}

int MultiSendSession::Send()
{
    int started = 0;
    // Items and screens are filled together by Fill; the bound on both keeps a mismatch from
    // indexing past either.
    for (std::size_t i = 0; i < items_.size() && i < screens_.size(); ++i) {
        if (!items_[i].checked || !items_[i].enabled)
            continue;
        const MultiSendScreen& screen = screens_[i];
        // Job indices come from a counter that only grows, across Send calls and Clear, so rows
        // from different sends do not share an index.
        const auto jobIndex = std::int32_t(jobCount_);
        rows_.emplace_front(jobIndex);
        MultiSendRow& row = rows_.front();
        row.SetFileName(screen.target.fileName);
        row.SetAddress(screen.target.hostAddr, language_);
        ++jobCount_;
        row.Report(GetParam(QStringLiteral("GeneratingData")), clReportGreen);
        // Recorded before the build is posted so that its answer finds the target; a failed post
        // erases it again and the red report finishes the row at once, though it still counts as
        // started.
        building_[jobIndex] = screen.target;
        if (!postBuild_ || !postBuild_(screen.compiler, jobIndex)) {
            // The build thread has stopped taking requests: the job cannot run.
            building_.erase(jobIndex);
            row.Report(GetParam(QStringLiteral("Error")), clReportRed);
        }
        ++started;
    }
    if (started > 0)
        Changed();
    return started;
}

void MultiSendSession::Clear()
{
    const auto before = rows_.size();
    // list::remove_if keeps the remaining rows in their order.
    rows_.remove_if([](const MultiSendRow& row) { return row.finished; });
    if (rows_.size() != before)
        Changed();
}

template <class F> void MultiSendSession::ForRows(std::int32_t jobIndex, F f)
{
    bool any = false;
    for (MultiSendRow& row : rows_) {
        if (row.jobIndex == jobIndex) {
            f(row);
            any = true;
        }
    }
    if (any)
        Changed();
}

void MultiSendSession::DataCreated(const NStream& image, std::int32_t jobIndex)
{
    const auto it = building_.find(jobIndex);
    // Answers for jobs no longer in building_, already answered or failed, are ignored.
    if (it == building_.end())
        return;
    // Copied before erase, which would invalidate the iterator's target.
    const SendTarget target = it->second;
    building_.erase(it);
    const LanSendOutcome outcome = PostImageOverLan(image.Bytes(), target, LanAddressing::AlwaysHost, window_,
                                                    jobIndex, tempDir_, postPacket_, language_);
    // Until lanpost answers, the row says what the send waits for, as the
    // send window does.
    const QString text = outcome.posted ? PendingImages::Shared().WaitingText(
                                              outcome.tag, [this](const QString& key) { return GetParam(key); })
                                        : outcome.error;
    const TColor color = outcome.posted ? clReportGreen : clReportRed;
    ForRows(jobIndex, [&](MultiSendRow& row) {
        row.Report(text, color);
        // A posted request leaves its tag on the row so ShowWaiting keeps the waiting text
        // current; a failed one clears it so the error stays.
        row.waitingTag = outcome.posted ? outcome.tag : 0;
    });
}

void MultiSendSession::DataFailed(const QString& error, std::int32_t jobIndex)
{
    // Erasing an absent job does nothing; the rows still turn red.
    building_.erase(jobIndex);
    ForRows(jobIndex, [&](MultiSendRow& row) { row.Report(error, clReportRed); });
}

void MultiSendSession::LanMessage(const platform::Message& msg)
{
    if (msg.msg != WM_KQP_ERROR && msg.msg != WM_KQP_REPLY)
        return;
    const auto jobIndex = PendingImages::JobOf(msg.lParam);
    // A connection lanpost retries is reported but does not end the job: its
    // row stays (Clear keeps it) until the final answer comes.
    const bool retried = msg.msg == WM_KQP_ERROR && LanErrorIsRetried(msg.wParam);
    ForRows(jobIndex, [&](MultiSendRow& row) {
        // The first notification for the request stops the waiting text, so ShowWaiting no longer
        // overwrites lanpost's message on this row.
        if (row.waitingTag == std::uint32_t(msg.lParam))
            row.waitingTag = 0;
        TranslateLanReply(
            msg, [&row, retried](const QString& text, TColor color, NStream*) { row.Report(text, color, retried); },
            [&row](std::int32_t value, std::int32_t flag) { row.LanProgress(value, flag); });
    });
    // Called after the rows are updated; if the notification ends the request, the file is removed
    // and the listeners, this session's ShowWaiting among them, run with this row no longer
    // waiting.
    PendingImages::Shared().Notified(msg);
}

QString MultiSendSession::GetParam(const QString& key) const
{
    // Without a language the key itself is the text.
    return language_ ? language_->GetParam(key) : key;
}

void MultiSendSession::Changed()
{
    if (OnRowsChanged)
        OnRowsChanged();
}

} // namespace sending
