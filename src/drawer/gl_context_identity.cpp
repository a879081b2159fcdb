/*
 * Pairs a context's address with its GLX id; the lookup of glXGetContextIDEXT is done once, and
 * the id stays 0 for a null context or a missing function.
 */
#include "drawer/gl_context_identity.h"

#include <epoxy/glx.h>

GlContextIdentity identifyContext(GLXContext context) {
    static const auto contextID = reinterpret_cast<PFNGLXGETCONTEXTIDEXTPROC>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXGetContextIDEXT")));
    GlContextIdentity identity;
    identity.address = context;
    if (context != nullptr && contextID != nullptr) identity.id = contextID(context);
    return identity;
}

GlContextIdentity currentGlContext() { return identifyContext(glXGetCurrentContext()); }
