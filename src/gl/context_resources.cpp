#include "gl/context_resources.h"

#include "log/os_log.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Guards the list only; a context's resources are used by the one thread it is current on.
struct ContextSets {
    struct Entry {
        GlContextIdentity context;
        std::shared_ptr<CKXContextResources> resources;
        uint64_t lastUse;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
    uint64_t clock = 0;
};

ContextSets& contextSets() {
    static ContextSets sets;
    return sets;
}

std::shared_ptr<CKXContextResources> findLocked(ContextSets& sets,
                                                const GlContextIdentity& context) {
    for (ContextSets::Entry& entry : sets.entries) {
        if (entry.context == context) {
            entry.lastUse = ++sets.clock;
            return entry.resources;
        }
    }
    return nullptr;
}

// Asked outside the registry's lock, as every GL call is.
bool knowsItsSentinel(const CKXContextResources& resources) {
    return resources.sentinel == nullptr || glIsSync(static_cast<GLsync>(resources.sentinel));
}

}  // namespace

std::shared_ptr<CKXContextResources> currentContextResources() {
    const GlContextIdentity context = currentGlContext();
    if (!context.current()) return nullptr;
    ContextSets& sets = contextSets();
    std::shared_ptr<CKXContextResources> known;
    {
        std::lock_guard<std::mutex> guard(sets.mutex);
        known = findLocked(sets, context);
    }
    if (known && knowsItsSentinel(*known)) return known;
    // Probed outside the lock: it asks GL. Only this thread can meet this context.
    const GlContextTraits traits = probeCurrentContext();
    auto made = std::make_shared<CKXContextResources>(traits);
    if (traits.hasSync()) made->sentinel = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The fixed-function backend is what a compatibility context has always had: named only
    // when the host asks for warnings.
    const LogAudience audience = traits.backend == GlBackendKind::FixedFunction
                                     ? LogAudience::WarningsOnly
                                     : LogAudience::Established;
    OS_OutputLine(LogLevel::Info, audience, "Info | OpenGL%s %d.%d context: %s backend.\n",
                  traits.es ? " ES" : "", traits.major, traits.minor,
                  backendName(traits.backend));
    std::lock_guard<std::mutex> guard(sets.mutex);
    // Resources kept for another context at the same address are that destroyed context's.
    sets.entries.erase(std::remove_if(sets.entries.begin(), sets.entries.end(),
                                      [&](const ContextSets::Entry& entry) {
                                          return entry.context.address == context.address;
                                      }),
                       sets.entries.end());
    if (sets.entries.size() >= kMaxContextResources) {
        auto oldest = std::min_element(
            sets.entries.begin(), sets.entries.end(),
            [](const ContextSets::Entry& a, const ContextSets::Entry& b) {
                return a.lastUse < b.lastUse;
            });
        sets.entries.erase(oldest);
    }
    sets.entries.push_back({context, made, ++sets.clock});
    return made;
}

std::shared_ptr<CKXContextResources> contextResourcesOf(const GlContextIdentity& context) {
    ContextSets& sets = contextSets();
    std::lock_guard<std::mutex> guard(sets.mutex);
    for (const ContextSets::Entry& entry : sets.entries)
        if (entry.context == context) return entry.resources;
    return nullptr;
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
    std::lock_guard<std::mutex> guard(sets.mutex);
    sets.entries.clear();
}
