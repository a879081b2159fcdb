/*
 * Pairs LeakSanitizer's disable and enable through one flag, so repeating either call changes
 * nothing; without AddressSanitizer both functions are empty.
 */
#include "toolkit_leaks.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

namespace {
bool ignoring = false;  // the main thread's only
}  // namespace

void ignoreToolkitStartupLeaks() {
    if (ignoring) return;
    __lsan_disable();
    ignoring = true;
}

void checkLeaksAgain() {
    if (!ignoring) return;
    __lsan_enable();
    ignoring = false;
}
#else
void ignoreToolkitStartupLeaks() {}
void checkLeaksAgain() {}
#endif
