#pragma once

/* kestrixoverlay: a GstGLFilter that draws a buffer's GstVideoRegionOfInterestMetas as kestrix
 * overlays onto its GL texture: ... ! glupload ! kestrixoverlay ! glimagesink. */

#include <gst/gl/gl.h>
#include <gst/gl/gstglfilter.h>

#include "kestrix_feed.h"
#include "region_ids.h"
#include "shape_file.h"
#include "upload_metas.h"

G_BEGIN_DECLS

#define GST_TYPE_KESTRIX_OVERLAY (gst_kestrix_overlay_get_type())
G_DECLARE_FINAL_TYPE(GstKestrixOverlay, gst_kestrix_overlay, GST, KESTRIX_OVERLAY, GstGLFilter)

struct _GstKestrixOverlay {
    GstGLFilter parent;
    int port;               /* the element's own port, open from init to finalize; opened anew
                               after goods (send_regions) */
    kxf_batch* batch;
    guint labelStyle;       /* KX_LABEL_* flags */
    guint textScale;        /* KX_LABEL_STYLE textScale, percent */
    guint minText;          /* KX_LABEL_STYLE minTextPixels */
    gint lineType;          /* KX_SetShapeLineType of objects */
    gboolean interpolate;   /* KX_TRACK_INTERPOLATE */
    gboolean warnedSend;    /* a failed send is said once */
    kx_region_ids ids;      /* ids for regions that come without their own */
    kx_upload_metas uploaded; /* region metas of the buffers before glupload */
    GArray* regions;        /* kx_region of the buffer in hand, reused */
    GArray* details;        /* what else each of those metas carries, reused */
    gboolean hadGoods;      /* the last buffer sent goods (see send_regions) */
    guint64 frameNo;        /* buffers seen since the element was made: the frame numbers */
    uint32_t drawPts;       /* stamps of the frame being drawn, for the GL thread */
    uint32_t drawFrame;
    GstGLShader* flip;      /* draws a texture upside down */
    GstGLMemory* scratch;   /* the frame the right way up for the library, made at first use */
    kx_shape_file shapes;   /* the `shapes` file, under the object lock: set from any thread */
};

G_END_DECLS
