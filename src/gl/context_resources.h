#pragma once

#include "gl/context_textures.h"
#include "gl/gl_context_identity.h"
#include "gl/gl_context_kind.h"

#include <cstddef>
#include <cstdint>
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

// What tells this library's context apart from another at the same address, made at its first
// draw. Vertex arrays are the context's own even in a share group: one of ours, holding a buffer
// of ours as its element buffer, is not found in any other context. The fence is shared within a
// share group: a context that knows it (and the buffer) shares our textures and programs.
// The buffer holds a token of its set: a host's fence made where a destroyed one of ours was, in a
// group holding a buffer of ours of that name, is not taken for the destroyed one's group.
struct CKXContextMarks {
    unsigned int vertexArray = 0;  // 0 where the context has no vertex arrays
    unsigned int buffer = 0;
    void* fence = nullptr;  // null where the context has no sync objects
    uint64_t token = 0;
};

// Everything the library keeps for one GL context: what the context is (and so which backend
// draws into it), its glyph-page textures and the programmable backend's objects. Used only on
// the thread the context is current on, with it current. Its GL objects are deleted only by
// deleteObjects(), never on destruction: that needs the context (or its share group) current.
class CKXContextResources {
public:
    explicit CKXContextResources(const GlContextTraits& contextTraits)
        : traits(contextTraits), textures(contextTraits) {}
    CKXContextResources(const CKXContextResources&) = delete;
    CKXContextResources& operator=(const CKXContextResources&) = delete;

    // `ownContext`: the context these were made in is current, so its vertex arrays go too; else
    // only the objects a share group shares.
    void deleteObjects(bool ownContext);

    const GlContextTraits traits;
    CKXContextTextures textures;
    CKXProgramObjects program;
    CKXContextMarks marks;
    // The newest orphaned record this context has tried to delete the objects of: each is tried
    // once in each context, as a context's share group never changes.
    uint64_t orphansTried = 0;
};

// The resources of the current context, made (and the context probed) on first use; null when no
// context is current. A context made where a destroyed one was (the same address, and under GLX
// the same id, which a new X connection hands out again; or an EGL context in the same share
// group) gets resources of its own. Any number of contexts is served: a set is kept while its
// context lives. It goes when its EGL context is found destroyed or another context takes its
// address; its shared objects (textures, programs, buffers, the fence) then become an orphaned
// record, deleted at the next draw of a context of their share group (each context tries each
// orphan once; at most kMaxOrphanedRecords are kept, the oldest going first, its objects left to
// its group). Beyond kMaxContextResources sets the least recently drawn one is dropped: the names
// of its objects are kept (at most kMaxDroppedRecords, the oldest forgotten first), and deleted
// when its context draws again, before it is set up anew, so that a live context holds one set of
// the library's objects however many contexts are drawn in turn.
constexpr size_t kMaxContextResources = 256;
constexpr size_t kMaxDroppedRecords = 1024;
constexpr size_t kMaxOrphanedRecords = 64;
std::shared_ptr<CKXContextResources> currentContextResources();
// The same for the current context told by `context`, as currentGlContext() tells it. Tests pass
// another context's identity to meet an address handed out again, which a driver does only now
// and then.
std::shared_ptr<CKXContextResources> currentContextResources(const GlContextIdentity& context);
std::shared_ptr<CKXContextResources> contextResourcesOf(const GlContextIdentity& context);
// Deletes the current context's objects and forgets its set (KX_Cleanup; unloading does the same).
// Other contexts' sets stay, for their next draw.
void releaseCurrentContextResources();
// Sets kept, for tests.
size_t contextResourceCount();
struct ContextRecordCounts {
    size_t sets = 0;
    size_t dropped = 0;
    size_t orphaned = 0;
    size_t forgotten = 0;  // dropped records forgotten beyond their bound, since the start
};
ContextRecordCounts contextRecordCounts();
// Smaller bounds for tests (0: the default), from the next set made on.
void boundContextRecordsForTests(size_t sets, size_t dropped);

// The texture set of the current context (its resources' set), made on first use; null when
// no context is current.
std::shared_ptr<CKXContextTextures> currentContextTextures();
// The set of a context if one is kept: for tests.
std::shared_ptr<CKXContextTextures> contextTexturesOf(const GlContextIdentity& context);
// Forgets the resources of every context, and the records dropped and orphaned: for tests and
// benchmarks that need a cold start.
void forgetContextTextures();
