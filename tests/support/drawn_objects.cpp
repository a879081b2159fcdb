/*
 * Turns captured log messages into a list of drawn objects, matching lines by their start or in
 * full. Lines that match nothing are skipped, and the rest keep their order.
 */
#include "support/drawn_objects.h"

namespace {

std::string afterPrefix(const std::string& line, const std::string& prefix) {
    std::string rest = line.substr(prefix.size());
    if (rest.size() >= 2 && rest.compare(rest.size() - 2, 2, ".\n") == 0)
        rest.resize(rest.size() - 2);
    return rest;
}

}  // namespace

std::vector<std::string> drawnObjects(const std::vector<std::string>& log) {
    const std::string faceName = "mask fe = ";
    const std::string goodsName = "goods name = ";
    std::vector<std::string> drawn;
    for (const std::string& line : log) {
        if (line.rfind(faceName, 0) == 0) {
            // The text before the name varies, so the prefix is cut from the line itself: "mask fe
            // = 1, name = A7.\n" has "name = " at 13, drops 20 characters and gives "face:A7".
            const size_t name = line.find("name = ");
            drawn.push_back("face:" + afterPrefix(line, line.substr(0, name + 7)));
        } else if (line.rfind(goodsName, 0) == 0) {
            drawn.push_back("goods:" + afterPrefix(line, goodsName));
        } else if (line == "Info | Enter drawKXIfAttri_Traffic.\n") {
            drawn.push_back("traffic");
        } else if (line == "Info | Enter drawKXIfAttri_Body.\n") {
            drawn.push_back("body");
        }
    }
    return drawn;
}
