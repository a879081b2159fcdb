/* kestrixoverlay: region-of-interest metas to kestrix batches, drawn through KX_Draw_PTS. */

#include "kestrix_overlay.h"

#include <gst/gl/gstglfuncs.h>
#include <gst/video/gstvideometa.h>

#include <string.h>

/* GStreamer's GL textures hold the picture's first row at texture y 0, the bottom of a
 * framebuffer, while the library draws with the window's top row at the top: the frame is drawn
 * upside down into a scratch texture, the overlay drawn onto it, and the result drawn upside down
 * again into the output. */

enum { PROP_0, PROP_LABEL_STYLE, PROP_INTERPOLATE, PROP_STATS };

/* Both pad templates use these caps, so frames come in and go out as RGBA textures and not as
   system memory, which is why glupload stands before the element in a pipeline. */
#define KESTRIX_CAPS GST_VIDEO_CAPS_MAKE_WITH_FEATURES(GST_CAPS_FEATURE_MEMORY_GL_MEMORY, "RGBA")

G_DEFINE_TYPE(GstKestrixOverlay, gst_kestrix_overlay, GST_TYPE_GL_FILTER)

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

/* Sends both settings whichever property changed, reading them from the element's fields, so a
   caller stores the new value first and calls this afterwards. */
static void apply_options(GstKestrixOverlay* self) {
    KX_LABEL_STYLE style = {sizeof style, self->labelStyle, 160, {0, 0, 0}, 0, 0};
    KX_Ioctl(self->port, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
    KX_TRACKING tracking = {sizeof tracking, self->interpolate ? KX_TRACK_INTERPOLATE : 0u, 0};
    KX_Ioctl(self->port, KX_IOCTL_SET_TRACKING, &tracking, sizeof tracking);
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

/* Colours are 0xRRGGBB, so these are green for faces, cyan for traffic, yellow for bodies and
   magenta for goods. */
static uint32_t color_of_class(uint8_t classID) {
    switch (classID) {
        case INTL_CLASS_FACE: return 0x00FF00;
        case INTL_CLASS_TRAFFIC: return 0x00FFFF;
        case INTL_CLASS_BODY: return 0xFFFF00;
        default: return 0xFF00FF;
    }
}

/* One region to the batch; a region the builder refuses is left out with a warning. */
static void add_region(GstKestrixOverlay* self, GstVideoRegionOfInterestMeta* roi, guint width,
                       guint height) {
    const char* label = g_quark_to_string(roi->roi_type);
    double confidence = 0;
    /* The structure belongs to the meta, and the label taken from it is borrowed as well; both
       last while the buffer holds the meta. */
    GstStructure* detection = gst_video_region_of_interest_meta_get_param(roi, "detection");
    if (detection != NULL) {
        const char* named = gst_structure_get_string(detection, "label");
        if (named != NULL) label = named;
        /* A missing field, or one that is not a double, leaves confidence at 0. */
        gst_structure_get_double(detection, "confidence", &confidence);
    }
    /* Needed before class_of_label, whose comparison takes no NULL. An empty label matches no
       table entry and becomes goods. */
    if (label == NULL) label = "";
    const uint8_t classID = class_of_label(label);
    kxf_object object;
    memset(&object, 0, sizeof object);
    object.id = roi->id;
    object.box.space = KXF_SPACE_PIXELS;
    object.box.left = roi->x;
    object.box.top = roi->y;
    object.box.width = roi->w;
    object.box.height = roi->h;
    object.box.frameWidth = width;
    object.box.frameHeight = height;
    object.show = KXF_SHOW_DEFAULT;
    object.color = color_of_class(classID);
    int status = KXF_ERR_ARGUMENT;
    if (classID == INTL_CLASS_FACE) {
        kxf_face_info info;
        memset(&info, 0, sizeof info);
        info.score = (float)confidence;
        status = kxf_face(self->batch, &object, &info);
    } else if (classID == INTL_CLASS_BODY) {
        status = kxf_body(self->batch, &object, (float)confidence);
    } else if (classID == INTL_CLASS_TRAFFIC) {
        status = kxf_vehicle(self->batch, &object, 0, NULL);
    } else {
        status = kxf_goods(self->batch, &object, label);
    }
    /* The loop in send_regions goes on after a refusal, so one bad region does not cost the frame
       its others. */
    if (status != KXF_OK) GST_WARNING_OBJECT(self, "region %d left out: %d", roi->id, status);
}

/* Turns a buffer's region metas into one batch and sends it to the port. It has to run before the
   render passes, which take the frame's stamps from drawFrame and drawPts. */
static void send_regions(GstKestrixOverlay* self, GstBuffer* buffer) {
    const GstVideoInfo* info = &GST_GL_FILTER(self)->in_info;
    /* The batch is reused from buffer to buffer, so the last frame's objects must go first. A
       buffer without regions then sends an empty batch. */
    kxf_batch_clear(self->batch);
    gpointer state = NULL;
    GstMeta* meta;
    while ((meta = gst_buffer_iterate_meta_filtered(
                buffer, &state, GST_VIDEO_REGION_OF_INTEREST_META_API_TYPE)) != NULL) {
        add_region(self, (GstVideoRegionOfInterestMeta*)meta, GST_VIDEO_INFO_WIDTH(info),
                   GST_VIDEO_INFO_HEIGHT(info));
    }
    /* Stamps in milliseconds, the clock the library's matching is made for. */
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    /* The first buffer after a start is frame 0. The 64-bit count is cut to 32 bits for the
       library. */
    self->drawFrame = (uint32_t)self->frameNo++;
    /* Buffer times are nanoseconds: 1500000000 divided by GST_MSECOND is 1500 ms. Without a valid
       time the stamp assumes 40 ms a frame, so frame 25 stands at 1000 ms. */
    self->drawPts = GST_CLOCK_TIME_IS_VALID(pts) ? kxf_pts_from_ms((int64_t)(pts / GST_MSECOND))
                                                 : kxf_pts_from_ms(self->drawFrame * 40);
    kxf_send(self->batch, self->port, self->drawFrame, self->drawPts);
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

/* Gives the texture between the two passes, or NULL if it cannot be allocated. It needs the GL
   context and out_info, which are both there once frames arrive. */
static GstGLMemory* scratch_texture(GstKestrixOverlay* self) {
    if (self->scratch != NULL) return self->scratch;
    GstGLContext* context = GST_GL_BASE_FILTER(self)->context;
    GstGLMemoryAllocator* allocator = gst_gl_memory_allocator_get_default(context);
    GstGLVideoAllocationParams* params = gst_gl_video_allocation_params_new(
        context, NULL, &GST_GL_FILTER(self)->out_info, 0, NULL, GST_GL_TEXTURE_TARGET_2D,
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

/* GL objects are released before the parent's gl_stop, while the context is still usable. The
   pointers go back to NULL so that scratch_texture allocates again after a restart. */
static void gst_kestrix_overlay_gl_stop(GstGLBaseFilter* base) {
    GstKestrixOverlay* self = GST_KESTRIX_OVERLAY(base);
    if (self->flip != NULL) gst_object_unref(self->flip);
    self->flip = NULL;
    if (self->scratch != NULL) gst_memory_unref(GST_MEMORY_CAST(self->scratch));
    self->scratch = NULL;
    GST_GL_BASE_FILTER_CLASS(gst_kestrix_overlay_parent_class)->gl_stop(base);
}

static gboolean gst_kestrix_overlay_start(GstBaseTransform* transform) {
    GST_KESTRIX_OVERLAY(transform)->frameNo = 0;
    KX_Clean(GST_KESTRIX_OVERLAY(transform)->port, 0);
    return GST_BASE_TRANSFORM_CLASS(gst_kestrix_overlay_parent_class)->start(transform);
}

static void gst_kestrix_overlay_set_property(GObject* object, guint id, const GValue* value,
                                             GParamSpec* property) {
    GstKestrixOverlay* self = GST_KESTRIX_OVERLAY(object);
    switch (id) {
        case PROP_LABEL_STYLE: self->labelStyle = g_value_get_uint(value); break;
        case PROP_INTERPOLATE: self->interpolate = g_value_get_boolean(value); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property); return;
    }
    apply_options(self);
}

static void gst_kestrix_overlay_get_property(GObject* object, guint id, GValue* value,
                                             GParamSpec* property) {
    GstKestrixOverlay* self = GST_KESTRIX_OVERLAY(object);
    switch (id) {
        case PROP_LABEL_STYLE: g_value_set_uint(value, self->labelStyle); break;
        case PROP_INTERPOLATE: g_value_set_boolean(value, self->interpolate); break;
        /* take_boxed hands the new structure over without a copy, and the value frees it. */
        case PROP_STATS: g_value_take_boxed(value, frame_stats(self)); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property); break;
    }
}

static void gst_kestrix_overlay_finalize(GObject* object) {
    GstKestrixOverlay* self = GST_KESTRIX_OVERLAY(object);
    if (self->port >= 0) KX_Close(self->port);
    kxf_batch_free(self->batch);
    G_OBJECT_CLASS(gst_kestrix_overlay_parent_class)->finalize(object);
}

/* Instance memory starts zeroed, so the options sent here are label style 0 and no interpolation,
   the same as the defaults declared in class_init. Without a free port the element is still made,
   with port -1. */
static void gst_kestrix_overlay_init(GstKestrixOverlay* self) {
    self->port = open_free_port();
    self->batch = kxf_batch_new();
    if (self->port >= 0) {
        KX_SetEnable(self->port, KX_DATATYPE_INTL, 1);
        apply_options(self);
    }
}

static void gst_kestrix_overlay_class_init(GstKestrixOverlayClass* klass) {
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    object_class->set_property = gst_kestrix_overlay_set_property;
    object_class->get_property = gst_kestrix_overlay_get_property;
    object_class->finalize = gst_kestrix_overlay_finalize;
    g_object_class_install_property(
        object_class, PROP_LABEL_STYLE,
        g_param_spec_uint("label-style", "Label style", "KX_LABEL_* flags of the label columns",
                          0, 15, 0, G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_property(
        object_class, PROP_INTERPOLATE,
        g_param_spec_boolean("interpolate", "Interpolate",
                             "Boxes move with the video between reports", FALSE,
                             G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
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
    GST_GL_BASE_FILTER_CLASS(klass)->gl_start = gst_kestrix_overlay_gl_start;
    GST_GL_BASE_FILTER_CLASS(klass)->gl_stop = gst_kestrix_overlay_gl_stop;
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
