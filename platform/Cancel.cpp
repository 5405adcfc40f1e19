/*
 * A thread-local stop token answers CancelRequested. Each CancelScope swaps its token in and
 * restores the previous one, so scopes nest. A default token never reports a stop.
 */
#include "platform/Cancel.h"

#include <utility>

namespace platform {

namespace {

thread_local std::stop_token current;

}  // namespace

CancelScope::CancelScope(std::stop_token token) : previous_(std::exchange(current, std::move(token))) {}

CancelScope::~CancelScope() { current = std::move(previous_); }

bool CancelRequested() { return current.stop_requested(); }

void ThrowIfCancelled()
{
    if (CancelRequested())
        throw Cancelled();
}

}  // namespace platform
