/*
 * ScreenWizard keeps the screen wizard's state in plain fields and WizardList selections, with no
 * widgets, so a view feeds events in and reads the fields back whenever onChanged fires through
 * Changed(). The constructor splits the card table into the two model lists. FormShow fills the
 * keyed lists, loads the document's values and hooks the comm box's reports. Edits then clamp
 * width and height against the chosen model's limits, and SaveToDocument writes everything back. A
 * read-back is sent over serial, Ethernet or both; answers come in through CommReport or
 * HandleMessage, pass through ReadBackAnswered and TakeReadBack, and end in ApplyHead.
 */
#include "comm/wizard/ScreenWizard.h"

#include "document/NCardType.h"
#include "comm/NCommBox.h"
#include "comm/SerialCommand.h"
#include "document/NLanguage.h"
#include "document/NStream.h"
#include "document/NkqFile.h"
#include "document/RegionLimit.h"
#include "comm/TranslateLanReply.h"

#include <QFileInfo>
#include <QTime>

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// Refilling drops the old selection: current is reset to -1 and then id 0 is selected if the list
// carries it. Any choice made before a language change is therefore lost.
void FillKeyed(WizardList& list, const NLanguage& language, const QString& name)
{
    list.entries.clear();
    for (const NLanguage::ListEntry& e : language.GetList(name))
        list.entries.push_back({e.text, e.id});
    list.current = -1;
    list.SelectId(0);
}

// Reads a big-endian 16-bit value from bytes at and at+1; for example 0x01 then 0x40 gives 320.
// The caller must make sure at+1 is inside the span.
std::int32_t BE16(std::span<const std::uint8_t> b, std::size_t at)
{
    return (std::int32_t(b[at]) << 8) | b[at + 1];
}

} // namespace

ScreenWizard::ScreenWizard(NkqFile& screen, const NLanguage& language, ScreenWizardLinks links)
    : screen_(screen), language_(language), links_(std::move(links))
{
    if (!links_.post)
        links_.post = DefaultLanPoster();
    const auto table = CardTable();
    // Rows before kFirstGen3Row go to sModule2 and the rest to sModule. sModule2 starts disabled,
    // matching a third-generation default.
    for (std::size_t row = 0; row < table.size(); ++row) {
        WizardList& list = row < std::size_t(kFirstGen3Row) ? sModule2 : sModule;
        list.entries.push_back({table[row].name, std::int32_t(table[row].id)});
    }
    sModule2.enabled = false;
    timeText = [] { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); };
}

ScreenWizard::~ScreenWizard()
{
    // Detaches the comm box callbacks so the box no longer calls into this object once it is gone.
    FormClose();
}

void ScreenWizard::FormShow()
{
    // The language lists must be filled before loading, because FillKeyed resets each selection to
    // id 0 and would otherwise overwrite the document's values.
    ApplyLanguage();
    LoadFromDocument();
    if (links_.box) {
        // Report callbacks are only hooked when a box exists; attached_ records this so that
        // FormClose clears only what was set here.
        links_.box->OnProgress = nullptr;
        links_.box->OnReport = [this](const QString& text, TColor color) { CommReport(text, color); };
        attached_ = true;
    }
    page = 0;
    Changed();
}

void ScreenWizard::FormClose()
{
    if (links_.box && attached_) {
        links_.box->OnReport = nullptr;
        links_.box->OnProgress = nullptr;
    }
    attached_ = false;
}

void ScreenWizard::ApplyLanguage()
{
    FillKeyed(sColor, language_, QStringLiteral("color"));
    FillKeyed(sDataPola, language_, QStringLiteral("polarity"));
    FillKeyed(sOE, language_, QStringLiteral("polarity"));
    FillKeyed(sDataMirror, language_, QStringLiteral("mirror"));
    FillKeyed(sScan, language_, QStringLiteral("ScanMode"));
    FillKeyed(sFrequency, language_, QStringLiteral("frequency"));
    FillKeyed(sClkDelay, language_, QStringLiteral("listCtlDelay"));
    FillKeyed(sStrDelay, language_, QStringLiteral("listCtlDelay"));
    Changed();
}

void ScreenWizard::ShowModuleInfo(std::uint32_t id)
{
    // An id missing from the table falls back to a default-constructed card, so every limit shows
    // as 0 and no communication mode is listed.
    static const NCARDTYPE kNone{};
    const NCARDTYPE* found = FindCardType(id);
    const NCARDTYPE& card = found ? *found : kNone;
    const QString sep = QStringLiteral(" : ");
    const auto size = [this](const QString& range) {
        // A no-break space keeps the unit with its number where the line wraps.
        const QString text = range + QChar(0x00A0) + QStringLiteral("px");
        return leftToRight_ ? leftToRight_(text) : text;
    };
    QStringList lines;
    lines << language_.GetParam(QStringLiteral("MaximumOfRange")) + sep + language_.GetListParam("color", 0) +
                 QStringLiteral(" -> ") + size(card.oneColorRange) + QStringLiteral("    ") +
                 language_.GetListParam("color", 1) + QStringLiteral(" -> ") + size(card.twoColorRange);
    lines << language_.GetParam(QStringLiteral("MaximumOfRegions")) + sep + QString::number(card.maxRegions);
    lines << language_.GetParam(QStringLiteral("MaximumOfWidth")) + sep + QString::number(card.maxWidth) +
                 QStringLiteral("    ") + language_.GetParam(QStringLiteral("MaximumOfHeight")) + sep +
                 QString::number(card.maxHeight);
    QString comm = language_.GetParam(QStringLiteral("CommunicationMode")) + sep;
    if (card.commFlags & CardCommSerial)
        comm += language_.GetParam(QStringLiteral("RS232")) + QStringLiteral("  ");
    if (card.commFlags & CardCommDisk)
        comm += language_.GetParam(QStringLiteral("UDisk")) + QStringLiteral("  ");
    if (card.commFlags & CardCommEthernet)
        comm += language_.GetParam(QStringLiteral("Ethernet")) + QStringLiteral("  ");
    lines << comm;
    moduleInfo = lines.join(QLatin1Char('\n'));

    // cardImage is only replaced when the picture file exists; otherwise the previous image stays.
    if (!card.picture.isEmpty() && !imageDir_.isEmpty()) {
        const QString picture = imageDir_ + card.picture;
        if (QFileInfo::exists(picture))
            cardImage = picture;
    }
    Changed();
}

void ScreenWizard::LoadFromDocument()
{
    const NkqFile& d = screen_;
    maxPixels = d.GetMaxPixels();
    maxWidth = d.GetMaxWidth();
    maxHeight = d.GetMaxHeight();
    ShowModuleInfo(d.type);

    // Model ids above 8 count as third generation, the same rule ApplyHead uses.
    if (d.type > 8) {
        gen3 = true;
        sModule.SelectId(std::int32_t(d.type));
    } else {
        gen3 = false;
        sModule2.SelectId(std::int32_t(d.type));
    }
    Gen3Click(gen3);

    // Clamping in unsigned before the cast keeps a huge document value from turning negative.
    sWidth = std::int32_t(std::min<std::uint32_t>(d.width, kMaxSizeDigits));
    sHeight = std::int32_t(std::min<std::uint32_t>(d.height, kMaxSizeDigits));

    sDataPola.SelectId(d.dataPola ? 1 : 0);
    sDataMirror.SelectId(d.dataMirror ? 1 : 0);
    sColor.SelectId(d.color);
    sOE.SelectId(d.OEPola ? 1 : 0);
    sScan.SelectId(std::int32_t(d.scanMode));
    sFrequency.SelectId(std::int32_t(d.frequency));

    sUse138 = d.use138;
    sOEDelay = std::clamp<std::int32_t>(std::int32_t(std::min<std::uint32_t>(d.ghosting, kMaxOEDelay)), kMinOEDelay,
                                        kMaxOEDelay);
    sOptimize = std::int32_t(std::min<std::uint32_t>(d.optimize, kMaxOptimize));
    sClkDelay.SelectPosition(int(std::min<std::uint32_t>(d.clkdelay, 0x7FFFFFFF)));
    sStrDelay.SelectPosition(int(std::min<std::uint32_t>(d.strdelay, 0x7FFFFFFF)));
    rbChangeProgram = d.btnSetting != 0;

    // These are the same values UseDefaultClick applies: ghosting 50, optimize 3 and id or
    // position 0 for the rest. Matching values tick the box and lock the advanced page.
    const bool defaults = d.dataMirror == 0 && d.ghosting == 50 && d.frequency == 0 && d.optimize == 3 &&
                          d.btnSetting == 0 && d.clkdelay == 0 && d.strdelay == 0;
    sAdvancedUseDefault = defaults;
    if (defaults)
        UseDefaultClick(true);
    else
        advancedEnabled = true;
    Changed();
}

// The width limit is maxPixels divided by height times (colour id + 1), rounded down to a multiple
// of 8 and capped at maxWidth. For example, with 32768 pixels, height 32 and colour id 1, the
// divisor is 64 and the result is 512; with colour id 0 it is 1024 if maxWidth allows.
std::int32_t ScreenWizard::GetMaxWidth() const
{
    const std::int64_t divisor = std::int64_t(sHeight) * (std::int64_t(sColor.CurrentId(0)) + 1);
    // A height of 0 (only with a model the table lacks, whose limits are all
    // 0) allows no width at all.
    if (divisor <= 0)
        return 0;
    std::int64_t m = std::int64_t(maxPixels) / divisor;
    m &= ~std::int64_t(7);
    return std::int32_t(std::min<std::int64_t>(m, maxWidth));
}

void ScreenWizard::HeightExit()
{
    // The height is rounded down to a multiple of 8 with a floor of 16, and the cap is applied
    // last. For example, 37 becomes 32 and 5 becomes 16. A maxHeight below 16 still wins over the
    // floor.
    std::int32_t h = sHeight & ~7;
    if (h < 16)
        h = 16;
    if (std::int64_t(h) > std::int64_t(maxHeight))
        h = std::int32_t(maxHeight);
    sHeight = h;
    Changed();
}

void ScreenWizard::WidthExit()
{
    // The width follows the same rounding and floor as the height, but the cap comes from
    // GetMaxWidth, so it depends on the current sHeight and colour.
    std::int32_t w = sWidth & ~7;
    if (w < 16)
        w = 16;
    const std::int32_t most = GetMaxWidth();
    if (w > most)
        w = most;
    sWidth = w;
    Changed();
}

void ScreenWizard::ColorChange(int position)
{
    sColor.SelectPosition(position);
    // A colour change only shrinks the width when the new limit is smaller; it never rounds or
    // grows it.
    const std::int32_t most = GetMaxWidth();
    if (most < sWidth)
        sWidth = most;
    Changed();
}

void ScreenWizard::ModelChosen(const WizardList& list, int item)
{
    // An out-of-range item or an id missing from the card table changes nothing.
    if (item < 0 || item >= list.Count())
        return;
    const NCARDTYPE* card = FindCardType(std::uint32_t(list.entries[item].id));
    if (!card)
        return;
    ShowModuleInfo(card->id);
    maxPixels = card->maxPixels;
    maxWidth = card->maxWidth;
    maxHeight = card->maxHeight;
    // The height is settled first because the width limit is computed from it.
    HeightExit();
    WidthExit();
}

void ScreenWizard::ModuleClick(int item)
{
    sModule.SelectPosition(item);
    ModelChosen(sModule, sModule.current);
}

void ScreenWizard::Module2Click(int item)
{
    sModule2.SelectPosition(item);
    ModelChosen(sModule2, sModule2.current);
}

void ScreenWizard::Gen3Click(bool third)
{
    gen3 = third;
    sModule.enabled = third;
    sModule2.enabled = !third;
    Changed();
}

void ScreenWizard::ShowPage(int number)
{
    // Only pages 0 to 2 exist, so any other number lands on the nearest one.
    page = std::clamp(number, 0, 2);
    Changed();
}

void ScreenWizard::UseDefaultClick(bool ticked)
{
    sAdvancedUseDefault = ticked;
    advancedEnabled = !ticked;
    if (ticked) {
        sDataMirror.SelectId(0);
        sFrequency.SelectId(0);
        sClkDelay.SelectId(0);
        sStrDelay.SelectId(0);
        sOEDelay = 50;
        sOptimize = 3;
    }
    Changed();
}

void ScreenWizard::Preset(int n)
{
    struct Row {
        int dataPola;
        bool use138;
        int color, oe, scan; // -1: unchanged
    };
    static constexpr Row kRows[] = {
        {0, true, 0, 1, 6},    // P10
        {1, true, 1, 0, 10},   // P16
        {0, true, -1, -1, 0},  // P3.75(Φ5)
        {1, false, 1, 0, 11},  // P10(08)
    };
    // Only presets 1 to 4 exist; other numbers are ignored. Rows select by list position, not by
    // id.
    if (n < 1 || n > 4)
        return;
    const Row& r = kRows[n - 1];
    sDataPola.SelectPosition(r.dataPola);
    sUse138 = r.use138;
    if (r.color >= 0)
        sColor.SelectPosition(r.color);
    if (r.oe >= 0)
        sOE.SelectPosition(r.oe);
    sScan.SelectPosition(r.scan);
    Changed();
}

void ScreenWizard::SaveToDocument()
{
    // Clamps the sizes against the model's limits before they are written. Each CurrentId is given
    // the document's own value as fallback, so a list with no selection leaves that field
    // unchanged.
    WidthExit();
    HeightExit();
    NkqFile& d = screen_;
    d.type = ChosenModel();
    d.color = sColor.CurrentId(d.color) != 0 ? 1 : 0;
    d.SetHeight(std::uint32_t(std::max(sHeight, 0)));
    d.SetWidth(std::uint32_t(std::max(sWidth, 0)));
    d.optimize = std::uint32_t(sOptimize);
    d.dataPola = sDataPola.CurrentId(d.dataPola) != 0;
    d.dataMirror = sDataMirror.CurrentId(d.dataMirror) != 0;
    d.OEPola = sOE.CurrentId(d.OEPola) != 0;
    d.scanMode = std::uint32_t(sScan.CurrentId(std::int32_t(d.scanMode)));
    d.use138 = sUse138;
    d.ghosting = std::uint32_t(sOEDelay);
    d.frequency = std::uint32_t(sFrequency.CurrentId(std::int32_t(d.frequency)));
    // The delays are stored as list positions, matching how LoadFromDocument and ApplyHead select
    // them.
    if (sClkDelay.HasSelection())
        d.clkdelay = std::uint32_t(sClkDelay.current);
    if (sStrDelay.HasSelection())
        d.strdelay = std::uint32_t(sStrDelay.current);
    d.btnSetting = rbChangeProgram ? 1 : 0;
}

std::uint32_t ScreenWizard::ChosenModel() const
{
    // With no model chosen in the checked list the document keeps its model.
    const WizardList& models = gen3 ? sModule : sModule2;
    return models.HasSelection() ? std::uint32_t(models.CurrentId()) : screen_.type;
}

QString ScreenWizard::RegionLimitWarning() const
{
    // Returns an empty string when no program exceeds the chosen model's region limit. Otherwise
    // it returns one line per excess followed by the closing prompt.
    const std::vector<RegionExcess> over = ProgramsOverRegionLimit(screen_, ChosenModel());
    if (over.empty())
        return {};
    QStringList lines;
    for (const RegionExcess& e : over)
        lines << RegionExcessText(e, &language_);
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n")
           + language_.GetParam(QStringLiteral("FinishWithTooManyRegions"));
}

void ScreenWizard::ReadBackClick()
{
    // Without a currentScreen link the wizard's own document is asked. Serial and Ethernet
    // requests are both sent when the screen's flags allow both.
    NkqFile* current = links_.currentScreen ? links_.currentScreen() : &screen_;
    if (!current)
        return;
    const std::uint8_t flags = current->GetCommFlags();
    if ((flags & CardCommSerial) && links_.box)
        links_.box->GetParameters();
    if (flags & CardCommEthernet) {
        const auto target = LanTargetOf(current->ethernet);
        if (!target) {
            // A fixed address that is not an IPv4 address: nothing is sent.
            HandleMessage({window_, WM_KQP_ERROR, platform::WPARAM(EINVAL), 0});
            return;
        }
        const KQP_Packet p = MakeLanRequest(*target, 4, window_);
        links_.post(&p);
    }
}


void ScreenWizard::SetFeedback(const QString& text, TColor color)
{
    feedbackColor = color;
    feedback = (timeText ? timeText() : QString()) + QStringLiteral(" >>> ") + text;
    Changed();
}

void ScreenWizard::CommReport(const QString& text, TColor color)
{
    // Only a green report whose last received command was SC_GetParameters is treated as a
    // read-back answer; every other report is simply shown.
    if (color != clReportGreen || !links_.box || links_.box->GetRecvCommand() != SC_GetParameters) {
        SetFeedback(text, color);
        return;
    }
    const QByteArray& data = links_.box->GetRecvData();
    ReadBackAnswered(text, std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                     std::size_t(data.size())));
}

void ScreenWizard::LanReport(const QString& text, TColor color, NStream* data)
{
    // Only the answer to a read-back carries data.
    if (!data)
        SetFeedback(text, color);
    else
        ReadBackAnswered(text, std::span(data->Data(), std::size_t(data->Size())));
}

void ScreenWizard::ReadBackAnswered(const QString& text, std::span<const std::uint8_t> answer)
{
    // The same refusal, in the same words, as the main window's read-back.
    if (TakeReadBack(answer))
        SetFeedback(text, clReportGreen);
    else
        SetFeedback(language_.GetParam(QStringLiteral("ReadBackHeadUnusable")), clReportRed);
}

void ScreenWizard::HandleMessage(const platform::Message& msg)
{
    // LAN replies posted to window_ arrive here and are translated into a text, a colour and an
    // optional data stream.
    TranslateLanReply(
        msg, [this](const QString& text, TColor color, NStream* data) { LanReport(text, color, data); }, nullptr);
}

bool ScreenWizard::TakeReadBack(std::span<const std::uint8_t> answer)
{
    // A head that fails the check changes nothing, and the caller then shows the refusal text.
    if (!ReadBackHeadUsable(answer))
        return false;
    ApplyHead(answer);
    return true;
}

void ScreenWizard::ApplyHead(std::span<const std::uint8_t> head)
{
    // Heads shorter than kHeadSize are ignored. Below this point each field is read at a fixed
    // byte offset, with width and height as big-endian pairs at bytes 18 and 20.
    if (head.size() < std::size_t(kHeadSize))
        return;
    // A model id that no list carries leaves the model choice as it is.
    const std::int32_t model = head[2];
    WizardList& models = model > 8 ? sModule : sModule2;
    // The model is applied before the sizes, because ModelChosen re-clamps the width and height to
    // the old values. The head's own sizes then replace them, limited only by kMaxSizeDigits.
    if (models.SelectId(model)) {
        Gen3Click(model > 8);
        ModelChosen(models, models.current);
    }

    sOEDelay = std::clamp<std::int32_t>(head[3], kMinOEDelay, kMaxOEDelay);
    sUse138 = head[4] != 0;
    sWidth = std::min(BE16(head, 18), kMaxSizeDigits);
    sHeight = std::min(BE16(head, 20), kMaxSizeDigits);
    sOptimize = std::min<std::int32_t>(head[6], kMaxOptimize);
    rbChangeProgram = head[7] != 0;
    sClkDelay.SelectPosition(head[8]);
    sStrDelay.SelectPosition(head[9]);

    sDataPola.SelectId(head[23]);
    sDataMirror.SelectId(head[26]);
    sColor.SelectId(head[22]);
    sOE.SelectId(head[24]);
    sScan.SelectId(head[25]);
    sFrequency.SelectId(head[5]);
    Changed();
}

void ScreenWizard::Changed()
{
    // Without an onChanged handler, changes are kept but no view is told about them.
    if (onChanged)
        onChanged();
}
