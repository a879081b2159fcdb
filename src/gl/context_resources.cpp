#include "gl/context_resources.h"

#include "log/os_log.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using Resources = std::shared_ptr<CKXContextResources>;

// The names of a set's GL objects, kept after the set: deleted when a context that can reach them
// is current, with no GL call while the registry's lock is held.
struct ObjectNames {
    std::vector<unsigned int> textures;
    unsigned int program = 0;
    unsigned int programBuffer = 0;
    unsigned int programVertexArray = 0;
    CKXContextMarks marks;

    // What a share group shares: textures, the program, buffers and the fence.
    void deleteShared() {
        for (unsigned int texture : textures) glDeleteTextures(1, &texture);
        if (program != 0) glDeleteProgram(program);
        if (programBuffer != 0) glDeleteBuffers(1, &programBuffer);
        if (marks.buffer != 0) glDeleteBuffers(1, &marks.buffer);
        if (marks.fence != nullptr) glDeleteSync(static_cast<GLsync>(marks.fence));
    }
    // With the context they were made in current: its vertex arrays too.
    void deleteAll() {
        deleteShared();
        if (programVertexArray != 0) glDeleteVertexArrays(1, &programVertexArray);
        if (marks.vertexArray != 0) glDeleteVertexArrays(1, &marks.vertexArray);
    }
};
using Names = std::shared_ptr<ObjectNames>;

Names namesOf(const CKXContextResources& resources) {
    auto names = std::make_shared<ObjectNames>();
    names->textures = resources.textures.names();
    names->program = resources.program.program;
    names->programBuffer = resources.program.buffer;
    names->programVertexArray = resources.program.vertexArray;
    names->marks = resources.marks;
    return names;
}

// Guards the lists only; a context's resources are used by the one thread it is current on.
// Unloading deletes what it can: the objects of the context current at that moment.
struct ContextSets {
    struct Entry {
        GlContextIdentity context;
        Resources resources;
        uint64_t lastUse;
    };
    // A set dropped beyond the bound while its context may live.
    struct Dropped {
        GlContextIdentity context;
        Names names;
    };
    // The shared objects of a set whose context is gone, for a context of its share group.
    struct Orphan {
        Names names;
        uint64_t serial;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
    std::vector<Dropped> dropped;  // oldest first
    std::vector<Orphan> orphans;   // oldest first
    uint64_t clock = 0;
    uint64_t orphanSerial = 0;
    size_t forgotten = 0;
    size_t maxSets = kMaxContextResources;
    size_t maxDropped = kMaxDroppedRecords;
    size_t eglEntries = 0;  // sets and dropped records; with more than one, every call looks for
                            // destroyed ones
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
    const auto egl = [](const auto& e) { return e.context.binding == GlBinding::Egl; };
    sets.eglEntries =
        static_cast<size_t>(std::count_if(sets.entries.begin(), sets.entries.end(), egl) +
                            std::count_if(sets.dropped.begin(), sets.dropped.end(), egl));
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

// A dropped record of this context, out of the list.
Names takeDropped(const GlContextIdentity& context) {
    ContextSets& sets = contextSets();
    std::lock_guard<std::mutex> guard(sets.mutex);
    for (auto it = sets.dropped.begin(); it != sets.dropped.end(); ++it) {
        if (it->context != context) continue;
        Names names = std::move(it->names);
        sets.dropped.erase(it);
        countEglEntriesLocked(sets);
        return names;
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
std::atomic<uint64_t> markTokens{0};

void makeMarks(CKXContextMarks& marks, const GlContextTraits& traits) {
    if (traits.hasVertexArrays()) {
        GLint bound = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
        glGenVertexArrays(1, &marks.vertexArray);
        glGenBuffers(1, &marks.buffer);
        glBindVertexArray(marks.vertexArray);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, marks.buffer);
        marks.token = markTokens.fetch_add(1, std::memory_order_relaxed) + 1;
        unsigned char bytes[kMarkBytes] = {};
        std::memcpy(bytes, &marks.token, sizeof marks.token);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, kMarkBytes, bytes, GL_STATIC_DRAW);
        glBindVertexArray(static_cast<GLuint>(bound));
    }
    if (traits.hasSync()) marks.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// Asked outside the registry's lock, as every GL call is. A context without vertex arrays or
// fences is told apart by its address and GLX id alone.
bool madeInCurrentContext(const CKXContextMarks& marks) {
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
bool sharesWithCurrentContext(const CKXContextMarks& marks) {
    if (marks.fence == nullptr || marks.buffer == 0) return false;
    if (!glIsSync(static_cast<GLsync>(marks.fence)) || !glIsBuffer(marks.buffer)) return false;
    GLint bound = 0;
    glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &bound);
    glBindBuffer(GL_COPY_READ_BUFFER, marks.buffer);
    bool ours = isMarkBuffer(GL_COPY_READ_BUFFER);
    if (ours) {
        uint64_t token = 0;
        const void* mapped =
            glMapBufferRange(GL_COPY_READ_BUFFER, 0, sizeof token, GL_MAP_READ_BIT);
        if (mapped != nullptr) std::memcpy(&token, mapped, sizeof token);
        if (mapped != nullptr) glUnmapBuffer(GL_COPY_READ_BUFFER);
        ours = token == marks.token;
    }
    glBindBuffer(GL_COPY_READ_BUFFER, static_cast<GLuint>(bound));
    return ours;
}

// Kept for a context of its group to delete; a record whose group cannot be told goes.
void orphan(Names names) {
    if (names->marks.fence == nullptr || names->marks.buffer == 0) return;
    ContextSets& sets = contextSets();
    std::lock_guard<std::mutex> guard(sets.mutex);
    if (sets.orphans.size() >= kMaxOrphanedRecords) sets.orphans.erase(sets.orphans.begin());
    sets.orphans.push_back({std::move(names), ++sets.orphanSerial});
}

// Out of the list: only the thread that takes it deletes it.
bool claimOrphan(const ObjectNames* names) {
    ContextSets& sets = contextSets();
    std::lock_guard<std::mutex> guard(sets.mutex);
    for (auto it = sets.orphans.begin(); it != sets.orphans.end(); ++it) {
        if (it->names.get() != names) continue;
        sets.orphans.erase(it);
        return true;
    }
    return false;
}

// The orphans that the current context, whose set this is, has not tried yet (all of them with
// `again`): those of its share group have their objects deleted.
void deleteOrphansOfCurrentGroup(CKXContextResources& current, bool again) {
    ContextSets& sets = contextSets();
    std::vector<Names> candidates;
    {
        std::lock_guard<std::mutex> guard(sets.mutex);
        const uint64_t tried = again ? 0 : current.orphansTried;
        if (sets.orphanSerial <= tried) return;
        for (const ContextSets::Orphan& orphaned : sets.orphans)
            if (orphaned.serial > tried) candidates.push_back(orphaned.names);
        current.orphansTried = sets.orphanSerial;
    }
    for (const Names& names : candidates)
        if (sharesWithCurrentContext(names->marks) && claimOrphan(names.get()))
            names->deleteShared();
}

// A set whose context is gone, out of the list: its shared objects are deleted where the
// current context shares them; the rest went with the context. One still in use by a call on
// another thread (its context destroyed while current there) only loses its bookkeeping.
void retire(Resources resources) {
    if (!resources || resources.use_count() != 1) return;
    if (sharesWithCurrentContext(resources->marks)) {
        resources->deleteObjects(false);
        return;
    }
    orphan(namesOf(*resources));
}

// EGL contexts found destroyed, taken out of the list; asked outside the lock.
std::vector<Resources> takeGoneContexts() {
    ContextSets& sets = contextSets();
    std::vector<std::pair<GlContextIdentity, const CKXContextResources*>> candidates;
    std::vector<GlContextIdentity> droppedCandidates;
    {
        std::lock_guard<std::mutex> guard(sets.mutex);
        for (const ContextSets::Entry& entry : sets.entries)
            if (entry.context.binding == GlBinding::Egl)
                candidates.emplace_back(entry.context, entry.resources.get());
        for (const ContextSets::Dropped& dropped : sets.dropped)
            if (dropped.context.binding == GlBinding::Egl)
                droppedCandidates.push_back(dropped.context);
    }
    std::vector<Resources> gone;
    for (const auto& candidate : candidates)
        if (glContextGone(candidate.first))
            if (Resources taken = take(candidate.second)) gone.push_back(std::move(taken));
    for (const GlContextIdentity& context : droppedCandidates)
        if (glContextGone(context))
            if (Names names = takeDropped(context)) orphan(std::move(names));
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

// A set dropped beyond the bound keeps its objects' names; the oldest dropped record beyond its
// own bound is forgotten, its objects left to its context.
void keepDropped(const GlContextIdentity& context, Names names) {
    ContextSets& sets = contextSets();
    bool forgot = false;
    {
        std::lock_guard<std::mutex> guard(sets.mutex);
        if (sets.dropped.size() >= sets.maxDropped) {
            sets.dropped.erase(sets.dropped.begin());
            ++sets.forgotten;
            forgot = sets.forgotten == 1;
        }
        sets.dropped.push_back({context, std::move(names)});
        countEglEntriesLocked(sets);
    }
    if (forgot)
        OS_OutputLine(LogLevel::Warning, LogAudience::WarningsOnly,
                      "Warn | more than %zu OpenGL contexts drawn in turn: a context drawn again "
                      "after that many others keeps the objects of its last set, unused.\n",
                      kMaxContextResources + kMaxDroppedRecords);
}

struct Displaced {
    std::vector<Resources> gone;  // their context is gone: another took its address
    std::vector<Names> goneDropped;
    Resources dropped;  // the least recently drawn beyond the bound; its context may live
    GlContextIdentity droppedContext;
};

// Hands each record of a context at `address` to `take` and removes it from the list.
template <class Records, class Take>
void takeRecordsAt(Records& records, const void* address, Take take) {
    for (auto it = records.begin(); it != records.end();) {
        if (it->context.address != address) {
            ++it;
            continue;
        }
        take(*it);
        it = records.erase(it);
    }
}

// Adds the set; returns what it displaced, to be freed outside the lock.
Displaced add(const GlContextIdentity& context, const Resources& made) {
    ContextSets& sets = contextSets();
    Displaced displaced;
    std::lock_guard<std::mutex> guard(sets.mutex);
    takeRecordsAt(sets.entries, context.address,
                  [&](auto& entry) { displaced.gone.push_back(std::move(entry.resources)); });
    takeRecordsAt(sets.dropped, context.address,
                  [&](auto& entry) { displaced.goneDropped.push_back(std::move(entry.names)); });
    if (sets.entries.size() >= sets.maxSets) {
        auto oldest = std::min_element(
            sets.entries.begin(), sets.entries.end(),
            [](const ContextSets::Entry& a, const ContextSets::Entry& b) {
                return a.lastUse < b.lastUse;
            });
        displaced.dropped = std::move(oldest->resources);
        displaced.droppedContext = oldest->context;
        sets.entries.erase(oldest);
    }
    sets.entries.push_back({context, made, ++sets.clock});
    countEglEntriesLocked(sets);
    return displaced;
}

// The current context's own dropped record: its objects are deleted before it is set up anew.
// One of a destroyed context at the same address is that context's group's to delete. Without a
// vertex array of ours the two cannot be told apart, and nothing is deleted.
void reclaimDropped(const GlContextIdentity& context) {
    Names names = takeDropped(context);
    if (!names || names->marks.vertexArray == 0) return;
    if (madeInCurrentContext(names->marks))
        names->deleteAll();
    else
        orphan(std::move(names));
}

void settle(Displaced displaced) {
    for (Resources& gone : displaced.gone) retire(std::move(gone));
    for (Names& names : displaced.goneDropped) orphan(std::move(names));
    // Still in use by a call on another thread: its bookkeeping only goes.
    if (displaced.dropped && displaced.dropped.use_count() == 1)
        keepDropped(displaced.droppedContext, namesOf(*displaced.dropped));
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
    if (known && madeInCurrentContext(known->marks)) {
        deleteOrphansOfCurrentGroup(*known, false);
        return known;
    }
    // A new context: the set found, if any, is a destroyed one's, and is displaced here.
    known.reset();
    reclaimDropped(context);
    Resources made = makeResources();
    settle(add(context, made));
    deleteOrphansOfCurrentGroup(*made, false);
    return made;
}

std::shared_ptr<CKXContextResources> contextResourcesOf(const GlContextIdentity& context) {
    return find(context);
}

void releaseCurrentContextResources() {
    const GlContextIdentity context = currentGlContext();
    if (!context.current()) return;
    Resources known = find(context);
    if (!known || !madeInCurrentContext(known->marks)) {
        reclaimDropped(context);
        return;
    }
    deleteOrphansOfCurrentGroup(*known, true);
    known->deleteObjects(true);
    take(known.get());
}

size_t contextResourceCount() {
    ContextSets& sets = contextSets();
    std::lock_guard<std::mutex> guard(sets.mutex);
    return sets.entries.size();
}

ContextRecordCounts contextRecordCounts() {
    ContextSets& sets = contextSets();
    std::lock_guard<std::mutex> guard(sets.mutex);
    return {sets.entries.size(), sets.dropped.size(), sets.orphans.size(), sets.forgotten};
}

void boundContextRecordsForTests(size_t sets, size_t dropped) {
    ContextSets& all = contextSets();
    std::lock_guard<std::mutex> guard(all.mutex);
    all.maxSets = sets != 0 ? sets : kMaxContextResources;
    all.maxDropped = dropped != 0 ? dropped : kMaxDroppedRecords;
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
    std::vector<ContextSets::Dropped> dropped;
    std::vector<ContextSets::Orphan> orphans;
    {
        std::lock_guard<std::mutex> guard(sets.mutex);
        forgotten.swap(sets.entries);
        dropped.swap(sets.dropped);
        orphans.swap(sets.orphans);
        sets.eglEntries = 0;
        sets.forgotten = 0;
    }
}
