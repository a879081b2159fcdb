#pragma once

#include "gl/context_textures.h"
#include "gl/gl_context_identity.h"
#include "gl/gl_context_kind.h"

#include <cstddef>
#include <memory>

// The programmable backend's objects in one context, made at its first draw there: VAOs are
// never shared between contexts, and nothing here is deleted from another context.
struct CKXProgramObjects {
    unsigned int program = 0;
    unsigned int vertexArray = 0;
    unsigned int buffer = 0;
    int scaleLocation = -1;
    int texturedLocation = -1;
    int pageLocation = -1;
    bool failed = false;  // the shaders did not build here: nothing is drawn, said once in the log
};

// Everything the library keeps for one GL context: what the context is (and so which backend
// draws into it), its glyph-page textures and the programmable backend's objects. Used only on
// the thread the context is current on, with it current.
class CKXContextResources {
public:
    explicit CKXContextResources(const GlContextTraits& contextTraits)
        : traits(contextTraits), textures(contextTraits) {}
    CKXContextResources(const CKXContextResources&) = delete;
    CKXContextResources& operator=(const CKXContextResources&) = delete;

    const GlContextTraits traits;
    CKXContextTextures textures;
    CKXProgramObjects program;
    // A fence made in the context at its first draw (null where it has no sync objects): a
    // context that does not know it is not this one, whatever its address and id.
    void* sentinel = nullptr;
};

// The resources of the current context, made (and the context probed) on first use; null when no
// context is current. A context made where a destroyed one was (the same address, and under GLX
// the same id, which a new X connection hands out again) gets resources of its own. At most kMaxContextResources sets are kept: beyond that the least recently
// used one is forgotten (its context, gone or idle, keeps or has lost the objects; they are not
// ours to delete from here).
constexpr size_t kMaxContextResources = 16;
std::shared_ptr<CKXContextResources> currentContextResources();
std::shared_ptr<CKXContextResources> contextResourcesOf(const GlContextIdentity& context);
