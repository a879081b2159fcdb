#include "region_ids.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

/* A region that needs an id and a previous region of its class it may continue. */
typedef struct candidate_pair {
    size_t region;
    size_t previous;
    double overlap;  /* intersection over union */
    double distance; /* between the centres */
} candidate_pair;

/* Beyond this many pairs (a few hundred regions without ids in each of two buffers) the regions
 * get new ids: the matching's memory and time stay bounded whatever a detector attaches. */
#define KX_MAX_PAIRS 65536u

void kx_region_ids_init(kx_region_ids* ids) {
    ids->previous = NULL;
    ids->previousCount = 0;
    ids->nextId = 1;
}

void kx_region_ids_forget(kx_region_ids* ids) { ids->previousCount = 0; }

void kx_region_ids_free(kx_region_ids* ids) {
    free(ids->previous);
    kx_region_ids_init(ids);
}

static double overlap_of(const kx_region* a, const kx_region* b) {
    const double left = fmax(a->x, b->x), right = fmin(a->x + a->w, b->x + b->w);
    const double top = fmax(a->y, b->y), bottom = fmin(a->y + a->h, b->y + b->h);
    if (right <= left || bottom <= top) return 0;
    const double shared = (right - left) * (bottom - top);
    return shared / (a->w * a->h + b->w * b->h - shared);
}

static double distance_of(const kx_region* a, const kx_region* b) {
    return hypot((a->x + a->w / 2) - (b->x + b->w / 2), (a->y + a->h / 2) - (b->y + b->h / 2));
}

/* Boxes that do not overlap continue each other only within a box's size: further off, the
 * region is another one. */
static int may_continue(const kx_region* region, const kx_region* previous, double overlap,
                        double distance) {
    const double reach = fmax(fmax(region->w, region->h), fmax(previous->w, previous->h));
    return overlap > 0 || distance <= reach;
}

/* Best overlap first, then the nearest; ties in the regions' order, so the result is fixed. */
static int compare_pairs(const void* left, const void* right) {
    const candidate_pair* a = left;
    const candidate_pair* b = right;
    if (a->overlap != b->overlap) return a->overlap > b->overlap ? -1 : 1;
    if (a->distance != b->distance) return a->distance < b->distance ? -1 : 1;
    if (a->region != b->region) return a->region < b->region ? -1 : 1;
    return a->previous < b->previous ? -1 : (a->previous > b->previous);
}

/* Whether a region of the buffer other than `except` has the meta's id of that class. */
static int id_given_twice(const kx_region* regions, size_t count, size_t except) {
    for (size_t i = 0; i < count; ++i) {
        if (i != except && regions[i].classID == regions[except].classID &&
            regions[i].id == regions[except].id)
            return 1;
    }
    return 0;
}

/* Whether a region of the class already holds the id: its own, or one given in this buffer. */
static int id_held(const kx_region* regions, const unsigned char* settled, size_t count,
                   uint8_t classID, int32_t id) {
    for (size_t i = 0; i < count; ++i) {
        if (settled[i] && regions[i].classID == classID && regions[i].id == id) return 1;
    }
    return 0;
}

static size_t pair_with_previous(const kx_region_ids* ids, const kx_region* regions,
                                 const unsigned char* settled, size_t count,
                                 candidate_pair* pairs) {
    size_t made = 0;
    for (size_t i = 0; i < count; ++i) {
        if (settled[i]) continue;
        for (size_t p = 0; p < ids->previousCount; ++p) {
            const kx_region* previous = &ids->previous[p];
            if (previous->classID != regions[i].classID ||
                id_held(regions, settled, count, previous->classID, previous->id))
                continue;
            const double overlap = overlap_of(&regions[i], previous);
            const double distance = distance_of(&regions[i], previous);
            if (!may_continue(&regions[i], previous, overlap, distance)) continue;
            pairs[made++] = (candidate_pair){i, p, overlap, distance};
        }
    }
    return made;
}

static int32_t new_id(kx_region_ids* ids, const kx_region* regions, const unsigned char* settled,
                      size_t count, uint8_t classID) {
    int32_t id;
    do {
        id = ids->nextId;
        ids->nextId = ids->nextId == INT32_MAX ? 1 : ids->nextId + 1;
    } while (id_held(regions, settled, count, classID, id));
    return id;
}

static int keep_as_previous(kx_region_ids* ids, const kx_region* regions, size_t count) {
    if (count > 0) {
        kx_region* kept = realloc(ids->previous, count * sizeof *kept);
        if (kept == NULL) return -1;
        ids->previous = kept;
        memcpy(kept, regions, count * sizeof *kept);
    }
    ids->previousCount = count;
    return 0;
}

int kx_region_ids_assign(kx_region_ids* ids, kx_region* regions, size_t count) {
    if (count == 0) return keep_as_previous(ids, regions, 0);
    unsigned char* settled = calloc(count, 1);
    size_t needing = 0;
    if (settled == NULL) {
        ids->previousCount = 0;
        return -1;
    }
    for (size_t i = 0; i < count; ++i) {
        regions[i].ownId = regions[i].id != 0 && !id_given_twice(regions, count, i);
        settled[i] = (unsigned char)regions[i].ownId;
        needing += !settled[i];
    }
    candidate_pair* pairs = NULL;
    size_t pairCount = 0;
    const int matchable =
        needing > 0 && ids->previousCount > 0 && needing <= KX_MAX_PAIRS / ids->previousCount;
    if (matchable) {
        pairs = malloc(needing * ids->previousCount * sizeof *pairs);
        unsigned char* taken = calloc(ids->previousCount, 1);
        if (pairs != NULL && taken != NULL) {
            pairCount = pair_with_previous(ids, regions, settled, count, pairs);
            qsort(pairs, pairCount, sizeof *pairs, compare_pairs);
            for (size_t k = 0; k < pairCount; ++k) {
                const candidate_pair* pair = &pairs[k];
                if (settled[pair->region] || taken[pair->previous]) continue;
                regions[pair->region].id = ids->previous[pair->previous].id;
                settled[pair->region] = 1;
                taken[pair->previous] = 1;
            }
        }
        free(taken);
        free(pairs);
    }
    for (size_t i = 0; i < count; ++i) {
        if (settled[i]) continue;
        regions[i].id = new_id(ids, regions, settled, count, regions[i].classID);
        settled[i] = 1;
    }
    free(settled);
    return keep_as_previous(ids, regions, count);
}
