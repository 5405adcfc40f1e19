// RFC 4648 base64 (standard alphabet, "=" padding, no line breaks) for the
// streams a project file carries as text.
#pragma once

#include "document/NStream.h"

#include <QByteArray>
#include <QString>

#include <span>

QString Base64Encode(std::span<const std::uint8_t> bytes);
// Base64Encode's text of bytes, in Latin-1. The text of the larger data
// encoded last is kept by the identity of its data (the array shared with
// the caller), so that writing the same pictures or region content again,
// after an edit beside them or for a save with nothing changed, copies the
// text instead of encoding megabytes again. Safe to call from any thread.
QByteArray Base64Kept(const QByteArray& bytes);
// The data whose text Base64Kept gives is `text`, when that text is kept
// (encoded or decoded lately); a null array otherwise. The data returned is
// the kept array itself, shared: its identity names the same bytes again.
QByteArray Base64KeptData(QByteArrayView text);
// QByteArray::fromBase64 of `text`, and where the text is the one Base64Kept
// gives for the result (no whitespace, canonical padding), kept beside it:
// reading the same large text again finds the data without decoding, and
// writing the data again copies the text.
QByteArray Base64DecodeKept(QByteArrayView text);
// Decodes into `out` (replacing its content). Whitespace between groups is
// skipped; anything else outside the alphabet, a length that is not a
// multiple of 4 or misplaced padding is refused: false, `out` untouched.
bool Base64Decode(QStringView text, QByteArray& out);

// The base64 text of the whole stream, read from its start (empty stream: "").
QString StreamToBase64(const NStream& stream);
// Empties the stream and fills it with the decoded text; false (stream
// unchanged) on text that is not valid base64.
bool Base64ToStream(NStream& stream, QStringView text);
