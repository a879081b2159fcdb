#pragma once

#include <string>
#include <vector>

// What the object renderers were asked to draw, read from their log lines in order:
// "face:<name>", "traffic", "body", "goods:<name>".
std::vector<std::string> drawnObjects(const std::vector<std::string>& log);
