#pragma once

#include <cstdint>

// How a frame is drawn into a context, chosen at its first draw from what the context is.
enum class GlBackendKind : uint8_t {
    FixedFunction,  // compatibility profiles and OpenGL before 3.1
    Glsl150,        // desktop core profiles 3.2 and later
    GlslEs300,      // OpenGL ES 3
    None,           // anything else (OpenGL ES 2, a 3.1 context without fixed function): no drawing
};

// What the backends need to know of a context besides its kind: which calls and queries it has.
struct GlContextTraits {
    GlBackendKind backend = GlBackendKind::None;
    bool es = false;
    int major = 0;
    int minor = 0;

    bool atLeast(int wantMajor, int wantMinor) const {
        return major > wantMajor || (major == wantMajor && minor >= wantMinor);
    }
    bool hasPrograms() const { return atLeast(2, 0); }
    bool hasVertexArrays() const { return atLeast(3, 0); }
    bool hasFramebuffers() const { return atLeast(es ? 2 : 3, 0); }
    bool hasUnpackBuffers() const { return es ? atLeast(3, 0) : atLeast(2, 1); }
    bool hasSamplers() const { return es ? atLeast(3, 0) : atLeast(3, 3); }
    bool hasPolygonMode() const { return !es; }
    bool hasSync() const { return es ? atLeast(3, 0) : atLeast(3, 2); }
};

// GL_CONTEXT_PROFILE_MASK bits and GL_CONTEXT_FLAGS' forward-compatible bit.
constexpr int kCoreProfileBit = 0x1;
constexpr int kCompatibilityProfileBit = 0x2;
constexpr int kForwardCompatibleFlag = 0x1;

// The rule on its own, for tables: the GL_VERSION string, the profile mask (read from 3.2 on), the
// context flags (from 3.0 on) and whether GL_ARB_compatibility is offered (asked of 3.1 only).
GlContextTraits classifyContext(const char* version, int profileMask, int contextFlags,
                                bool compatibilityExtension);
// The context current on this thread, asked only what its version defines.
GlContextTraits probeCurrentContext();
// For log lines.
const char* backendName(GlBackendKind kind);
