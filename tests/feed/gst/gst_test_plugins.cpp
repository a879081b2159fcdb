#include "gst_test_plugins.h"

#include <gst/gst.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kxgst {

namespace fs = std::filesystem;

namespace {

// Another test process of the same set may make the same link at the same moment: one that
// exists already is as good.
void linkInto(const fs::path& folder, const fs::path& file) {
    std::error_code ignored;
    if (fs::exists(file)) fs::create_symlink(file, folder / file.filename(), ignored);
}

}  // namespace

void startGstreamerWith(const std::string& setName, std::initializer_list<const char*> plugins) {
    // GStreamer unloads Mesa's driver with its display; kept loaded, what the driver keeps until
    // exit still has a name for the sanitizers' suppressions.
    dlopen(KESTRIX_MESA_DRIVER, RTLD_NOW | RTLD_NODELETE);
    const fs::path folder = fs::path(KESTRIX_GST_TEST_DIR) / ("plugins-" + setName);
    fs::create_directories(folder);
    for (const char* name : plugins)
        linkInto(folder, fs::path(KESTRIX_GST_SYSTEM_PLUGIN_DIR) / name);
    linkInto(folder, fs::path(KESTRIX_GST_ELEMENT_FILE));
    // The system path set replaces the default folders, the user's own among them.
    setenv("GST_PLUGIN_SYSTEM_PATH_1_0", folder.c_str(), 1);
    unsetenv("GST_PLUGIN_PATH_1_0");
    unsetenv("GST_PLUGIN_PATH");
    const std::string registry =
        (fs::path(KESTRIX_GST_TEST_DIR) / ("registry-" + setName + ".bin"));
    setenv("GST_REGISTRY_1_0", registry.c_str(), 1);
    // Scanned in this process, so that an element built with the sanitizers finds their runtime.
    setenv("GST_REGISTRY_FORK", "no", 1);
    gst_init(nullptr, nullptr);
}

bool haveElement(const char* name) {
    GstElementFactory* factory = gst_element_factory_find(name);
    if (factory == nullptr) return false;
    gst_object_unref(factory);
    return true;
}

}  // namespace kxgst
