/*
 * Carries region metas past glupload with a pad probe and a queue of copies. kx_upload_metas_watch
 * walks upstream and puts keep_copy on glupload's sink pad; from then on each buffer passing there
 * leaves a copy at the queue's tail. kx_upload_metas_take finds the copy with a buffer's stamps
 * and removes it with the older ones. The two ends may run in different threads, so the lock
 * guards the queue; it does not cover the watched pad and its probe.
 */
#include "upload_metas.h"

#include <gst/video/gstvideometa.h>
#include <gst/video/video-info.h>

/* Far more than any queue between glupload and the element holds in a pipeline that plays: the
 * copies stay bounded when the element gets no buffers at all (a tee's other branch). */
#define KX_MAX_COPIES 64u
/* How far upstream a glupload is looked for: glupload ! glcolorconvert ! queue ! element. */
#define KX_MAX_HOPS 4

typedef struct meta_copy {
    GstBuffer* metas; /* the stamps and region metas of one buffer, no memory */
    guint width, height;
} meta_copy;

static void free_copy(gpointer data) {
    meta_copy* copy = data;
    gst_buffer_unref(copy->metas);
    g_free(copy);
}

void kx_upload_metas_init(kx_upload_metas* metas) {
    g_mutex_init(&metas->lock);
    g_queue_init(&metas->copies);
    metas->watched = NULL;
    metas->probe = 0;
}

void kx_upload_metas_clear(kx_upload_metas* metas) {
    kx_upload_metas_stop(metas);
    g_mutex_clear(&metas->lock);
}

static void drop_copies(kx_upload_metas* metas) {
    g_mutex_lock(&metas->lock);
    g_queue_clear_full(&metas->copies, free_copy);
    g_mutex_unlock(&metas->lock);
}

/* Calls the meta's own transform function directly, so its tags are not consulted as they are in
   an element's choice of metas to copy. Offset 0 with the largest size stands for the whole
   buffer. TRUE keeps the iteration going; FALSE would end it at this meta. */
static gboolean copy_region_meta(GstBuffer* buffer, GstMeta** meta, gpointer data) {
    GstBuffer* copy = data;
    if ((*meta)->info->api != GST_VIDEO_REGION_OF_INTEREST_META_API_TYPE) return TRUE;
    GstMetaTransformCopy whole = {FALSE, 0, (gsize)-1};
    (*meta)->info->transform_func(copy, *meta, buffer, _gst_meta_transform_copy, &whole);
    return TRUE;
}

/* The new buffer holds no memory, so a queued copy does not keep the frame's data alive. Width and
   height stay 0 when the pad has no caps or they describe no video. */
static meta_copy* copy_of(GstPad* pad, GstBuffer* buffer) {
    meta_copy* copy = g_new0(meta_copy, 1);
    copy->metas = gst_buffer_new();
    GST_BUFFER_PTS(copy->metas) = GST_BUFFER_PTS(buffer);
    GST_BUFFER_DTS(copy->metas) = GST_BUFFER_DTS(buffer);
    gst_buffer_foreach_meta(buffer, copy_region_meta, copy->metas);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstVideoInfo info;
    if (caps != NULL && gst_video_info_from_caps(&info, caps)) {
        copy->width = GST_VIDEO_INFO_WIDTH(&info);
        copy->height = GST_VIDEO_INFO_HEIGHT(&info);
    }
    if (caps != NULL) gst_caps_unref(caps);
    return copy;
}

/* Takes ownership of the copy. With 64 queued, a 65th pushes out the oldest. */
static void keep(kx_upload_metas* metas, meta_copy* copy) {
    g_mutex_lock(&metas->lock);
    g_queue_push_tail(&metas->copies, copy);
    while (g_queue_get_length(&metas->copies) > KX_MAX_COPIES)
        free_copy(g_queue_pop_head(&metas->copies));
    g_mutex_unlock(&metas->lock);
}

static GstPadProbeReturn keep_copy(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    kx_upload_metas* metas = data;
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_FLUSH) {
        /* Only the end of a flush empties the queue: buffers from before it will not reach the
           element, and stamps after a seek may repeat theirs. */
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP)
            drop_copies(metas);
        return GST_PAD_PROBE_OK;
    }
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
        for (guint i = 0; i < gst_buffer_list_length(list); ++i)
            keep(metas, copy_of(pad, gst_buffer_list_get(list, i)));
    } else {
        keep(metas, copy_of(pad, GST_PAD_PROBE_INFO_BUFFER(info)));
    }
    return GST_PAD_PROBE_OK;
}

/* Compares the factory's name, since an element's own name can be set freely by the application. */
static gboolean is_glupload(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory != NULL &&
           g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "glupload") == 0;
}

/* The sink pad of the element feeding `pad`, when it has exactly one; a new reference. */
static GstPad* upstream_sink(GstPad* pad, GstElement** element) {
    GstPad* peer = gst_pad_get_peer(pad);
    *element = peer != NULL ? gst_pad_get_parent_element(peer) : NULL;
    if (peer != NULL) gst_object_unref(peer);
    if (*element == NULL) return NULL;
    GstPad* sink = NULL;
    /* With no sink pad or several there is no single way upstream, so the walk ends. The element
       is still handed back and the caller has to release it. */
    if ((*element)->numsinkpads == 1) {
        GST_OBJECT_LOCK(*element);
        sink = gst_object_ref((*element)->sinkpads->data);
        GST_OBJECT_UNLOCK(*element);
    }
    return sink;
}

void kx_upload_metas_watch(kx_upload_metas* metas, GstPad* sinkPad) {
    kx_upload_metas_stop(metas);
    GstPad* pad = gst_object_ref(sinkPad);
    /* Holds one reference to the current pad at a time. For glupload ! glcolorconvert ! queue !
       element, hop 0 sees the queue, hop 1 glcolorconvert and hop 2 glupload; a glupload five
       elements away is not found. */
    for (int hop = 0; hop < KX_MAX_HOPS && pad != NULL; ++hop) {
        GstElement* element = NULL;
        GstPad* next = upstream_sink(pad, &element);
        gst_object_unref(pad);
        pad = next;
        const gboolean found = element != NULL && is_glupload(element);
        if (element != NULL) gst_object_unref(element);
        /* The reference to the pad passes to `watched`, and kx_upload_metas_stop releases it. */
        if (found && pad != NULL) {
            metas->watched = pad;
            metas->probe =
                gst_pad_add_probe(pad,
                                  GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                      GST_PAD_PROBE_TYPE_EVENT_FLUSH,
                                  keep_copy, metas, NULL);
            return;
        }
    }
    if (pad != NULL) gst_object_unref(pad);
}

void kx_upload_metas_stop(kx_upload_metas* metas) {
    /* The probe goes before the copies, so that later buffers add nothing to the emptied queue.
       With nothing watched, only the copies are dropped. */
    if (metas->watched != NULL) {
        gst_pad_remove_probe(metas->watched, metas->probe);
        gst_object_unref(metas->watched);
    }
    metas->watched = NULL;
    metas->probe = 0;
    drop_copies(metas);
}

/* Two unset stamps compare equal, so buffers without any stamps are matched by their order alone. */
static gboolean same_stamps(GstBuffer* a, GstBuffer* b) {
    return GST_BUFFER_PTS(a) == GST_BUFFER_PTS(b) && GST_BUFFER_DTS(a) == GST_BUFFER_DTS(b);
}

GstBuffer* kx_upload_metas_take(kx_upload_metas* metas, GstBuffer* buffer, guint* width,
                                guint* height) {
    GstBuffer* found = NULL;
    g_mutex_lock(&metas->lock);
    GList* match = metas->copies.head;
    while (match != NULL && !same_stamps(((meta_copy*)match->data)->metas, buffer))
        match = match->next;
    /* Copies before the match are of buffers dropped on the way; a buffer with no copy (made on
     * the way) leaves the copies of those still coming. */
    const meta_copy* target = match != NULL ? match->data : NULL;
    /* Pops from the head up to the match: with copies at 0, 40 and 80 ms, a buffer at 80 drops the
       first two and takes the third. The extra reference keeps the metas when free_copy drops the
       queue's own. Without a match, width and height are not written. */
    while (target != NULL) {
        meta_copy* copy = g_queue_pop_head(&metas->copies);
        if (copy == target) {
            found = gst_buffer_ref(copy->metas);
            *width = copy->width;
            *height = copy->height;
            target = NULL;
        }
        free_copy(copy);
    }
    g_mutex_unlock(&metas->lock);
    return found;
}
