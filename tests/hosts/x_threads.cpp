#include <X11/Xlib.h>

// Threads of this program draw into windows of their own: Xlib must be made thread-safe before
// its first use, which a static initialiser guarantees.
namespace {
const Status xThreadsReady = XInitThreads();
}  // namespace
