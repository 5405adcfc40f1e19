/*
 * Converts bytes to and from base64 text in two ways: a strict decoder and an encoder over QString
 * for streams, and a process-wide cache around Qt's toBase64 and fromBase64 that remembers the
 * text of large arrays. The cache keys an entry on the data address and size of a shared
 * QByteArray, so passing the same unmodified array again gives the stored text without encoding.
 * Decoding canonical text stores the pair too, so a later write of the decoded array finds its
 * text. Found entries move to the front, and the tail is trimmed on each insertion, all under one
 * mutex.
 */
#include "document/Base64.h"

#include <array>
#include <list>
#include <mutex>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63 for alphabet characters, -1 otherwise.
int Sextet(char16_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

QString Base64Encode(std::span<const std::uint8_t> bytes)
{
    QString out;
    // Four characters per started group of three bytes: 4 bytes reserve (4+2)/3*4 = 8.
    out.reserve(qsizetype((bytes.size() + 2) / 3 * 4));
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += QLatin1Char(kAlphabet[v >> 18]);
        out += QLatin1Char(kAlphabet[(v >> 12) & 63]);
        out += QLatin1Char(kAlphabet[(v >> 6) & 63]);
        out += QLatin1Char(kAlphabet[v & 63]);
    }
    // rest is 1 or 2 here; "Ma" (0x4D, 0x61) gives v = 0x4D6100, sextets 19, 22, 4 and the text
    // "TWE=", while a single byte gives two characters and "==".
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const std::uint32_t v = std::uint32_t(bytes[i]) << 16 | (rest == 2 ? std::uint32_t(bytes[i + 1]) << 8 : 0);
        out += QLatin1Char(kAlphabet[v >> 18]);
        out += QLatin1Char(kAlphabet[(v >> 12) & 63]);
        out += rest == 2 ? QLatin1Char(kAlphabet[(v >> 6) & 63]) : QLatin1Char('=');
        out += QLatin1Char('=');
    }
    return out;
}

bool Base64Decode(QStringView text, QByteArray& out)
{
    QByteArray result;
    // An estimate only: padding makes the result shorter.
    result.reserve(text.size() / 4 * 3);
    std::array<char16_t, 4> group{};
    int filled = 0;
    bool ended = false; // a padded group was seen: nothing may follow
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        // Whitespace is skipped before a character joins a group, so it may also stand inside a
        // group.
        if (IsSpace(c))
            continue;
        if (ended)
            return false;
        // The characters are checked only once four are gathered.
        group[std::size_t(filled++)] = c;
        if (filled < 4)
            continue;
        filled = 0;
        const int a = Sextet(group[0]), b = Sextet(group[1]);
        if (a < 0 || b < 0)
            return false;
        // The first two characters must be in the alphabet, since '=' there fails Sextet; "QQ=="
        // gives v = 0x410000 and the one byte 0x41, while "QQ=Q" is refused.
        const bool pad3 = group[2] == '=', pad4 = group[3] == '=';
        const int c3 = pad3 ? 0 : Sextet(group[2]);
        const int c4 = pad4 ? 0 : Sextet(group[3]);
        if (c3 < 0 || c4 < 0 || (pad3 && !pad4))
            return false;
        const std::uint32_t v = std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c3) << 6 | std::uint32_t(c4);
        result.append(char(v >> 16));
        if (!pad3)
            result.append(char((v >> 8) & 0xFF));
        if (!pad4)
            result.append(char(v & 0xFF));
        // After a group ending in '=', any further non-space character makes the loop return
        // false.
        ended = pad4;
    }
    // One to three characters left over mean a length that is not a multiple of 4.
    if (filled != 0)
        return false;
    // out is written only on success.
    out = std::move(result);
    return true;
}

QString StreamToBase64(const NStream& stream)
{
    return Base64Encode(std::span<const std::uint8_t>(stream.Data(), std::size_t(stream.Size())));
}

bool Base64ToStream(NStream& stream, QStringView text)
{
    QByteArray bytes;
    if (!Base64Decode(text, bytes))
        return false;
    // The stream is replaced only after the whole text has decoded.
    stream.Assign(std::move(bytes));
    return true;
}

namespace {

// The base64 text of the data encoded last, most recent first. An
// entry holds a reference to its data, so the data cannot go and its address
// be taken by other bytes while the entry lives: the address and size name
// the bytes. Data the array does not own (QByteArray::fromRawData) is not
// kept, since its owner may free it.
class Base64Cache {
public:
    QByteArray Get(const QByteArray& bytes)
    {
        // A null d_ptr marks data the array does not own; such data and small arrays are encoded
        // each time without touching the cache.
        QByteArray shared = bytes;
        const bool owned = shared.data_ptr().d_ptr() != nullptr;
        if (!owned || bytes.size() < kSmallest)
            return bytes.toBase64();
        {
            const std::lock_guard lock(mutex_);
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                // Identity, not content: the kept entry holds a reference to the block, so a
                // matching address and size still name the same bytes.
                if (it->bytes.constData() == bytes.constData() && it->bytes.size() == bytes.size()) {
                    // splice moves the hit to the front without copying, keeping the list most
                    // recently used first.
                    entries_.splice(entries_.begin(), entries_, it);
                    return entries_.front().base64;
                }
            }
        }
        // The encoding runs outside the lock, so other threads are not held up by a large encode.
        QByteArray base64 = bytes.toBase64();
        Keep(bytes, base64);
        return base64;
    }

    QByteArray Find(QByteArrayView text)
    {
        if (text.size() < kSmallest)
            return {};
        const std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->base64.size() == text.size() && QByteArrayView(it->base64) == text) {
                entries_.splice(entries_.begin(), entries_, it);
                // The kept array itself, sharing its data, so a later Get with it finds the same
                // entry.
                return entries_.front().bytes;
            }
        }
        return {};
    }

    QByteArray Decode(QByteArrayView text)
    {
        // isNull tells a miss from data that is merely empty.
        if (QByteArray known = Find(text); !known.isNull())
            return known;
        QByteArray bytes = QByteArray::fromBase64(text.toByteArray());
        if (text.size() < kSmallest)
            return bytes;
        // Only the text the encoder gives for these bytes stands for them:
        // writing them copies the kept text.
        QByteArray base64 = bytes.toBase64();
        // Text with whitespace or other padding decodes to the same bytes but is not the encoder's
        // text; keeping it would let Get return text that differs from toBase64.
        if (QByteArrayView(base64) == text)
            Keep(bytes, base64);
        return bytes;
    }

private:
    void Keep(const QByteArray& bytes, const QByteArray& base64)
    {
        const std::lock_guard lock(mutex_);
        entries_.push_front({bytes, base64});
        qint64 held = 0;
        auto it = entries_.begin();
        // n is the index: the newest entry is always kept, and the walk stops at n = 64 or at the
        // first entry whose text takes the total past 256 MiB; that entry and every one after it
        // are dropped.
        for (int n = 0; it != entries_.end(); ++it, ++n) {
            held += it->base64.size();
            if (n > 0 && (n >= kMaxEntries || held > kMaxHeld))
                break;
        }
        entries_.erase(it, entries_.end());
    }

    // Encoding small data costs less than looking it up.
    static constexpr qsizetype kSmallest = 16 * 1024;
    // The pictures and contents of the few regions being edited and saved.
    static constexpr int kMaxEntries = 64;
    static constexpr qint64 kMaxHeld = 256LL * 1024 * 1024;

    struct Entry {
        QByteArray bytes;
        QByteArray base64;
    };
    std::mutex mutex_;
    std::list<Entry> entries_;
};

// A function-local static, built on first use; C++ makes that construction thread-safe.
Base64Cache& KeptTexts()
{
    static Base64Cache cache;
    return cache;
}

}  // namespace

QByteArray Base64Kept(const QByteArray& bytes)
{
    return KeptTexts().Get(bytes);
}

QByteArray Base64KeptData(QByteArrayView text)
{
    // Lookup only: a miss gives a null array and decodes nothing.
    return KeptTexts().Find(text);
}

QByteArray Base64DecodeKept(QByteArrayView text)
{
    return KeptTexts().Decode(text);
}
