// Turns lanpost's notifications (WM_KQP_ERROR, WM_KQP_REPLY) into what the
// user sees: a coloured report line, optionally the reply's data, and a
// progress value. Every other message passes through without effect, so a
// window procedure may hand it everything it receives.
#pragma once

#include "comm/ReportColors.h"

#include "platform/Messages.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>

class NStream;

// text, colour, and a copy of the reply data (written from the start, its
// position at the end) or null; the stream is valid only during the call.
using TLanReportEvent = std::function<void(const QString& text, TColor color, NStream* data)>;
// The flag of a progress event says what its value is.
enum LanProgressFlag : std::int32_t {
    kLanProgressMaximum = 0,    // a transfer's block count (position back to 0)
    kLanProgressPosition = 1,   // the blocks acknowledged so far
    kLanProgressDone = 2,       // the transfer completed (value 0)
    kLanProgressFailed = 3,     // the transfer ended without completing (value 0)
};
using TLanProgressEvent = std::function<void(std::int32_t value, std::int32_t flag)>;

// An error lanpost reports while it carries on with the request (a refused
// or broken connection it retries until the request's time is up, then
// answers "no answer"): the request has not ended yet.
bool LanErrorIsRetried(std::uintptr_t code);

// Whether a notification is the last lanpost sends for its request: not a
// retried error, a search's controller, nor a step of a transfer that goes on.
bool LanNotificationEndsRequest(const platform::Message& msg);

void TranslateLanReply(const platform::Message& msg, const TLanReportEvent& onReport,
                       const TLanProgressEvent& onProgress);

// Where report texts come from (the main window's language); without one the
// key itself is shown. `locale` gives the language's locale for dates (the
// system's without one). Set once on the UI thread.
void SetLanReplyTexts(std::function<QString(const QString& key)> getParam, std::function<QLocale()> locale = {});
// A text of that language (the key itself without one).
QString LanReplyText(const char* key);
