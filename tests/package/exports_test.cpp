/*
 * Examines the built shared library from outside: nm and readelf report its dynamic symbols and
 * soname, then dlopen loads it and calls it through looked-up pointers. The name list drives both
 * the symbol comparison and the lookups after loading, so a change to the exported interface has
 * to be made there too. The tools must be on the PATH.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kExported = {
    "KX_Startup", "KX_Cleanup", "KX_Open", "KX_Close", "KX_InputCommonData", "KX_Draw_PTS",
    "KX_Draw", "KX_SetEnable", "KX_SetEnableEx", "KX_SetShapeLineType", "KX_SetShapeLineWidth",
    "KX_SetLifeCount", "KX_SetPen", "KX_Reset", "KX_Clean", "KX_SetLogOption", "KX_GetLastError",
    "KX_Refresh", "KX_Idle", "KX_Ioctl", "KX_SetTime", "KX_SetShowType", "KX_SetFrameNum"};

// Returns the command's standard output only. If the pipe cannot be opened the result is empty,
// and the exit status is dropped, so a failing tool shows up as a mismatch in the caller's
// comparison.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

TEST(Exports, ExactlyTheInterfaceFunctions) {
    // Version definitions (type A) are the linker's, not symbols of ours.
    const std::string listing =
        run(std::string("nm -D --defined-only ") + KESTRIX_LIBRARY_FILE + " | awk '$2 != \"A\" {print $3}'");
    std::set<std::string> names;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        // nm prints a versioned symbol as name@@VERSION, so the cut leaves the bare name. Without
        // an '@', find gives npos and substr keeps the whole line.
        names.insert(line.substr(0, line.find('@')));
    }
    EXPECT_EQ(names, std::set<std::string>(kExported.begin(), kExported.end())) << listing;
}

TEST(Exports, SonameIsMajorVersionZero) {
    const std::string dynamic = run(std::string("readelf -d ") + KESTRIX_LIBRARY_FILE);
    EXPECT_NE(dynamic.find("Library soname: [libkestrix.so.0]"), std::string::npos) << dynamic;
}

using OpenFn = int (*)(int);
using CloseFn = int (*)(int);
using PortFn = int (*)(int, int, int);

// The registry lives until unload; loading, using and unloading again and again tears it down.
TEST(Exports, LoadUseUnloadRepeatedly) {
    for (int round = 0; round < 3; ++round) {
        // RTLD_NOW resolves undefined functions at load, so a missing dependency fails here and
        // not at a later call.
        void* library = dlopen(KESTRIX_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        for (const auto& name : kExported) EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
        auto open = reinterpret_cast<OpenFn>(dlsym(library, "KX_Open"));
        auto close = reinterpret_cast<CloseFn>(dlsym(library, "KX_Close"));
        auto enable = reinterpret_cast<PortFn>(dlsym(library, "KX_SetEnable"));
        EXPECT_EQ(open(1), 1);
        EXPECT_EQ(open(2), 1);
        EXPECT_EQ(enable(1, 99, 1), 0);
        EXPECT_EQ(close(1), 0);
        // Port 2 stays open: it is released when the library is unloaded.
        EXPECT_EQ(dlclose(library), 0);
    }
}

}  // namespace
