/* kestrixoverlay: region-of-interest metas to kestrix batches, drawn through KX_Draw_PTS. */

#include "kestrix_overlay.h"

#include <gst/gl/gstglfuncs.h>
#include <gst/video/gstvideometa.h>

#include <string.h>

/* GStreamer's GL textures hold the picture's first row at texture y 0, the bottom of a
 * framebuffer, while the library draws with the window's top row at the top: the frame is drawn
 * upside down into a scratch texture, the overlay drawn onto it, and the result drawn upside down
 * again into the output. */

/* Every buffer is a complete report of its own: the element numbers buffers itself, sends each
 * one's batch with that frame number and its PTS, and draws with the same two, so that what is
 * drawn on a buffer is exactly its own metas, whatever its timestamps: equal PTS of neighbouring
 * buffers (decodebin gives some), none at all, or PTS going back after a seek. A buffer without
 * metas is a report with no objects and draws none.
 * Motion cells would be drawn only from a meta that carries them, and no GStreamer meta does
 * (1.22): the element sends objects only. */

enum {
    PROP_0,
    PROP_LABEL_STYLE,
    PROP_TEXT_SCALE,
    PROP_MIN_TEXT,
    PROP_LINE_TYPE,
    PROP_PLAIN,
    PROP_INTERPOLATE,
    PROP_STATS,
    PROP_SHAPES
};

#define ALL_LABEL_FLAGS                                                                        \
    (KX_LABEL_PLATE | KX_LABEL_OUTLINE | KX_LABEL_KEEP_INSIDE | KX_LABEL_APART |               \
     KX_LABEL_ROWS_FOLLOW_TEXT | KX_LABEL_NAME_BANDS | KX_LABEL_CONTRAST)
/* Readable over any video: every label flag, and no text smaller than 12 pixels. */
#define DEFAULT_LABEL_STYLE ALL_LABEL_FLAGS
#define DEFAULT_TEXT_SCALE 100
#define DEFAULT_MIN_TEXT 12
#define DEFAULT_LINE_TYPE 1
/* The library's own look, what `plain` sets. */
#define PLAIN_LABEL_STYLE 0
#define PLAIN_MIN_TEXT 0

#define KESTRIX_CAPS GST_VIDEO_CAPS_MAKE_WITH_FEATURES(GST_CAPS_FEATURE_MEMORY_GL_MEMORY, "RGBA")

G_DEFINE_TYPE(GstKestrixOverlay, gst_kestrix_overlay, GST_TYPE_GL_FILTER)

/* What a region's meta carries besides its box and id. */
typedef struct region_details {
    const char* label;   /* the detection label or the region type; lives with the meta */
    double confidence;
    gboolean hasConfidence;
} region_details;

/* Ports from the top of the library's range down, one per element. */
static int open_free_port(void) {
    /* A port that KX_Open does not grant is passed over: with 512 and 511 taken, the next element
       gets 510. */
    for (int port = 512; port >= 256; --port) {
        if (KX_Open(port) == 1) return port;
    }
    /* All 257 ports were refused. Init and finalize test for a negative port before they use it. */
    return -1;
}

static void apply_options(GstKestrixOverlay* self) {
    KX_LABEL_STYLE style = {sizeof style, self->labelStyle, 160, {0, 0, 0},
                            (uint16_t)self->textScale, (uint16_t)self->minText};
    KX_Ioctl(self->port, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
    const uint32_t flags =
        KX_TRACK_COMPLETE_REPORTS | (self->interpolate ? KX_TRACK_INTERPOLATE : 0u);
    KX_TRACKING tracking = {sizeof tracking, flags, 0};
    KX_Ioctl(self->port, KX_IOCTL_SET_TRACKING, &tracking, sizeof tracking);
    KX_SetShapeLineType(self->port, KX_DATATYPE_INTL, self->lineType);
}

/* The file's set to the port: after it is given, and whenever the port is opened or cleaned
 * anew. Nothing while no file was ever given, so that the port draws as without shapes. */
static void send_shapes(GstKestrixOverlay* self) {
    GST_OBJECT_LOCK(self);
    if (self->port >= 0 && self->shapes.path != NULL && self->shapes.set != NULL) {
        const int status = kxf_shapes_send(self->shapes.set, self->port);
        if (status != KXF_OK && kxf_shapes_record(self->shapes.set)->shapeCount > 0)
            GST_WARNING_OBJECT(self, "the port took no shapes from %s (%d)", self->shapes.path,
                               status);
    }
    GST_OBJECT_UNLOCK(self);
}

static void set_shapes(GstKestrixOverlay* self, const gchar* path) {
    kx_shape_file read;
    kx_shape_file_init(&read);
    kx_shape_file_load(&read, path);
    if (read.error != NULL) GST_WARNING_OBJECT(self, "%s", read.error);
    GST_OBJECT_LOCK(self);
    kx_shape_file_swap(&self->shapes, &read);
    GST_OBJECT_UNLOCK(self);
    kx_shape_file_clear(&read);
    send_shapes(self);
}

static void enable_port(GstKestrixOverlay* self) {
    if (self->port < 0) return;
    KX_SetEnable(self->port, KX_DATATYPE_INTL, 1);
    apply_options(self);
    send_shapes(self);
}

static void reopen_port(GstKestrixOverlay* self) {
    KX_Close(self->port);
    if (KX_Open(self->port) != 1) self->port = open_free_port();
    enable_port(self);
}

static gboolean is_plain(const GstKestrixOverlay* self) {
    return self->labelStyle == PLAIN_LABEL_STYLE && self->minText == PLAIN_MIN_TEXT &&
           self->textScale == DEFAULT_TEXT_SCALE;
}

static void set_plain(GstKestrixOverlay* self, gboolean plain) {
    self->labelStyle = plain ? PLAIN_LABEL_STYLE : DEFAULT_LABEL_STYLE;
    self->minText = plain ? PLAIN_MIN_TEXT : DEFAULT_MIN_TEXT;
    self->textScale = DEFAULT_TEXT_SCALE;
}

static GstStructure* frame_stats(GstKestrixOverlay* self) {
    KX_FRAME_STATS stats;
    /* Zeroed counters are what gets reported if the ioctl fills nothing in. The size has to be set
       after this, or it would be wiped. */
    memset(&stats, 0, sizeof stats);
    stats.size = sizeof stats;
    KX_Ioctl(self->port, KX_IOCTL_GET_FRAME_STATS, &stats, sizeof stats);
    return gst_structure_new("kestrix-stats", "objects-held", G_TYPE_UINT, stats.objectsHeld,
                             "objects-drawn", G_TYPE_UINT, stats.objectsDrawn, "goods-drawn",
                             G_TYPE_UINT, stats.goodsDrawn, "lines", G_TYPE_UINT, stats.lines,
                             "glyphs", G_TYPE_UINT, stats.glyphs, "draw-nanoseconds", G_TYPE_UINT64,
                             stats.drawNanoseconds, NULL);
}

/* The class a region's type or detection label names. */
static uint8_t class_of_label(const char* label) {
    static const struct {
        const char* label;
        uint8_t classID;
    } table[] = {{"face", INTL_CLASS_FACE},          {"person", INTL_CLASS_BODY},
                 {"human", INTL_CLASS_BODY},         {"body", INTL_CLASS_BODY},
                 {"pedestrian", INTL_CLASS_BODY},    {"car", INTL_CLASS_TRAFFIC},
                 {"vehicle", INTL_CLASS_TRAFFIC},    {"truck", INTL_CLASS_TRAFFIC},
                 {"bus", INTL_CLASS_TRAFFIC},        {"motorcycle", INTL_CLASS_TRAFFIC},
                 {"bicycle", INTL_CLASS_TRAFFIC},    {"license_plate", INTL_CLASS_TRAFFIC}};
    for (size_t i = 0; i < G_N_ELEMENTS(table); ++i) {
        /* The whole label must match, with ASCII case ignored: "Car" is traffic, while "cars"
           falls through to goods. The label must not be NULL. */
        if (g_ascii_strcasecmp(label, table[i].label) == 0) return table[i].classID;
    }
    /* An unlisted label is still drawn: add_region passes the label itself on as the name of the
       goods object. */
    return INTL_CLASS_GOODS;
}

/* The colours every route gives a class whose input names none. */
static uint32_t color_of_class(uint8_t classID) {
    switch (classID) {
        case INTL_CLASS_FACE: return KXF_COLOR_FACE;
        case INTL_CLASS_TRAFFIC: return KXF_COLOR_VEHICLE;
        case INTL_CLASS_BODY: return KXF_COLOR_BODY;
        default: return KXF_COLOR_GOODS;
    }
}

/* The rows a region can fill: its box always, its number when the meta gave one of its own (an
 * id given here only tells objects apart), a score only from a confidence, and the label as the
 * name band of goods. A vehicle's type code has no meta field, so it shows no type row. */
static uint32_t rows_of(const kx_region* region, const region_details* details) {
    uint32_t show = KXF_SHOW_BOX;
    if (region->ownId) show |= KXF_SHOW_ID;
    if (details->hasConfidence) show |= KXF_SHOW_SCORE;
    if (region->classID == INTL_CLASS_GOODS && details->label[0] != '\0') show |= KXF_SHOW_NAME;
    return show;
}

/* One region to the batch; a region the builder refuses is left out with a warning. */
static void add_region(GstKestrixOverlay* self, const kx_region* region,
                       const region_details* details, guint width, guint height) {
    kxf_object object;
    memset(&object, 0, sizeof object);
    object.id = region->id;
    object.box.space = KXF_SPACE_PIXELS;
    object.box.left = region->x;
    object.box.top = region->y;
    object.box.width = region->w;
    object.box.height = region->h;
    object.box.frameWidth = width;
    object.box.frameHeight = height;
    object.show = rows_of(region, details);
    object.color = color_of_class(region->classID);
    const float score = (float)details->confidence;
    int status = KXF_ERR_ARGUMENT;
    if (region->classID == INTL_CLASS_FACE) {
        kxf_face_info info;
        memset(&info, 0, sizeof info);
        info.score = score;
        status = kxf_face(self->batch, &object, &info);
    } else if (region->classID == INTL_CLASS_BODY) {
        status = kxf_body(self->batch, &object, score);
    } else if (region->classID == INTL_CLASS_TRAFFIC) {
        status = kxf_vehicle(self->batch, &object, 0, NULL);
    } else {
        status = kxf_goods(self->batch, &object, details->label);
    }
    if (status != KXF_OK) GST_WARNING_OBJECT(self, "region %d left out: %d", region->id, status);
}

/* The buffer's metas into self->regions and self->details, in the buffer's order. */
static void read_regions(GstKestrixOverlay* self, GstBuffer* buffer) {
    g_array_set_size(self->regions, 0);
    g_array_set_size(self->details, 0);
    gpointer state = NULL;
    GstMeta* meta;
    while ((meta = gst_buffer_iterate_meta_filtered(
                buffer, &state, GST_VIDEO_REGION_OF_INTEREST_META_API_TYPE)) != NULL) {
        GstVideoRegionOfInterestMeta* roi = (GstVideoRegionOfInterestMeta*)meta;
        region_details details = {g_quark_to_string(roi->roi_type), 0, FALSE};
        GstStructure* detection = gst_video_region_of_interest_meta_get_param(roi, "detection");
        if (detection != NULL) {
            const char* named = gst_structure_get_string(detection, "label");
            if (named != NULL) details.label = named;
            details.hasConfidence =
                gst_structure_get_double(detection, "confidence", &details.confidence);
        }
        if (details.label == NULL) details.label = "";
        kx_region region = {class_of_label(details.label), roi->id, 0, roi->x, roi->y,
                            roi->w, roi->h};
        g_array_append_val(self->regions, region);
        g_array_append_val(self->details, details);
    }
}

/* The buffer that carries the metas of this one, and the frame size their boxes are in: the
 * buffer itself, or its copy from before glupload when it arrives without region metas. */
static GstBuffer* metas_of(GstKestrixOverlay* self, GstBuffer* buffer, guint* width,
                           guint* height) {
    const GstVideoInfo* info = &GST_GL_FILTER(self)->in_info;
    guint copyWidth = 0, copyHeight = 0;
    GstBuffer* copy = kx_upload_metas_take(&self->uploaded, buffer, &copyWidth, &copyHeight);
    const gboolean own =
        gst_buffer_get_meta(buffer, GST_VIDEO_REGION_OF_INTEREST_META_API_TYPE) != NULL;
    if (copy != NULL && (own || copyWidth == 0 || copyHeight == 0)) {
        gst_buffer_unref(copy);
        copy = NULL;
    }
    *width = copy != NULL ? copyWidth : (guint)GST_VIDEO_INFO_WIDTH(info);
    *height = copy != NULL ? copyHeight : (guint)GST_VIDEO_INFO_HEIGHT(info);
    return copy != NULL ? copy : gst_buffer_ref(buffer);
}

static void send_regions(GstKestrixOverlay* self, GstBuffer* buffer) {
    guint width, height;
    GstBuffer* metas = metas_of(self, buffer, &width, &height);
    read_regions(self, metas);
    kx_region* regions = (kx_region*)(void*)self->regions->data;
    const region_details* details = (const region_details*)(void*)self->details->data;
    if (kx_region_ids_assign(&self->ids, regions, self->regions->len) != 0)
        GST_WARNING_OBJECT(self, "no memory to match regions: their ids are the metas'");
    kxf_batch_clear(self->batch);
    gboolean goods = FALSE, others = FALSE;
    for (guint i = 0; i < self->regions->len; ++i) {
        add_region(self, &regions[i], &details[i], width, height);
        goods |= regions[i].classID == INTL_CLASS_GOODS;
        others |= regions[i].classID != INTL_CLASS_GOODS;
    }
    /* The details' labels live with the metas, which the batch has copied by now. */
    gst_buffer_unref(metas);
    /* Goods are drawn by the nearest stamp, not by reports, and a batch of goods only while the
     * port holds no other object; nothing but closing the port drops such a batch. A buffer of
     * goods only, and any buffer after one with goods, starts on a new port, so that goods stay
     * neither on a buffer without them nor on one of equal PTS. */
    if (self->hadGoods || (goods && !others)) reopen_port(self);
    self->hadGoods = goods;
    /* Stamps in milliseconds, the clock the library's matching is made for; the frame number
     * tells buffers of equal stamps apart. */
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    self->drawFrame = (uint32_t)self->frameNo++;
    self->drawPts = GST_CLOCK_TIME_IS_VALID(pts) ? kxf_pts_from_ms((int64_t)(pts / GST_MSECOND))
                                                 : kxf_pts_from_ms((int64_t)self->drawFrame * 40);
    const int status = kxf_send(self->batch, self->port, self->drawFrame, self->drawPts);
    if (status != KXF_OK && !self->warnedSend) {
        GST_WARNING_OBJECT(self, "the port took no complete report (%d): boxes of neighbouring "
                                 "buffers may show", status);
        self->warnedSend = TRUE;
    }
}

/* Draws the texture over the whole of whatever target is bound, mirrored top to bottom. Both
   passes use it, so the second gives the frame its first orientation back. */
static void draw_flipped(GstKestrixOverlay* self, GstGLMemory* texture) {
    GstGLFilter* filter = GST_GL_FILTER(self);
    const GstGLFuncs* gl = GST_GL_BASE_FILTER(self)->context->gl_vtable;
    /* Scale y by -1: the quad's bottom row shows the texture's top. */
    static const GLfloat flip_y[] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    gst_gl_shader_use(self->flip);
    /* Unit 0 here and the value 0 given to the sampler "tex" have to agree. */
    gl->ActiveTexture(GL_TEXTURE0);
    gl->BindTexture(GL_TEXTURE_2D, gst_gl_memory_get_texture_id(texture));
    gst_gl_shader_set_uniform_1i(self->flip, "tex", 0);
    gst_gl_shader_set_uniform_matrix_4fv(self->flip, "u_transformation", 1, FALSE, flip_y);
    gst_gl_filter_draw_fullscreen_quad(filter);
    /* In the first pass the library draws straight after this function, so neither this shader nor
       the texture is left bound for it. */
    gst_gl_context_clear_shader(GST_GL_BASE_FILTER(self)->context);
    gl->BindTexture(GL_TEXTURE_2D, 0);
}

static gboolean draw_frame_and_overlay(GstGLFilter* filter, GstGLMemory* input, gpointer data) {
    GstKestrixOverlay* self = data;
    (void)filter;
    /* The quad covers the whole target, so drawing it second would paint over the overlay. */
    draw_flipped(self, input);
    /* The same frame number and stamp went to kxf_send for this buffer. The result does not matter
       to the video, which passes on even if nothing was drawn. */
    KX_Draw_PTS(self->port, NULL, 0, self->drawPts, self->drawFrame);
    return TRUE;
}

static gboolean draw_back(GstGLFilter* filter, GstGLMemory* input, gpointer data) {
    (void)filter;
    /* The scratch texture already holds frame and overlay, so this one flip sets both right for
       the output. */
    draw_flipped(data, input);
    return TRUE;
}

/* Of the output's size: made on the first buffer after the caps are set (gl_set_caps drops it). */
static GstGLMemory* scratch_texture(GstKestrixOverlay* self) {
    if (self->scratch != NULL) return self->scratch;
    const GstVideoInfo* out = &GST_GL_FILTER(self)->out_info;
    GstGLContext* context = GST_GL_BASE_FILTER(self)->context;
    GstGLMemoryAllocator* allocator = gst_gl_memory_allocator_get_default(context);
    GstGLVideoAllocationParams* params = gst_gl_video_allocation_params_new(
        context, NULL, out, 0, NULL, GST_GL_TEXTURE_TARGET_2D,
        GST_GL_RGBA);
    self->scratch = (GstGLMemory*)gst_gl_base_memory_alloc(GST_GL_BASE_MEMORY_ALLOCATOR(allocator),
                                                           (GstGLAllocationParams*)params);
    gst_gl_allocation_params_free((GstGLAllocationParams*)params);
    gst_object_unref(allocator);
    return self->scratch;
}

static gboolean gst_kestrix_overlay_filter_texture(GstGLFilter* filter, GstGLMemory* input,
                                                   GstGLMemory* output) {
    GstKestrixOverlay* self = GST_KESTRIX_OVERLAY(filter);
    GstGLMemory* scratch = scratch_texture(self);
    if (scratch == NULL) return FALSE;
    /* The second pass runs only if the first succeeded. A texture cannot be sampled while it is
       being drawn into, hence the scratch texture between input and output. */
    return gst_gl_filter_render_to_target(filter, input, scratch, draw_frame_and_overlay, self) &&
           gst_gl_filter_render_to_target(filter, scratch, output, draw_back, self);
}

/* Overridden because the region metas hang on the GstBuffer, while filter_texture is handed
   nothing but GL memories. The batch is sent first, then the base class's helper maps the buffers
   and calls filter_texture. */
static gboolean gst_kestrix_overlay_filter(GstGLFilter* filter, GstBuffer* input,
                                           GstBuffer* output) {
    send_regions(GST_KESTRIX_OVERLAY(filter), input);
    return gst_gl_filter_filter_texture(filter, input, output);
}

static gboolean gst_kestrix_overlay_gl_start(GstGLBaseFilter* base) {
    GstKestrixOverlay* self = GST_KESTRIX_OVERLAY(base);
    GError* error = NULL;
    self->flip = gst_gl_shader_new_link_with_stages(
        base->context, &error,
        gst_glsl_stage_new_with_string(base->context, GL_VERTEX_SHADER, GST_GLSL_VERSION_NONE,
                                       GST_GLSL_PROFILE_ES | GST_GLSL_PROFILE_COMPATIBILITY,
                                       gst_gl_shader_string_vertex_mat4_vertex_transform),
        gst_glsl_stage_new_default_fragment(base->context), NULL);
    if (self->flip == NULL) {
        GST_ELEMENT_ERROR(self, RESOURCE, NOT_FOUND, ("no shader: %s", error->message), (NULL));
        g_clear_error(&error);
        return FALSE;
    }
    GstGLFilter* filter = GST_GL_FILTER(base);
    /* gst_gl_filter_draw_fullscreen_quad feeds the vertices through these two locations, so they
       must come from the shader that draw_flipped uses. */
    filter->draw_attr_position_loc = gst_gl_shader_get_attribute_location(self->flip, "a_position");
    filter->draw_attr_texture_loc = gst_gl_shader_get_attribute_location(self->flip, "a_texcoord");
    return GST_GL_BASE_FILTER_CLASS(gst_kestrix_overlay_parent_class)->gl_start(base);
}

static void drop_scratch(GstKestrixOverlay* self) {
    if (self->scratch != NULL) gst_memory_unref(GST_MEMORY_CAST(self->scratch));
    self->scratch = NULL;
}

/* New caps while playing (a source that changes its size): GstGLFilter makes its framebuffer of
 * the new size, and the scratch texture goes with the old one. */
static gboolean gst_kestrix_overlay_gl_set_caps(GstGLBaseFilter* base, GstCaps* incaps,
                                                GstCaps* outcaps) {
    drop_scratch(GST_KESTRIX_OVERLAY(base));
    return GST_GL_BASE_FILTER_CLASS(gst_kestrix_overlay_parent_class)
        ->gl_set_caps(base, incaps, outcaps);
}

static void gst_kestrix_overlay_gl_stop(GstGLBaseFilter* base) {
    GstKestrixOverlay* self = GST_KESTRIX_OVERLAY(base);
    if (self->flip != NULL) gst_object_unref(self->flip);
    self->flip = NULL;
    drop_scratch(self);
    GST_GL_BASE_FILTER_CLASS(gst_kestrix_overlay_parent_class)->gl_stop(base);
}

/* What is stored goes, and regions after this do not continue those before. Frame numbers go on
 * counting: a report of the past can never be newer than the next buffer's. Goods of the last
 * buffer, which this leaves, still make the next buffer start on a new port (send_regions). */
static void forget_past(GstKestrixOverlay* self) {
    KX_Clean(self->port, 0);
    kx_region_ids_forget(&self->ids);
    send_shapes(self);
}

/* A shapes file that gave no set stops the pipeline with the reader's words. */
static gboolean shapes_usable(GstKestrixOverlay* self) {
    GST_OBJECT_LOCK(self);
    gchar* error = g_strdup(self->shapes.error);
    GST_OBJECT_UNLOCK(self);
    if (error == NULL) return TRUE;
    GST_ELEMENT_ERROR(self, RESOURCE, SETTINGS, ("%s", error), (NULL));
    g_free(error);
    return FALSE;
}

static gboolean gst_kestrix_overlay_start(GstBaseTransform* transform) {
    GstKestrixOverlay* self = GST_KESTRIX_OVERLAY(transform);
    if (!shapes_usable(self)) return FALSE;
    forget_past(self);
    kx_upload_metas_watch(&self->uploaded, GST_BASE_TRANSFORM_SINK_PAD(transform));
    return GST_BASE_TRANSFORM_CLASS(gst_kestrix_overlay_parent_class)->start(transform);
}

static gboolean gst_kestrix_overlay_stop(GstBaseTransform* transform) {
    kx_upload_metas_stop(&GST_KESTRIX_OVERLAY(transform)->uploaded);
    GstBaseTransformClass* parent = GST_BASE_TRANSFORM_CLASS(gst_kestrix_overlay_parent_class);
    return parent->stop == NULL || parent->stop(transform);
}

/* A flush (a seek) ends what came before. FLUSH_STOP is serialized: it takes the sink pad's
 * stream lock, so it never comes while a buffer is sent or drawn. */
static gboolean gst_kestrix_overlay_sink_event(GstBaseTransform* transform, GstEvent* event) {
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) forget_past(GST_KESTRIX_OVERLAY(transform));
    return GST_BASE_TRANSFORM_CLASS(gst_kestrix_overlay_parent_class)->sink_event(transform, event);
}

static void gst_kestrix_overlay_set_property(GObject* object, guint id, const GValue* value,
                                             GParamSpec* property) {
    GstKestrixOverlay* self = GST_KESTRIX_OVERLAY(object);
    switch (id) {
        case PROP_LABEL_STYLE: self->labelStyle = g_value_get_uint(value); break;
        case PROP_TEXT_SCALE: self->textScale = g_value_get_uint(value); break;
        case PROP_MIN_TEXT: self->minText = g_value_get_uint(value); break;
        case PROP_LINE_TYPE: self->lineType = g_value_get_int(value); break;
        case PROP_PLAIN: set_plain(self, g_value_get_boolean(value)); break;
        case PROP_INTERPOLATE: self->interpolate = g_value_get_boolean(value); break;
        case PROP_SHAPES: set_shapes(self, g_value_get_string(value)); return;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property); return;
    }
    apply_options(self);
}

static void gst_kestrix_overlay_get_property(GObject* object, guint id, GValue* value,
                                             GParamSpec* property) {
    GstKestrixOverlay* self = GST_KESTRIX_OVERLAY(object);
    switch (id) {
        case PROP_LABEL_STYLE: g_value_set_uint(value, self->labelStyle); break;
        case PROP_TEXT_SCALE: g_value_set_uint(value, self->textScale); break;
        case PROP_MIN_TEXT: g_value_set_uint(value, self->minText); break;
        case PROP_LINE_TYPE: g_value_set_int(value, self->lineType); break;
        case PROP_PLAIN: g_value_set_boolean(value, is_plain(self)); break;
        case PROP_INTERPOLATE: g_value_set_boolean(value, self->interpolate); break;
        case PROP_STATS: g_value_take_boxed(value, frame_stats(self)); break;
        case PROP_SHAPES:
            GST_OBJECT_LOCK(self);
            g_value_set_string(value, self->shapes.path);
            GST_OBJECT_UNLOCK(self);
            break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property); break;
    }
}

static void gst_kestrix_overlay_finalize(GObject* object) {
    GstKestrixOverlay* self = GST_KESTRIX_OVERLAY(object);
    if (self->port >= 0) KX_Close(self->port);
    kxf_batch_free(self->batch);
    kx_shape_file_clear(&self->shapes);
    kx_region_ids_free(&self->ids);
    kx_upload_metas_clear(&self->uploaded);
    g_array_free(self->regions, TRUE);
    g_array_free(self->details, TRUE);
    G_OBJECT_CLASS(gst_kestrix_overlay_parent_class)->finalize(object);
}

static void gst_kestrix_overlay_init(GstKestrixOverlay* self) {
    self->port = open_free_port();
    self->batch = kxf_batch_new();
    kx_shape_file_init(&self->shapes);
    self->regions = g_array_new(FALSE, FALSE, sizeof(kx_region));
    self->details = g_array_new(FALSE, FALSE, sizeof(region_details));
    kx_region_ids_init(&self->ids);
    kx_upload_metas_init(&self->uploaded);
    set_plain(self, FALSE);
    self->lineType = DEFAULT_LINE_TYPE;
    enable_port(self);
}

static void gst_kestrix_overlay_class_init(GstKestrixOverlayClass* klass) {
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    object_class->set_property = gst_kestrix_overlay_set_property;
    object_class->get_property = gst_kestrix_overlay_get_property;
    object_class->finalize = gst_kestrix_overlay_finalize;
    const GParamFlags flags = G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS;
    g_object_class_install_property(
        object_class, PROP_LABEL_STYLE,
        g_param_spec_uint("label-style", "Label style",
                          "KX_LABEL_* flags of the labels: 1 plate, 2 outline, 4 keep inside, "
                          "8 columns apart, 16 rows follow the text, 32 name bands styled, "
                          "64 contrast (default 127, all)",
                          0, ALL_LABEL_FLAGS, DEFAULT_LABEL_STYLE, flags));
    g_object_class_install_property(
        object_class, PROP_TEXT_SCALE,
        g_param_spec_uint("text-scale", "Text scale",
                          "Text size in percent of the library's, 25 to 400 (default 100)", 25,
                          400, DEFAULT_TEXT_SCALE, flags));
    g_object_class_install_property(
        object_class, PROP_MIN_TEXT,
        g_param_spec_uint("min-text", "Smallest text",
                          "Pixel size no text goes below, 0 for none (default 12)", 0, 1024,
                          DEFAULT_MIN_TEXT, flags));
    g_object_class_install_property(
        object_class, PROP_LINE_TYPE,
        g_param_spec_int("line-type", "Line type",
                         "How boxes are drawn: 0 full boxes, 1 corner marks (default 1)", 0, 1,
                         DEFAULT_LINE_TYPE, flags));
    g_object_class_install_property(
        object_class, PROP_PLAIN,
        g_param_spec_boolean("plain", "Plain labels",
                             "The library's plain look: true sets label-style 0, min-text 0 and "
                             "text-scale 100, false the element's defaults; reads true while "
                             "those are set (default false)",
                             FALSE, flags));
    g_object_class_install_property(
        object_class, PROP_INTERPOLATE,
        g_param_spec_boolean("interpolate", "Interpolate",
                             "KX_TRACK_INTERPOLATE; each buffer being a complete report of its "
                             "own, boxes stay where its metas put them (default false)",
                             FALSE, flags));
    g_object_class_install_property(
        object_class, PROP_SHAPES,
        g_param_spec_string("shapes", "Shapes file",
                            "Zones, tripwires and texts drawn with the regions: a file of a JSON "
                            "shapes line (docs/feed-json.md) or an ONVIF analytics configuration "
                            "(its field and line detector rules); one that breaks stops the "
                            "pipeline at start with the place and field (default none)",
                            NULL, flags));
    g_object_class_install_property(
        object_class, PROP_STATS,
        g_param_spec_boxed("stats", "Stats", "What the last frame's draw did", GST_TYPE_STRUCTURE,
                           G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));

    GstCaps* caps = gst_caps_from_string(KESTRIX_CAPS);
    gst_element_class_add_pad_template(element_class,
                                       gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps));
    gst_element_class_add_pad_template(element_class,
                                       gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, caps));
    gst_caps_unref(caps);
    gst_element_class_set_static_metadata(element_class, "kestrix overlay", "Filter/Effect/Video",
                                          "Draws region-of-interest metas as kestrix overlays",
                                          "kestrix");
    GST_BASE_TRANSFORM_CLASS(klass)->start = gst_kestrix_overlay_start;
    GST_BASE_TRANSFORM_CLASS(klass)->stop = gst_kestrix_overlay_stop;
    GST_BASE_TRANSFORM_CLASS(klass)->sink_event = gst_kestrix_overlay_sink_event;
    GST_GL_BASE_FILTER_CLASS(klass)->gl_start = gst_kestrix_overlay_gl_start;
    GST_GL_BASE_FILTER_CLASS(klass)->gl_stop = gst_kestrix_overlay_gl_stop;
    GST_GL_BASE_FILTER_CLASS(klass)->gl_set_caps = gst_kestrix_overlay_gl_set_caps;
    GST_GL_BASE_FILTER_CLASS(klass)->supported_gl_api =
        GST_GL_API_OPENGL | GST_GL_API_OPENGL3 | GST_GL_API_GLES2;
    GST_GL_FILTER_CLASS(klass)->filter = gst_kestrix_overlay_filter;
    GST_GL_FILTER_CLASS(klass)->filter_texture = gst_kestrix_overlay_filter_texture;
}

static gboolean plugin_init(GstPlugin* plugin) {
    /* The name is what a pipeline description uses. Rank none keeps auto-plugging elements from
       choosing it. */
    return gst_element_register(plugin, "kestrixoverlay", GST_RANK_NONE, GST_TYPE_KESTRIX_OVERLAY);
}

/* GST_PLUGIN_DEFINE expands to a use of PACKAGE, so it has to be defined before that line. */
#define PACKAGE "kestrix"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, kestrix,
                  "kestrix video-analytics overlays", plugin_init, "0.1.0", "LGPL", "kestrix",
                  "https://example.invalid/kestrix")
