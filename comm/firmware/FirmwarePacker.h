// Packing a plain controller firmware image into a firmware file: the 20-byte
// head (lanpost/FirmwareHead.h) followed by the image in scrambled form.
//
// Scrambling of an image of n bytes:
//   k = XOR of the four bytes of n (n as a 32-bit number)
//   every byte b becomes T[b] XOR k        (T: a fixed permutation of 0..255)
//   m = k + (k >> 4); bytes i and i + m change places for i = 0 .. m-1
// Controllers that accept packed files hold the same table T.
#pragma once

#include "lanpost/FirmwareHead.h"

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace firmware {

const std::array<std::uint8_t, 256>& SubstitutionTable();

std::uint8_t BodyKey(std::uint32_t size);
// Length of the two blocks that change places: 0 to 270.
std::uint32_t ExchangeLength(std::uint8_t key);

// Scrambles a plain image in place. An image shorter than twice the exchange
// length exchanges only the pairs that lie inside it (each exchange is its own
// inverse, so the result stays reversible).
void ScrambleBody(std::span<std::uint8_t> body);

// The user's date separator: the first character of the short date format
// that is not part of a field ('/' when the format has none).
QChar DateSeparator(const QLocale& locale);
// "yyyy?MM?dd" with `separator` for '?', as 10 bytes (one per character).
QByteArray PackingDateText(QDate date, QChar separator);

// The head of a packed file. The version is cut to its first five bytes in
// the local 8-bit encoding; module and cpu type keep their low 8 bits.
lanpost::FirmwareHead MakeHead(const QString& version, QDate date, QChar separator, std::int64_t cpuType,
                               std::int64_t moduleType);

// Head followed by the scrambled image.
QByteArray PackImage(const QByteArray& plain, const lanpost::FirmwareHead& head);

// Replaces the plain image at `path` with its packed form, written
// atomically. False with *error set when the file cannot be read or written;
// the file is then unchanged.
bool EncryptFile(const QString& path, const QString& version, std::int64_t cpuType, std::int64_t moduleType,
                 QString* error = nullptr, QDate date = QDate::currentDate(),
                 const QLocale& locale = QLocale::system());

} // namespace firmware
