// Giving up work done on a worker for something that may go away (a preview
// of a window that closes): the worker marks its thread with the stop token
// of the work while it runs it, and long steps deep inside (decoding a
// picture, drawing a page) ask whether to stop and throw Cancelled when so.
// Std only.
#pragma once

#include "platform/Api.h"

#include <exception>
#include <stop_token>

namespace platform {

// While it lives, CancelRequested() on this thread answers for `token`.
class PLATFORM_API CancelScope {
public:
    explicit CancelScope(std::stop_token token);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    std::stop_token previous_;
};

// True when the work this thread runs was asked to stop; false outside any
// CancelScope.
PLATFORM_API bool CancelRequested();

struct Cancelled : std::exception {
    const char* what() const noexcept override { return "the work was given up"; }
};

// Throws Cancelled when CancelRequested().
PLATFORM_API void ThrowIfCancelled();

}  // namespace platform
