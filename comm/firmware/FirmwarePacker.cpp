/*
 * Packs a plain firmware image into a firmware file. MakeHead builds the head from the version, a
 * date text in the user's separator and the two type numbers, and PackImage puts that head before
 * the image and scrambles only the image. EncryptFile reads the file, packs it and writes the
 * result back over the same path.
 */
#include "FirmwarePacker.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <utility>

namespace firmware {

namespace {

// The table T of the header's scrambling, indexed by the plain byte value.
constexpr std::array<std::uint8_t, 256> kTable = {
    0x88, 0x24, 0xDA, 0x40, 0x3D, 0x55, 0xC1, 0x33, 0xC8, 0x2A, 0xF8, 0xCF, 0x4A, 0x8A, 0x27, 0x22,
    0xCA, 0xE1, 0x81, 0xB1, 0xA6, 0x93, 0x99, 0x0E, 0xE2, 0xB2, 0x3B, 0x8F, 0x26, 0x6B, 0xF5, 0xC7,
    0x79, 0x02, 0xAC, 0x9D, 0xF6, 0x0D, 0x5C, 0x80, 0x7D, 0x17, 0x65, 0xC9, 0x87, 0xA4, 0x35, 0xD4,
    0x14, 0xD7, 0x67, 0xAB, 0x72, 0x9E, 0xA2, 0xDE, 0xD3, 0x6C, 0xE5, 0x12, 0x71, 0xBE, 0x42, 0x76,
    0x48, 0x7A, 0xE7, 0xE3, 0x96, 0x5E, 0x1D, 0xCB, 0x32, 0xF0, 0x6E, 0x8B, 0x10, 0x85, 0xE6, 0xCC,
    0xF2, 0x00, 0xC4, 0x7F, 0xFE, 0xFA, 0xD1, 0xBA, 0x8C, 0x5A, 0x05, 0xDF, 0x7C, 0x4E, 0x03, 0x1E,
    0x69, 0x3F, 0x58, 0x5D, 0xB7, 0x63, 0xD8, 0xF9, 0x56, 0x6A, 0x3E, 0x82, 0x75, 0xC5, 0x2B, 0x57,
    0xB4, 0xBD, 0x01, 0x15, 0xFC, 0x94, 0x46, 0x38, 0x8E, 0xE9, 0x97, 0xF4, 0xA8, 0x4C, 0x77, 0x1B,
    0x86, 0x83, 0xC0, 0x07, 0x59, 0xE4, 0xED, 0x4B, 0xCE, 0x90, 0xC2, 0xDD, 0x0F, 0x92, 0x7E, 0xDC,
    0x28, 0xF7, 0x84, 0x70, 0xAE, 0x04, 0x11, 0x9B, 0xFD, 0x73, 0xB3, 0xE8, 0x1A, 0xA1, 0xD5, 0xBC,
    0x19, 0xFB, 0xAD, 0x51, 0x91, 0x89, 0x78, 0x25, 0x44, 0x23, 0xE0, 0xEC, 0x06, 0xB6, 0xBB, 0xCD,
    0x6D, 0xB0, 0xFF, 0x45, 0x1F, 0x54, 0xD0, 0xEB, 0x61, 0x0A, 0x6F, 0x13, 0x52, 0x9A, 0xBF, 0x5F,
    0x4D, 0xA3, 0x39, 0xEE, 0xAA, 0x64, 0x3C, 0x9F, 0xEF, 0x20, 0x74, 0xA7, 0x50, 0x0B, 0xB9, 0xAF,
    0x2E, 0xD2, 0xF3, 0xD6, 0x2F, 0x2C, 0xA9, 0x16, 0x9C, 0x68, 0x1C, 0x09, 0x98, 0x4F, 0x34, 0x7B,
    0xD9, 0x95, 0x36, 0x53, 0x08, 0x0C, 0x5B, 0x30, 0xEA, 0x60, 0x18, 0xA5, 0x47, 0x41, 0xF1, 0x49,
    0xB8, 0x3A, 0x37, 0xB5, 0x43, 0x66, 0xDB, 0x29, 0x21, 0xA0, 0x8D, 0x2D, 0xC6, 0x31, 0xC3, 0x62,
};

} // namespace

const std::array<std::uint8_t, 256>& SubstitutionTable()
{
    return kTable;
}

// XOR of all four bytes, then cut to 8 bits: for n = 0x105 the shifts give 0, 0, 0x1 and 0x105,
// whose XOR 0x104 keeps the byte 0x04.
std::uint8_t BodyKey(std::uint32_t n)
{
    return std::uint8_t((n >> 24) ^ (n >> 16) ^ (n >> 8) ^ n);
}

std::uint32_t ExchangeLength(std::uint8_t key)
{
    // Key 0x04 gives 4 + 0 = 4; key 0xFF gives 255 + 15 = 270, the largest length.
    return std::uint32_t(key) + (key >> 4);
}

void ScrambleBody(std::span<std::uint8_t> body)
{
    // The key comes from the image length alone, so the head's size never enters it.
    const std::uint8_t k = BodyKey(std::uint32_t(body.size()));
    // Substitution comes first and the exchange second, so unscrambling undoes the exchange before
    // the XOR and the table.
    for (std::uint8_t& b : body)
        b = kTable[b] ^ k;
    const std::size_t m = ExchangeLength(k);
    // For 261 bytes (key 4, m = 4) positions 0..3 change places with 4..7; for 6 bytes the key is
    // 6 and m = 6, so 0 + 6 < 6 fails and nothing is exchanged.
    for (std::size_t i = 0; i < m && i + m < body.size(); ++i)
        std::swap(body[i], body[i + m]);
}

QChar DateSeparator(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    // Letters are the date fields, the quote opens literal text; for "dd.MM.yyyy" the result is
    // '.'.
    for (QChar c : format)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    return QLatin1Char('/');
}

QByteArray PackingDateText(QDate date, QChar separator)
{
    // Each field is padded with zeros to its width, so month 3 becomes "03".
    const QString text = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + separator +
                         QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) + separator +
                         QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    QByteArray out;
    for (QChar c : text)
        out.append(char(c.unicode() & 0xFF));
    return out;
}

lanpost::FirmwareHead MakeHead(const QString& version, QDate date, QChar separator, std::int64_t cpuType,
                               std::int64_t moduleType)
{
    const QByteArray v = version.toLocal8Bit();
    const QByteArray d = PackingDateText(date, separator);
    return lanpost::FirmwareHead::Make(std::string_view(v.constData(), std::size_t(v.size())),
                                       std::string_view(d.constData(), std::size_t(d.size())),
                                       std::uint8_t(moduleType & 0xFF), std::uint8_t(cpuType & 0xFF));
}

QByteArray PackImage(const QByteArray& plain, const lanpost::FirmwareHead& head)
{
    // The head's bytes start the output; the plain image is appended after them.
    const auto bytes = head.Encode();
    QByteArray out(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    out.append(plain);
    // The span starts past the head, so only the image bytes are scrambled, in place in `out`.
    ScrambleBody(std::span(reinterpret_cast<std::uint8_t*>(out.data()) + bytes.size(), std::size_t(plain.size())));
    return out;
}

bool EncryptFile(const QString& path, const QString& version, std::int64_t cpuType, std::int64_t moduleType,
                 QString* error, QDate date, const QLocale& locale)
{
    // Stores the reason only when the caller passed an error string, and always yields false.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    const qint64 size = in.size();
    // The body length travels as a 32-bit number.
    if (size > qint64(0xFFFFFFFFu) - qint64(lanpost::FirmwareHead::kSize))
        return fail(QStringLiteral("file too large"));
    const QByteArray plain = in.readAll();
    // A short read counts as a failure, even without an error from the device.
    if (plain.size() != size || in.error() != QFileDevice::NoError)
        return fail(in.errorString());
    // Closed before the same path is opened for writing.
    in.close();

    const QByteArray packed = PackImage(plain, MakeHead(version, date, DateSeparator(locale), cpuType, moduleType));
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so every failure
    // below leaves the original file in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    if (out.write(packed) != packed.size()) {
        // Discards the temporary file so a partial write never reaches `path`.
        out.cancelWriting();
        return fail(out.errorString());
    }
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

} // namespace firmware
