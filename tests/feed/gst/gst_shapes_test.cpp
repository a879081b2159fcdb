// kestrixoverlay's `shapes` property: a file's set given to the element's port, and a file that
// breaks stopping the pipeline at start with the place and field.

#include "gst_test_plugins.h"

#include "kestrix.h"

#include <gst/gst.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The same set as the overlay tests: GStreamer reads its plugin path once a program.
void startGstreamer() {
    static const bool started = [] {
        kxgst::startGstreamerWith("overlay", {"libgstcoreelements.so", "libgstapp.so",
                                              "libgstvideotestsrc.so", "libgstopengl.so"});
        return true;
    }();
    (void)started;
}

std::string writeFile(const char* name, const std::string& text) {
    const std::string path = std::string(KESTRIX_GST_TEST_DIR) + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

using Ioctl = int (*)(int, int, void*, int);

// The library the element loaded, as it loaded it: this program links none.
Ioctl loadedIoctl() {
    void* library = dlopen("libkestrix.so.0", RTLD_NOW | RTLD_NOLOAD);
    return library != nullptr ? reinterpret_cast<Ioctl>(dlsym(library, "KX_Ioctl")) : nullptr;
}

// Whether some port of the elements' range has a shape of this id in force.
bool somePortHas(Ioctl ioctl, uint32_t id) {
    for (int port = 512; port >= 256; --port) {
        KX_SHAPE_COUNTS counts{sizeof counts, id, 0, 0, 0, 0};
        if (ioctl(port, KX_IOCTL_GET_SHAPE_COUNTS, &counts, sizeof counts) == 0 && counts.found)
            return true;
    }
    return false;
}

TEST(FeedGstreamerShapes, TheFilesSetReachesThePort) {
    startGstreamer();
    const std::string path = writeFile(
        "gst-shapes.json", "{\"shapes\": [{\"id\": 4711, \"kind\": \"zone\", \"points\": "
                           "[[0.1, 0.6], [0.4, 0.6], [0.4, 0.9]], \"fill\": \"#00ff00\"}]}\n");
    GstElement* overlay = gst_element_factory_make("kestrixoverlay", nullptr);
    ASSERT_NE(overlay, nullptr);
    gchar* none = nullptr;
    g_object_get(overlay, "shapes", &none, nullptr);
    EXPECT_EQ(none, nullptr) << "no file by default";
    const Ioctl ioctl = loadedIoctl();
    ASSERT_NE(ioctl, nullptr);
    EXPECT_FALSE(somePortHas(ioctl, 4711));
    g_object_set(overlay, "shapes", path.c_str(), nullptr);
    gchar* given = nullptr;
    g_object_get(overlay, "shapes", &given, nullptr);
    EXPECT_STREQ(given, path.c_str());
    g_free(given);
    EXPECT_TRUE(somePortHas(ioctl, 4711));
    g_object_set(overlay, "shapes", "", nullptr);
    EXPECT_FALSE(somePortHas(ioctl, 4711)) << "an empty name removes the set";
    gst_object_unref(overlay);
}

// Before any buffer or GL context: the element's start refuses, and says why on the bus.
TEST(FeedGstreamerShapes, ABrokenFileStopsThePipelineWithItsPlace) {
    startGstreamer();
    const std::string path =
        writeFile("gst-broken.json", "{\"shapes\": [{\"id\": 1, \"kind\": 5}]}\n");
    for (const std::string& file : {path, std::string(KESTRIX_GST_TEST_DIR) + "/missing.json"}) {
        GError* error = nullptr;
        GstElement* pipeline = gst_parse_launch(
            ("fakesrc num-buffers=1 ! kestrixoverlay shapes=" + file + " ! fakesink").c_str(),
            &error);
        ASSERT_NE(pipeline, nullptr) << (error != nullptr ? error->message : "");
        EXPECT_EQ(gst_element_set_state(pipeline, GST_STATE_PAUSED), GST_STATE_CHANGE_FAILURE);
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        ASSERT_NE(message, nullptr);
        GError* said = nullptr;
        gst_message_parse_error(message, &said, nullptr);
        const std::string text = said->message;
        if (file == path) {
            EXPECT_NE(text.find(path + " line 1: shapes[0] (\"id\" 1): \"kind\" is 5"),
                      std::string::npos)
                << text;
        } else {
            EXPECT_NE(text.find("cannot read the shapes file " + file), std::string::npos) << text;
        }
        g_error_free(said);
        gst_message_unref(message);
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
}

}  // namespace
