/*
 * Chooses the drawing backend that suits the current GL context from its version string, profile
 * bits, flags and extensions. The probe asks OpenGL and hands plain values to the classifier,
 * which makes no GL calls itself. The probe classifies twice: first from the version alone, to
 * learn which further queries the context accepts, then with their answers.
 */
#include "gl/gl_context_kind.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kEsPrefix = "OpenGL ES";

// "4.5 (Compatibility Profile) Mesa 22.3.6", "OpenGL ES 3.2 Mesa 22.3.6", "OpenGL ES-CM 1.1".
bool parseVersion(const char* version, bool* es, int* major, int* minor) {
    *es = std::strncmp(version, kEsPrefix, std::strlen(kEsPrefix)) == 0;
    const char* numbers = version;
    if (*es) {
        numbers += std::strlen(kEsPrefix);
        if (*numbers != ' ') return false;  // ES 1 profiles ("ES-CM"): no shaders, no arrays of ours
    }
    // Scanning stops after the minor number, so "4.5 (Compatibility Profile) Mesa 22.3.6" gives 4
    // and 5; %d skips the space left after the ES prefix.
    return std::sscanf(numbers, "%d.%d", major, minor) == 2;
}

}  // namespace

GlContextTraits classifyContext(const char* version, int profileMask, int contextFlags,
                                bool compatibilityExtension) {
    GlContextTraits traits;
    if (version == nullptr ||
        !parseVersion(version, &traits.es, &traits.major, &traits.minor))
        return traits;
    if (traits.es) {
        traits.backend = traits.atLeast(3, 0) ? GlBackendKind::GlslEs300 : GlBackendKind::None;
        return traits;
    }
    // Versions are tested from the highest down, since 4.5 also passes the later checks.
    if (traits.atLeast(3, 2)) {
        // A driver that sets neither bit (some do for 3.2) is asked like a 3.1 one.
        bool compatibility = (profileMask & kCompatibilityProfileBit) != 0;
        if ((profileMask & (kCoreProfileBit | kCompatibilityProfileBit)) == 0)
            compatibility = compatibilityExtension;
        traits.backend = compatibility ? GlBackendKind::FixedFunction : GlBackendKind::Glsl150;
        return traits;
    }
    if (traits.atLeast(3, 1)) {
        // GLSL 1.50 needs 3.2; a 3.1 context without fixed function gets nothing drawn.
        traits.backend = compatibilityExtension ? GlBackendKind::FixedFunction : GlBackendKind::None;
        return traits;
    }
    // A forward-compatible 3.0 context has dropped fixed function and is too old for GLSL 1.50.
    if (traits.atLeast(3, 0) && (contextFlags & kForwardCompatibleFlag) != 0) {
        traits.backend = GlBackendKind::None;
        return traits;
    }
    traits.backend = GlBackendKind::FixedFunction;
    return traits;
}

GlContextTraits probeCurrentContext() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr) return {};
    // Only the version and the ES flag of this first result are used; its backend is ignored.
    const GlContextTraits bare = classifyContext(version, 0, 0, false);
    int profileMask = 0, flags = 0;
    bool compatibility = false;
    if (!bare.es) {
        // Each query waits for the version that introduced it: an older context would record a GL
        // error, left for the host to find.
        if (bare.atLeast(3, 0)) glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
        if (bare.atLeast(3, 2)) glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profileMask);
        if (bare.atLeast(3, 1) && (profileMask & (kCoreProfileBit | kCompatibilityProfileBit)) == 0)
            compatibility = epoxy_has_gl_extension("GL_ARB_compatibility");
    }
    return classifyContext(version, profileMask, flags, compatibility);
}

const char* backendName(GlBackendKind kind) {
    switch (kind) {
        case GlBackendKind::FixedFunction: return "fixed-function";
        case GlBackendKind::Glsl150: return "GLSL 1.50";
        case GlBackendKind::GlslEs300: return "GLSL ES 3.00";
        case GlBackendKind::None: break;
    }
    return "none";
}
