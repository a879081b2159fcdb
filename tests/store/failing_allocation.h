#pragma once

// The test program's global allocation functions count the blocks alive and can make one chosen
// allocation fail, so tests can show that running out of memory anywhere neither throws out of
// the library nor leaks.
namespace failing_allocation {

// The next `successes` allocations succeed and the one after fails; later ones succeed again.
void failAfter(long successes);
void stopFailing();
// True while the chosen allocation has not come yet.
bool failurePending();
long liveBlocks();

}  // namespace failing_allocation
