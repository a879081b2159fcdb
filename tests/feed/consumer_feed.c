/* A host written in plain C against the installed feed header and library. */
#include <kestrix_feed.h>
#include <stdio.h>
#include <string.h>

/* Raised only for batches that were sent successfully; main expects exactly one. */
static int frames;

/* The comparison adds 1 or 0. user is the address of main's port. */
static void on_frame(void* user, kxf_batch* batch, uint32_t frameNo, uint32_t pts) {
    frames += kxf_send(batch, *(int*)user, frameNo, pts) == KXF_OK;
}

/* Each step returns its own exit code from 1 to 4, so the code tells which one failed. */
int main(void) {
    int port = 9;
    const char line[] = "{\"frame\": 5, \"pts\": 200, \"objects\": [{\"class\": \"face\", \"id\": 1, "
                        "\"box\": [0.1, 0.1, 0.2, 0.2], \"name\": \"Ann\"}]}\n";
    kxf_sink sink;
    kxf_json_reader* reader;
    kxf_batch* batch = kxf_batch_new();
    kxf_object object;
    /* Clears the fields that are not set below, as a local struct starts out indeterminate in C. */
    memset(&object, 0, sizeof object);
    object.box.space = KXF_SPACE_NORMALISED;
    object.box.width = object.box.height = 0.5;
    object.show = KXF_SHOW_BOX;
    if (KX_Open(port) != 1) return 1;
    if (kxf_goods(batch, &object, "crate") != KXF_OK) return 2;
    if (kxf_send(batch, port, 1, kxf_pts_from_seconds(0.04)) != KXF_OK) return 3;
    kxf_batch_free(batch);
    sink.frame = on_frame;
    sink.error = NULL;
    sink.user = &port;
    reader = kxf_json_new(&sink);
    /* frames is checked straight after the feed, so the callback must have run inside it, without
       a finish call. */
    if (kxf_json_feed(reader, line, strlen(line)) != KXF_OK || frames != 1) return 4;
    kxf_json_free(reader);
    KX_Close(port);
    puts("feed consumer ok");
    return 0;
}
