/*
 * Reads a shapes file whole into a shape set and turns the outcome into a single error text. A
 * load replaces path, set and error together; a failed one leaves an error and no shapes, so half
 * a file's shapes are not kept. The path is remembered even then.
 */
#include "shape_file.h"

#include <string.h>

/* The reader's first complaint, where it found it. */
typedef struct first_error {
    const char* unit; /* "line" or "byte" */
    gchar* message;
} first_error;

static void keep_first(void* user, int code, uint64_t where, const char* message) {
    first_error* first = (first_error*)user;
    (void)code;
    if (first->message == NULL)
        first->message = g_strdup_printf("%s %" G_GUINT64_FORMAT ": %s", first->unit,
                                         (guint64)where, message);
}

static gboolean is_onvif(const gchar* bytes, gsize length) {
    for (gsize i = 0; i < length; ++i) {
        /* The first byte that is not white space decides, and '<' means XML. strchr also finds the
           terminator of its string, so a NUL byte needs its own test or it would be skipped as
           blank. */
        if (strchr(" \t\r\n", bytes[i]) == NULL || bytes[i] == '\0') return bytes[i] == '<';
    }
    return FALSE;
}

void kx_shape_file_init(kx_shape_file* file) {
    file->path = NULL;
    file->set = kxf_shapes_new();
    file->error = NULL;
}

void kx_shape_file_clear(kx_shape_file* file) {
    g_clear_pointer(&file->path, g_free);
    g_clear_pointer(&file->error, g_free);
    kxf_shapes_free(file->set);
    file->set = NULL;
}

void kx_shape_file_load(kx_shape_file* file, const gchar* path) {
    g_free(file->path);
    file->path = g_strdup(path != NULL ? path : "");
    g_clear_pointer(&file->error, g_free);
    kxf_shapes_clear(file->set);
    if (path == NULL || path[0] == '\0') return;
    if (file->set == NULL) {
        file->error = g_strdup("no memory for a shape set");
        return;
    }
    gchar* bytes = NULL;
    gsize length = 0;
    GError* error = NULL;
    if (!g_file_get_contents(path, &bytes, &length, &error)) {
        file->error = g_strdup_printf("cannot read the shapes file %s: %s", path, error->message);
        g_error_free(error);
        return;
    }
    first_error first = {is_onvif(bytes, length) ? "byte" : "line", NULL};
    const kxf_sink sink = {NULL, keep_first, &first};
    if (kxf_shapes_read(file->set, bytes, length, &sink) != KXF_OK) {
        file->error = g_strdup_printf("the shapes file %s %s", path,
                                      first.message != NULL ? first.message : "could not be read");
        /* Shapes added before the reader failed go too. */
        kxf_shapes_clear(file->set);
    }
    g_free(first.message);
    g_free(bytes);
}

/* Exchanges the pointers only: path, set and error change owner without a copy or a free. */
void kx_shape_file_swap(kx_shape_file* a, kx_shape_file* b) {
    const kx_shape_file held = *a;
    *a = *b;
    *b = held;
}
