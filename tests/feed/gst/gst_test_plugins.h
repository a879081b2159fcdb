#pragma once

// GStreamer started with only the plugins a test names: a folder of links to those files as the
// whole plugin path and a registry of the test's own, so that nothing else installed on the
// machine is loaded (plugins that leak or crash as they load, elements that outrank ours).

#include <initializer_list>
#include <string>

namespace kxgst {

// Plugin files of the system's plugin folder by name ("libgstapp.so"), and the element built
// here; files that are missing are left out (the test then finds no such element). The set's
// name keeps the link folders and registries of different sets apart. Call once, before
// anything else of GStreamer.
void startGstreamerWith(const std::string& setName, std::initializer_list<const char*> plugins);

// Whether an element of that name can be made, for a test that skips without it.
bool haveElement(const char* name);

}  // namespace kxgst
