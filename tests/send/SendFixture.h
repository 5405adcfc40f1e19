// Shared pieces of the send tests: the event loop, the program's English
// texts, small screens compiled by the real pipeline, a lanpost engine aimed
// at the Ethernet simulator on loopback, and reading report lines back.
#pragma once

#include "tests/sim/ethernet/EthernetSim.h"
#include "tests/support/LanpostLoopback.h"

#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "comm/ReportColors.h"
#include "display/pipeline/DispDataRenderer.h"
#include "display/pipeline/SnapshotCompiler.h"
#include "display/pipeline/PatternLibrarySource.h"
#include "display/render/NDispData.h"
#include "lanpost/Engine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace sendtest {

// Spins the event loop until `done` holds or the time is up.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 20000);

// The English texts of the program's language folder.
NLanguage& English();

// Settings whose directories are inside `dir`.
std::unique_ptr<NSetting> SettingsIn(const QTemporaryDir& dir);

// A screen of the given controller model with one text region, and what it
// takes to compile it on the build thread.
struct CompiledScreen {
    explicit CompiledScreen(std::uint32_t model, std::int32_t ethernetMode = 0,
                            const QString& hostAddr = QStringLiteral("127.0.0.200"),
                            const QString& fileName = QStringLiteral("shop.kq3"));
    NkqFile doc;
    display::NDispData disp;
    pipeline::DispDataRenderer renderer{disp};
    pipeline::PatternLibrarySource patterns;
    pipeline::CompileServices services;

    // A compiler of the screen as it is now, for the build thread.
    std::shared_ptr<IScreenCompiler> Compiler() const;
    // The image this screen compiles to (built here, on the calling thread).
    QByteArray Image();
};

// Model numbers of the controller table by their transport bits.
inline constexpr std::uint32_t kSerialModel = 0;     // serial only
inline constexpr std::uint32_t kEthernetModel = 14;  // Ethernet and removable disk
inline constexpr std::uint32_t kDiskModel = 1;       // serial and removable disk

// A lanpost engine whose broadcast, ports and addresses are the simulator's.
using testsupport::LoopbackConfig;
lanpost::Engine& StartedEngine(std::unique_ptr<lanpost::Engine>& holder, const sim::EthernetSim& net);

// The image as controller `index` received it: head and blocks, in order.
QByteArray ReceivedImage(const sim::EthernetSim& net, int index);

// A report line read back: its colour digits and text.
struct Line {
    QString colour;
    QString text;
    bool operator==(const Line&) const = default;
};
std::vector<Line> ParseLines(const QStringList& html);
void PrintTo(const Line& line, std::ostream* os);

} // namespace sendtest
