#include "comm/send/LanImageSend.h"

#include "comm/HostAddress.h"
#include "document/NLanguage.h"
#include "document/NkqFile.h"
#include "document/WholeFile.h"

#include <QDir>
#include <QFile>

namespace sending {

namespace {

QString ErrorText(const NLanguage* language, const QString& detail)
{
    const QString error = language ? language->GetParam(QStringLiteral("Error")) : QStringLiteral("Error");
    return error + QStringLiteral(":") + detail;
}

// The request's address when it names the host: a fixed host for TCP; for
// UDP (the multi-screen send of a screen without a fixed address) any dotted
// address, the broadcast address included.
std::optional<std::uint32_t> RequestHost(const QString& text, std::uint32_t transport)
{
    return transport == KQP_TRANSPORT_TCP ? ParseHostAddress(text) : ParseDottedAddress(text);
}

} // namespace

SendTarget SendTarget::Of(const NkqFile& screen)
{
    return SendTarget{screen.GetCommFlags(), screen.ethernet.mode, screen.ethernet.hostAddr, screen.fileName};
}

LanPostFn DefaultLanPost()
{
    return [](const KQP_Packet& packet) { KQP_PostPacket(&packet); };
}

QString TempImagePath(const QString& tempDir, platform::HWND window, std::int32_t jobIndex)
{
    return tempDir + QString::number(window) + QLatin1Char('_') + QString::number(jobIndex) + QStringLiteral(".hs");
}

KQP_Packet LanImageRequest::Packet() const
{
    return KQP_Packet{transport, kSendFileCommand, 0, 0, address, data.data(), std::uint32_t(data.size()), window,
                      tag};
}

LanSendOutcome PostImageOverLan(const QByteArray& image, const SendTarget& target, LanAddressing addressing,
                                platform::HWND window, std::int32_t jobIndex, const QString& tempDir,
                                const LanPostFn& post, const NLanguage* language, PendingImages& pending)
{
    LanSendOutcome outcome;
    LanImageRequest request;
    request.transport = target.ethernetMode == 0 ? KQP_TRANSPORT_UDP : KQP_TRANSPORT_TCP;
    request.window = window;
    const bool toHost = addressing == LanAddressing::AlwaysHost || request.transport == KQP_TRANSPORT_TCP;
    if (toHost) {
        const auto host = RequestHost(target.hostAddr, request.transport);
        if (!host) {
            outcome.error = ErrorText(language, target.hostAddr);
            return outcome;
        }
        request.address = *host;
    }

    // The path in the system's 8-bit encoding, used both to write the file
    // and as the request's data, so that lanpost opens exactly this file.
    const QByteArray encoded = QFile::encodeName(TempImagePath(tempDir, window, jobIndex));
    outcome.path = QFile::decodeName(encoded);
    QDir().mkpath(tempDir);
    if (QString why; !WriteWholeFile(outcome.path, image, &why)) {
        outcome.error = ErrorText(language, outcome.path + QStringLiteral(" (") + why + QStringLiteral(")"));
        return outcome;
    }

    request.data.assign(encoded.begin(), encoded.end());
    request.data.push_back(0);
    request.tag = pending.Add(PendingImage{outcome.path, request.transport, request.address}, jobIndex);
    outcome.tag = request.tag;
    (post ? post : DefaultLanPost())(request.Packet());
    outcome.posted = true;
    return outcome;
}

} // namespace sending
