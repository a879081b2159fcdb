#pragma once

#include "support/gl_window.h"

// GL contexts made and destroyed one after another on one window, as a host does that rebuilds
// its context: a new one often gets the address of the one just destroyed.
class ContextChurn {
public:
    explicit ContextChurn(GlWindow& window) : window_(window) {}
    ~ContextChurn();
    ContextChurn(const ContextChurn&) = delete;
    ContextChurn& operator=(const ContextChurn&) = delete;

    // Destroys the previous context and makes a new one current.
    GLXContext next();
    // Destroys the last one and makes the window's own context current again.
    void finish();

private:
    GlWindow& window_;
    GLXContext current_ = nullptr;
};
