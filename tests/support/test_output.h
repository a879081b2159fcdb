#pragma once

#include <string>

// A fresh, empty directory for the running test's files under `root`, named after the test, so
// that tests running side by side never share one.
std::string freshTestDirectory(const std::string& root);

// Whether DISPLAY names an X server (scripts/test starts Xvfb when there is none).
bool haveDisplay();
