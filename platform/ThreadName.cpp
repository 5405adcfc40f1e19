/*
 * Copies at most 15 bytes into a zeroed 16-byte buffer, so the name handed to pthread_setname_np
 * ends in a NUL; elsewhere nothing happens.
 */
#include "platform/ThreadName.h"

#include <algorithm>
#include <array>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace platform {

void NameThisThread(std::string_view name)
{
#if defined(__linux__)
    std::array<char, 16> cut{};
    const std::size_t n = std::min(name.size(), cut.size() - 1);
    std::copy_n(name.begin(), n, cut.begin());
    pthread_setname_np(pthread_self(), cut.data());
#else
    (void)name;
#endif
}

}  // namespace platform
