#pragma once

/* Object ids for a buffer's regions of interest. Detectors such as OpenCV's facedetect leave
 * every region's id at 0, and the library tells objects apart by class and id: a region whose id
 * is 0 or repeated within its buffer (and class) gets an id of its own, the one of the previous
 * buffer's region of its class that its box overlaps best (or, with no overlap, lies nearest to),
 * so that an id stays with a region that moves. A non-zero id given once in a buffer is kept.
 * Plain C without GLib, so that the tests can link it on its own. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct kx_region {
    uint8_t classID;   /* INTL_CLASS_* */
    int32_t id;        /* in: the meta's id; out: the object's id */
    int ownId;         /* out: 1 when the id is the meta's own, 0 when it was given here */
    double x, y, w, h; /* the box, in any one space for all buffers */
} kx_region;

typedef struct kx_region_ids {
    kx_region* previous; /* the last buffer's regions, with the ids they were given */
    size_t previousCount;
    int32_t nextId; /* the next id to give a region that matches none; from 1 */
} kx_region_ids;

/* An empty matcher: nothing previous, ids from 1. */
void kx_region_ids_init(kx_region_ids* ids);
/* Forgets the previous buffer (a seek: boxes after it do not continue those before). */
void kx_region_ids_forget(kx_region_ids* ids);
void kx_region_ids_free(kx_region_ids* ids);
/* Sets id and ownId of every region of one buffer and keeps the regions for the next. Returns
 * 0, or -1 without memory, when the regions keep their ids and nothing previous is kept. */
int kx_region_ids_assign(kx_region_ids* ids, kx_region* regions, size_t count);

#ifdef __cplusplus
}
#endif
