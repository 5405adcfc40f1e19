// The image files handed to lanpost for Ethernet sends, from their post until
// their request ends.
//
// lanpost reads such a file only when its transfer starts, which may be long
// after the post (an earlier transfer to the same controller runs first), so
// the file stays until the request's final notification. Whichever window
// receives that (the send window, or the main window once the send window has
// closed) hands every lanpost notification to Notified, which removes the
// file of a request that has ended. What lanpost reports of each transfer is
// kept as well, so that a later send to the same controller can say what it
// waits for.
//
// Used on the user-interface thread, where lanpost's notifications arrive.
#pragma once

#include "platform/Messages.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace sending {

struct PendingImage {
    QString path;                // the scratch image file
    std::uint32_t transport = 0; // KQP_TRANSPORT_*
    std::uint32_t address = 0;   // network order
    bool started = false;        // lanpost announced the transfer
    std::int32_t blocks = 0;     // its block count, once started
    std::int32_t acknowledged = 0;
};

class PendingImages {
public:
    // The one the send paths and the main window share.
    static PendingImages& Shared();

    // Keeps `image` and returns the tag its request is posted with: a number
    // of its own in the high 16 bits (never 0, so no other request's tag is
    // taken for it) and `jobIndex` in the low 16.
    std::uint32_t Add(PendingImage image, std::int32_t jobIndex);
    static std::int32_t JobOf(platform::LPARAM tag);

    // Follows the transfer a notification belongs to; removes its file and
    // forgets it when the notification ends the request.
    void Notified(const platform::Message& msg);

    // The earliest request posted before `tag` to the same controller and
    // transport that has not ended: the transfer `tag` waits for.
    std::optional<PendingImage> Ahead(std::uint32_t tag) const;
    // What the send posted with `tag` says while lanpost has not answered it:
    // the earlier transfer it waits for (with that one's progress once it
    // started), else that it waits to be sent. The send window and each row
    // of the multi-screen send show this text.
    QString WaitingText(std::uint32_t tag, const std::function<QString(const QString& key)>& text) const;
    bool Has(std::uint32_t tag) const { return pending_.count(tag) != 0; }

    // Removes every file still kept (lanpost dropped their requests at
    // KQP_Release without a notification).
    void RemoveAll();

    // Called after every change of what is kept.
    int Listen(std::function<void()> onChanged);
    void Unlisten(int id);

private:
    void Changed();

    std::uint16_t serial_ = 0;
    std::map<std::uint32_t, PendingImage> pending_;
    std::map<std::uint32_t, std::uint64_t> order_;  // tag -> order of posting
    std::uint64_t posted_ = 0;
    std::map<int, std::function<void()>> listeners_;
    int nextListener_ = 1;
};

} // namespace sending
