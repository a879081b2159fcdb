#include "unit/kx_data_unit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

// The sanitizer pass finds leaks of ours in every test program: this one shows that it would,
// by running a test that leaks a unit in a child process of its own.
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif

TEST(LeakCanary, DISABLED_LeaksAUnit) { new CKXDataUnit(3); }

std::string selfPath() {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

TEST(LeakCheck, ReportsALeakedUnit) {
    if (!kLeakChecked) GTEST_SKIP() << "leaks are checked in the AddressSanitizer build";
    const std::string command = selfPath() +
                                " --gtest_filter=LeakCanary.DISABLED_LeaksAUnit"
                                " --gtest_also_run_disabled_tests 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, child)) > 0;) output.append(chunk, n);
    const int status = pclose(child);

    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("LeakSanitizer: detected memory leaks"), std::string::npos) << output;
    EXPECT_NE(output.find("CKXDataUnit"), std::string::npos) << output;
}

}  // namespace
