/*
 * Checks the built feed library from outside, by running binary tools on the file and reading what
 * they print. One test compares its dynamic symbol table with a fixed list, the other looks for
 * library names in its dynamic section. Both get their text through run(), so nm, awk and readelf
 * must be installed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // A command that cannot run yields empty or partial text, which the callers' comparisons then
    // fail on.
    if (pipe == nullptr) return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::set<std::string> definedSymbols() {
    // Lines read "address type name"; awk drops absolute symbols (type A), the form in which
    // version names are listed.
    const std::string listing = run(std::string("nm -D --defined-only ") + KESTRIX_FEED_LIBRARY_FILE +
                                    " | awk '$2 != \"A\" {print $3}'");
    std::set<std::string> names;
    std::istringstream lines(listing);
    // Cuts a version suffix: "kxf_face@@V" becomes "kxf_face". Without an '@', find() returns npos
    // and the whole name stays.
    for (std::string line; std::getline(lines, line);) names.insert(line.substr(0, line.find('@')));
    return names;
}

// Every function of kestrix_feed.h and nothing else: neither expat's nor nlohmann's symbols.
TEST(FeedExports, ExactlyTheFeedFunctions) {
    const std::set<std::string> expected = {
        "kxf_batch_new", "kxf_batch_free", "kxf_batch_clear", "kxf_face", "kxf_vehicle",
        "kxf_body", "kxf_goods", "kxf_motion", "kxf_send", "kxf_batch_objects",
        "kxf_batch_motion", "kxf_batch_text", "kxf_pts_from_seconds", "kxf_pts_from_90khz",
        "kxf_pts_from_ms", "kxf_json_new", "kxf_json_free", "kxf_json_feed", "kxf_json_finish",
        "kxf_onvif_new", "kxf_onvif_free", "kxf_onvif_feed", "kxf_onvif_set_cells",
        "kxf_onvif_set_style", "kxf_ffmpeg_new", "kxf_ffmpeg_free", "kxf_ffmpeg_set_label",
        "kxf_ffmpeg_set_style", "kxf_ffmpeg_read", "kxf_shapes_new", "kxf_shapes_free",
        "kxf_shapes_clear", "kxf_shape_add", "kxf_shapes_record", "kxf_shapes_send",
        "kxf_shape_event", "kxf_shapes_read", "kxf_json_set_shape_sink",
        "kxf_onvif_set_shape_sink", "kxf_onvif_rule_id"};
    // Set equality fails on a missing name as well as an extra one, so a newly exported function
    // must be added to the list.
    EXPECT_EQ(definedSymbols(), expected);
}

TEST(FeedExports, UsesTheLibraryThroughItsSharedObject) {
    const std::string dynamic = run(std::string("readelf -d ") + KESTRIX_FEED_LIBRARY_FILE);
    EXPECT_NE(dynamic.find("Library soname: [libkestrix-feed.so.0]"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Shared library: [libkestrix.so.0]"), std::string::npos) << dynamic;
}

}  // namespace
