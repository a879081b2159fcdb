/*
 * Keeps at most one extra GL context on the borrowed window: next() retires the old one through
 * finish() before it creates another, and the destructor retires the last.
 */
#include "context_churn.h"

#include <GL/glx.h>

ContextChurn::~ContextChurn() { finish(); }

GLXContext ContextChurn::next() {
    finish();
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
    XVisualInfo* visual =
        glXChooseVisual(window_.display(), DefaultScreen(window_.display()), attributes);
    if (visual == nullptr) return nullptr;
    current_ = glXCreateContext(window_.display(), visual, nullptr, True);
    XFree(visual);
    if (current_ != nullptr) glXMakeCurrent(window_.display(), window_.window(), current_);
    return current_;
}

void ContextChurn::finish() {
    if (current_ == nullptr) return;
    // A context that is still current would only be marked for destruction, so it is released
    // first.
    glXMakeCurrent(window_.display(), None, nullptr);
    glXDestroyContext(window_.display(), current_);
    current_ = nullptr;
    window_.makeCurrent();
}
