/*
 * Names and empties a directory for the running test, and tells whether an X display is
 * configured.
 */
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

std::string freshTestDirectory(const std::string& root) {
    namespace fs = std::filesystem;
    // GoogleTest returns null here outside a running test, so the function must be called from
    // within one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised tests have slashes in their names, which would otherwise become nested
    // directories.
    std::replace(name.begin(), name.end(), '/', '_');
    const fs::path dir = fs::path(root) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}
