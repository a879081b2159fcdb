#pragma once

/* The element's `shapes` file: a JSON shapes line or an ONVIF analytics configuration, read whole
 * into a shape set when the property is set, with what went wrong kept for the element to post
 * when it starts. */

#include <glib.h>

#include "kestrix_feed.h"

G_BEGIN_DECLS

typedef struct kx_shape_file {
    gchar* path;     /* NULL: no file was ever given, and nothing is sent */
    kxf_shapes* set; /* the file's set; empty for "" or a file that could not be read */
    gchar* error;    /* NULL, or why the file gave no set: names the file, place and field */
} kx_shape_file;

void kx_shape_file_init(kx_shape_file* file);
void kx_shape_file_clear(kx_shape_file* file);
/* Replaces the file's contents with those read from `path` (NULL or "" for none). */
void kx_shape_file_load(kx_shape_file* file, const gchar* path);
/* Swaps what two files hold. */
void kx_shape_file_swap(kx_shape_file* a, kx_shape_file* b);

G_END_DECLS
