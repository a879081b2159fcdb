/*
 * Draws one frame of a port through KX_Draw_PTS over a grey clear in a GLX host of its own and
 * returns the pixels read back, or an error text.
 */
#include "gl_picture.h"

#include "host_contexts.h"

#include "kestrix.h"

GlPicture drawWithOpenGl(int port, GlProfile profile, int width, int height, float grey,
                         uint32_t pts, uint32_t frame) {
    GlxHost host(width, height,
                 profile == GlProfile::Core33 ? HostProfile::Core33 : HostProfile::Compatibility);
    if (!host.ok()) return {host.error(), {}};
    host.makeCurrent();
    glClearColor(grey, grey, grey, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (KX_Draw_PTS(port, host.display(), host.window(), pts, frame) != 0)
        return {"KX_Draw_PTS failed", {}};
    // Read while the host's context is still current, before the cleanup and release below.
    GlPicture picture{"", readPicture(width, height, true).rgb};
    // The port's textures of this context go with it.
    KX_Cleanup();
    host.release();
    return picture;
}
