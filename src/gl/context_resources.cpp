#include "gl/context_resources.h"

#include "log/os_log.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using Resources = std::shared_ptr<CKXContextResources>;

// Guards the list only; a context's resources are used by the one thread it is current on.
// Unloading deletes what it can: the objects of the context current at that moment.
struct ContextSets {
    struct Entry {
        GlContextIdentity context;
        Resources resources;
        uint64_t lastUse;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
    uint64_t clock = 0;
    size_t eglEntries = 0;  // with more than one, every call looks for destroyed ones
    ~ContextSets() { releaseCurrentContextResources(); }
};

ContextSets& contextSets() {
    static ContextSets sets;
    return sets;
}

Resources findLocked(ContextSets& sets, const GlContextIdentity& context) {
    for (ContextSets::Entry& entry : sets.entries) {
        if (entry.context == context) {
            entry.lastUse = ++sets.clock;
            return entry.resources;
        }
    }
    return nullptr;
}

Resources find(const GlContextIdentity& context) {
    ContextSets& sets = contextSets();
    std::lock_guard<std::mutex> guard(sets.mutex);
    return findLocked(sets, context);
}

// A host with one EGL context, or none, is not asked about others on every call.
bool mayHoldOtherEglContexts() {
    ContextSets& sets = contextSets();
    std::lock_guard<std::mutex> guard(sets.mutex);
    return sets.eglEntries > 1;
}

void countEglEntriesLocked(ContextSets& sets) {
    sets.eglEntries = static_cast<size_t>(
        std::count_if(sets.entries.begin(), sets.entries.end(), [](const ContextSets::Entry& e) {
            return e.context.binding == GlBinding::Egl;
        }));
}

// Takes the entry out under the lock; the caller frees it after.
Resources take(const CKXContextResources* resources) {
    ContextSets& sets = contextSets();
    std::lock_guard<std::mutex> guard(sets.mutex);
    for (auto it = sets.entries.begin(); it != sets.entries.end(); ++it) {
        if (it->resources.get() != resources) continue;
        Resources taken = std::move(it->resources);
        sets.entries.erase(it);
        countEglEntriesLocked(sets);
        return taken;
    }
    return nullptr;
}

// Odd, so that no index buffer of 16- or 32-bit indices has it: a host's vertex array or buffer
// that happens to bear our names is not taken for ours.
constexpr GLsizeiptr kMarkBytes = 61;

bool isMarkBuffer(GLenum target) {
    GLint size = 0;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    return size == kMarkBytes;
}

// A marking vertex array binds our buffer as its element buffer; the host's binding is put back.
void makeMarks(CKXContextMarks& marks, const GlContextTraits& traits) {
    if (traits.hasVertexArrays()) {
        GLint bound = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
        glGenVertexArrays(1, &marks.vertexArray);
        glGenBuffers(1, &marks.buffer);
        glBindVertexArray(marks.vertexArray);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, marks.buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, kMarkBytes, nullptr, GL_STATIC_DRAW);
        glBindVertexArray(static_cast<GLuint>(bound));
    }
    if (traits.hasSync()) marks.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// Asked outside the registry's lock, as every GL call is. A context without vertex arrays or
// fences is told apart by its address and GLX id alone.
bool madeInCurrentContext(const CKXContextResources& resources) {
    const CKXContextMarks& marks = resources.marks;
    if (marks.vertexArray != 0) {
        if (!glIsVertexArray(marks.vertexArray)) return false;
        GLint bound = 0, element = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
        glBindVertexArray(marks.vertexArray);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element);
        const bool ours =
            static_cast<GLuint>(element) == marks.buffer && isMarkBuffer(GL_ELEMENT_ARRAY_BUFFER);
        glBindVertexArray(static_cast<GLuint>(bound));
        return ours;
    }
    return marks.fence == nullptr || glIsSync(static_cast<GLsync>(marks.fence));
}

// Only a context that knows the fence and the marking buffer shares the group they were made in:
// a fence of the host's may sit where ours was. Fences come with copy buffers.
bool sharesWithCurrentContext(const CKXContextResources& resources) {
    const CKXContextMarks& marks = resources.marks;
    if (marks.fence == nullptr || marks.buffer == 0) return false;
    if (!glIsSync(static_cast<GLsync>(marks.fence)) || !glIsBuffer(marks.buffer)) return false;
    GLint bound = 0;
    glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &bound);
    glBindBuffer(GL_COPY_READ_BUFFER, marks.buffer);
    const bool ours = isMarkBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, static_cast<GLuint>(bound));
    return ours;
}

// A set whose context is gone, out of the list: its shared objects are deleted where the
// current context shares them; the rest went with the context. One still in use by a call on
// another thread (its context destroyed while current there) only loses its bookkeeping.
void retire(Resources resources) {
    if (resources && resources.use_count() == 1 && sharesWithCurrentContext(*resources))
        resources->deleteObjects(false);
}

// EGL contexts found destroyed, taken out of the list; asked outside the lock.
std::vector<Resources> takeGoneContexts() {
    ContextSets& sets = contextSets();
    std::vector<std::pair<GlContextIdentity, const CKXContextResources*>> candidates;
    {
        std::lock_guard<std::mutex> guard(sets.mutex);
        for (const ContextSets::Entry& entry : sets.entries)
            if (entry.context.binding == GlBinding::Egl)
                candidates.emplace_back(entry.context, entry.resources.get());
    }
    std::vector<Resources> gone;
    for (const auto& candidate : candidates)
        if (glContextGone(candidate.first))
            if (Resources taken = take(candidate.second)) gone.push_back(std::move(taken));
    return gone;
}

Resources makeResources() {
    const GlContextTraits traits = probeCurrentContext();
    auto made = std::make_shared<CKXContextResources>(traits);
    makeMarks(made->marks, traits);
    // The fixed-function backend is what a compatibility context has always had: named only
    // when the host asks for warnings.
    const LogAudience audience = traits.backend == GlBackendKind::FixedFunction
                                     ? LogAudience::WarningsOnly
                                     : LogAudience::Established;
    OS_OutputLine(LogLevel::Info, audience, "Info | OpenGL%s %d.%d context: %s backend.\n",
                  traits.es ? " ES" : "", traits.major, traits.minor,
                  backendName(traits.backend));
    return made;
}

// Adds the set; returns what it displaced (a set at the same address, the least recently drawn
// one beyond the bound), to be freed outside the lock.
std::vector<Resources> add(const GlContextIdentity& context, const Resources& made) {
    ContextSets& sets = contextSets();
    std::vector<Resources> displaced;
    displaced.reserve(2);
    std::lock_guard<std::mutex> guard(sets.mutex);
    for (auto it = sets.entries.begin(); it != sets.entries.end();) {
        if (it->context.address != context.address) {
            ++it;
            continue;
        }
        displaced.push_back(std::move(it->resources));
        it = sets.entries.erase(it);
    }
    if (sets.entries.size() >= kMaxContextResources) {
        auto oldest = std::min_element(
            sets.entries.begin(), sets.entries.end(),
            [](const ContextSets::Entry& a, const ContextSets::Entry& b) {
                return a.lastUse < b.lastUse;
            });
        displaced.push_back(std::move(oldest->resources));
        sets.entries.erase(oldest);
    }
    sets.entries.push_back({context, made, ++sets.clock});
    countEglEntriesLocked(sets);
    return displaced;
}

}  // namespace

void CKXContextResources::deleteObjects(bool ownContext) {
    textures.deleteAll();
    if (program.program != 0) glDeleteProgram(program.program);
    if (program.buffer != 0) glDeleteBuffers(1, &program.buffer);
    if (marks.buffer != 0) glDeleteBuffers(1, &marks.buffer);
    if (marks.fence != nullptr) glDeleteSync(static_cast<GLsync>(marks.fence));
    if (ownContext) {
        if (program.vertexArray != 0) glDeleteVertexArrays(1, &program.vertexArray);
        if (marks.vertexArray != 0) glDeleteVertexArrays(1, &marks.vertexArray);
    }
    program = CKXProgramObjects{};
    marks = CKXContextMarks{};
}

// Only this thread can meet the current context, so it is probed and set up outside the lock.
std::shared_ptr<CKXContextResources> currentContextResources() {
    return currentContextResources(currentGlContext());
}

std::shared_ptr<CKXContextResources> currentContextResources(const GlContextIdentity& context) {
    if (!context.current()) return nullptr;
    if (mayHoldOtherEglContexts())
        for (Resources& gone : takeGoneContexts()) retire(std::move(gone));
    Resources known = find(context);
    if (known && madeInCurrentContext(*known)) return known;
    // A new context: the set found, if any, is a destroyed one's, and is displaced here.
    known.reset();
    Resources made = makeResources();
    for (Resources& displaced : add(context, made)) retire(std::move(displaced));
    return made;
}

std::shared_ptr<CKXContextResources> contextResourcesOf(const GlContextIdentity& context) {
    return find(context);
}

void releaseCurrentContextResources() {
    const GlContextIdentity context = currentGlContext();
    if (!context.current()) return;
    Resources known = find(context);
    if (!known || !madeInCurrentContext(*known)) return;
    known->deleteObjects(true);
    take(known.get());
}

size_t contextResourceCount() {
    ContextSets& sets = contextSets();
    std::lock_guard<std::mutex> guard(sets.mutex);
    return sets.entries.size();
}

// The texture sets live inside the resources; the aliasing pointers keep those alive.
std::shared_ptr<CKXContextTextures> currentContextTextures() {
    auto resources = currentContextResources();
    if (!resources) return nullptr;
    return std::shared_ptr<CKXContextTextures>(resources, &resources->textures);
}

std::shared_ptr<CKXContextTextures> contextTexturesOf(const GlContextIdentity& context) {
    auto resources = contextResourcesOf(context);
    if (!resources) return nullptr;
    return std::shared_ptr<CKXContextTextures>(resources, &resources->textures);
}

void forgetContextTextures() {
    ContextSets& sets = contextSets();
    std::vector<ContextSets::Entry> forgotten;
    {
        std::lock_guard<std::mutex> guard(sets.mutex);
        forgotten.swap(sets.entries);
        sets.eglEntries = 0;
    }
}
