#pragma once

// Every exported call runs through here: no exception leaves the library.

#include "kestrix_feed.h"

#include <new>

namespace kxfeed {

template <typename Call>
int guarded(Call call) noexcept {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return KXF_ERR_MEMORY;
    } catch (...) {
        return KXF_ERR_ARGUMENT;
    }
}

// For calls that hand out a new object: null when it cannot be made.
template <typename Make>
auto made(Make make) noexcept -> decltype(make()) {
    try {
        return make();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace kxfeed
