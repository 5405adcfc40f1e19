// Turns lanpost's notifications (WM_KQP_ERROR, WM_KQP_REPLY) into what the
// user sees: a coloured report line, optionally the reply's data, and a
// progress value. Every other message passes through without effect, so a
// window procedure may hand it everything it receives.
#pragma once

#include "ReportColors.h"

#include "platform/Messages.h"

#include <QString>

#include <cstdint>
#include <functional>

class NStream;

// text, colour, and a copy of the reply data (written from the start, its
// position at the end) or null; the stream is valid only during the call.
using TLanReportEvent = std::function<void(const QString& text, TColor color, NStream* data)>;
// flag 0: value is a new maximum (position back to 0); flag 1: value is the position.
using TLanProgressEvent = std::function<void(std::int32_t value, std::int32_t flag)>;

void TranslateLanReply(const platform::Message& msg, const TLanReportEvent& onReport,
                       const TLanProgressEvent& onProgress);

// An error lanpost reports while it goes on trying the same request (a
// refused or broken connection it connects again): the request's final
// answer, a reply or a time-out, still follows.
bool LanErrorIsRetried(platform::WPARAM code);

// Where report texts come from (the main window's language); without one the
// key itself is shown. Set once on the UI thread.
void SetLanReplyTexts(std::function<QString(const QString& key)> getParam);
