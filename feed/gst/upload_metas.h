#pragma once

/* Region metas carried across glupload. GStreamer's glupload (1.22) copies no meta that has tags,
 * and GstVideoRegionOfInterestMeta has some: a detector's metas in `facedetect ! glupload !
 * kestrixoverlay` never reach the element on its buffers. The element therefore watches the sink
 * pad of the glupload upstream of it (directly, or a few single-input elements away) and keeps a
 * copy of each buffer's region metas there, in order, with the buffer's stamps and frame size;
 * a buffer reaching the element is matched to its copy by its stamps. */

#include <gst/gst.h>

G_BEGIN_DECLS

typedef struct kx_upload_metas {
    GMutex lock;
    GQueue copies;   /* the stamps, frame size and region metas of each buffer, oldest first */
    GstPad* watched; /* glupload's sink pad while watched */
    gulong probe;
} kx_upload_metas;

void kx_upload_metas_init(kx_upload_metas* metas);
void kx_upload_metas_clear(kx_upload_metas* metas);
/* Looks upstream of the element's sink pad for a glupload and watches it; nothing when there is
 * none. Stops a watch started before. */
void kx_upload_metas_watch(kx_upload_metas* metas, GstPad* sinkPad);
void kx_upload_metas_stop(kx_upload_metas* metas);
/* The copy made of this buffer before glupload (the caller's reference), or NULL; copies of
 * buffers that never came this far (dropped on the way) go. `width` and `height` receive the
 * frame size the copy's boxes are in. */
GstBuffer* kx_upload_metas_take(kx_upload_metas* metas, GstBuffer* buffer, guint* width,
                                guint* height);

G_END_DECLS
