/*
 * Each thread gets its own counts, zero at its first call.
 */
#include "text/text_counters.h"

TextMakeCounts& threadTextMakeCounts() {
    thread_local TextMakeCounts counts;
    return counts;
}
