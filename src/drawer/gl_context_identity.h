#pragma once

typedef struct __GLXcontextRec* GLXContext;

// The GL context current on this thread, told apart by its address and its GLX resource id: a
// context made after another was destroyed often gets the same address, and must not inherit
// what belonged to the old one.
struct GlContextIdentity {
    GLXContext address = nullptr;
    unsigned long id = 0;  // 0 where GLX cannot tell
    bool operator==(const GlContextIdentity& o) const {
        return address == o.address && id == o.id;
    }
    bool operator!=(const GlContextIdentity& o) const { return !(*this == o); }
};

GlContextIdentity identifyContext(GLXContext context);
GlContextIdentity currentGlContext();
