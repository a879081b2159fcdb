#include "fuzz_window.h"

#include "support/gl_window.h"

#include <cstdio>

DrawTarget fuzzDrawTarget() {
    // Never destroyed: the context outlives every input, and the process ends with it.
    static GlWindow* const window = new GlWindow(320, 240);
    static const bool usable = [] {
        if (!window->ok())
            std::fprintf(stderr, "fuzzing without a window: %s\n", window->error().c_str());
        return window->ok();
    }();
    if (!usable) return DrawTarget{};
    return DrawTarget{window->display(), window->handle()};
}
