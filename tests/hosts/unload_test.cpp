// A host that loads the library, draws, and unloads it again, many times, in one context: each
// load's textures and programs are deleted by KX_Cleanup or by the unloading itself.
#include "host_contexts.h"

#include "kestrix.h"
#include "kx_scene.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

// Holds one load of the library: its handle and the entry points looked up in it. The decltype
// operands are never evaluated, so they borrow the signatures from the header without calling or
// linking the functions. There is no destructor, so whoever calls load() must also call dlclose on
// the handle.
struct Library {
    void* handle = nullptr;
    decltype(&KX_Open) open = nullptr;
    decltype(&KX_Close) close = nullptr;
    decltype(&KX_SetEnable) enable = nullptr;
    decltype(&KX_InputCommonData) input = nullptr;
    decltype(&KX_Draw_PTS) draw = nullptr;
    decltype(&KX_Cleanup) cleanup = nullptr;

    template <typename Fn>
    void resolve(Fn& fn, const char* name) {
        // dlsym gives null for a name it cannot find; load() tests for that once every lookup is
        // done.
        fn = reinterpret_cast<Fn>(dlsym(handle, name));
    }
    bool load() {
        // RTLD_NOW binds the library's undefined symbols here, so a missing one fails the load
        // rather than a later call. RTLD_LOCAL keeps its symbols from resolving references in
        // libraries loaded afterwards.
        handle = dlopen(KESTRIX_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return false;
        resolve(open, "KX_Open");
        resolve(close, "KX_Close");
        resolve(enable, "KX_SetEnable");
        resolve(input, "KX_InputCommonData");
        resolve(draw, "KX_Draw_PTS");
        resolve(cleanup, "KX_Cleanup");
        // A single missing entry point fails the load, which lets drawScene call through the
        // pointers unchecked.
        return open && close && enable && input && draw && cleanup;
    }
};

// The demo's street scene, names and all, fed and drawn through this load of the library.
int drawScene(const Library& library, const GlxHost& host) {
    constexpr int kPort = 7;
    constexpr uint32_t kFrame = 4;
    library.open(kPort);
    library.enable(kPort, KX_DATATYPE_INTL, 1);
    const kxscene::Scene scene(109);
    for (uint32_t frame = 0; frame <= kFrame; ++frame) {
        const kxscene::FrameMetadata metadata = scene.analyse(frame);
        library.input(kPort, KX_DATATYPE_INTL, metadata.objectBuffer(),
                      metadata.objectBufferLength(), static_cast<int>(frame));
    }
    // The draw asks for the last frame fed, by the same scene's timestamp and frame number.
    const int drawn = library.draw(kPort, host.display(), host.window(), scene.displayPts(kFrame),
                                   kFrame);
    library.close(kPort);
    return drawn;
}

// Counts the names from 1 to 4096 that are live objects in the current context. Zero is skipped
// because it never names an object of ours. The host's own objects are counted too, so a result
// means something only against an earlier count.
int liveNames(GLboolean (*isName)(GLuint)) {
    int live = 0;
    for (GLuint name = 1; name <= 4096; ++name) live += isName(name) ? 1 : 0;
    return live;
}
GLboolean isTexture(GLuint name) { return glIsTexture(name); }
GLboolean isProgram(GLuint name) { return glIsProgram(name); }

struct UnloadCase {
    const char* name;
    HostProfile profile;
    bool cleanup;  // KX_Cleanup before unloading
};

class Unload : public testing::TestWithParam<UnloadCase> {};

TEST_P(Unload, LoadDrawUnloadLeavesNoObjectsOfOursBehind) {
    GlxHost host(160, 120, GetParam().profile);
    ASSERT_TRUE(host.ok()) << host.error();
    if (GetParam().profile == HostProfile::Compatibility) host.setFixedFunctionProjection();
    // Taken after the host is set up, so whatever the host created is part of the baseline.
    const int texturesBefore = liveNames(isTexture), programsBefore = liveNames(isProgram);
    for (int load = 0; load < 40; ++load) {
        SCOPED_TRACE(testing::Message() << "load " << load);
        Library library;
        ASSERT_TRUE(library.load()) << dlerror();
        ASSERT_EQ(drawScene(library, host), 0);
        // Without this, a scene that created no textures would pass the comparisons below while
        // proving nothing.
        if (load == 0) {
            ASSERT_GT(liveNames(isTexture), texturesBefore) << "the scene drew no text";
        }
        if (GetParam().cleanup) library.cleanup();
        // The context is still current here. In the cases without cleanup, the unloading alone has
        // to bring both counts back to the baseline.
        ASSERT_EQ(dlclose(library.handle), 0);
        ASSERT_EQ(liveNames(isTexture), texturesBefore);
        ASSERT_EQ(liveNames(isProgram), programsBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, Unload,
                         testing::Values(UnloadCase{"compatibility", HostProfile::Compatibility, false},
                                         UnloadCase{"core", HostProfile::Core33, false},
                                         UnloadCase{"compatibility_cleanup",
                                                    HostProfile::Compatibility, true},
                                         UnloadCase{"core_cleanup", HostProfile::Core33, true}),
                         [](const testing::TestParamInfo<UnloadCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
