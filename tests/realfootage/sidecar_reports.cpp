/*
 * Feeds a whole sidecar file to a libkestrix-feed reader and gathers what comes back through two C
 * callbacks. readJsonLines and readOnvif each keep a Reading on the stack and pass its address as
 * the sink's user pointer, so it must outlive the reader. keepFrame copies objects and cells out
 * of each batch, keepError turns each refusal into a line of text, and the filled reports are
 * returned by value.
 */
#include "sidecar_reports.h"

#include "kestrix_feed.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace {

struct Reading {
    SidecarReports reports;
    // The unit of the reader's error positions: with "byte", position 120 gives "byte 120: " and
    // then the message.
    const char* where;
};

// Every payload begins with the same placement fields.
ReportedObject reportedObject(const RV_KX_INTL_OBJECT& o) {
    const auto& p = *static_cast<const RV_KX_OBJECT_BODY*>(o.pObject);
    return {o.byClassID, o.nObjectID,  p.dwColor,    p.nCenterX,
            p.nCenterY,  p.nHalfWidth, p.nHalfHeight};
}

void keepFrame(void* user, kxf_batch* batch, uint32_t frameNo, uint32_t) {
    // operator[] makes the entry and the next line empties it, so a frame number reported twice
    // keeps its last batch alone.
    ReportedFrame& frame = static_cast<Reading*>(user)->reports.frames[frameNo];
    frame = ReportedFrame{};
    size_t count = 0;
    const RV_KX_INTL_OBJECT* objects = kxf_batch_objects(batch, &count);
    for (size_t i = 0; i < count; ++i) frame.objects.push_back(reportedObject(objects[i]));
    if (const RV_KX_MOTION_FULL* grid = kxf_batch_motion(batch)) {
        frame.motion.rows = grid->nRows;
        frame.motion.cols = grid->nCols;
        frame.motion.cells.assign(grid->pCells,
                                  grid->pCells + static_cast<size_t>(grid->nRows) * grid->nCols);
    }
}

void keepError(void* user, int, uint64_t where, const char* message) {
    auto& reading = *static_cast<Reading*>(user);
    reading.reports.errors.push_back(std::string(reading.where) + " " + std::to_string(where) +
                                     ": " + message);
}

std::string wholeFile(const std::string& path) {
    // A path that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

SidecarReports readJsonLines(const std::string& path) {
    Reading reading{{}, "line"};
    const kxf_sink sink{keepFrame, keepError, &reading};
    std::unique_ptr<kxf_json_reader, void (*)(kxf_json_reader*)> reader(kxf_json_new(&sink),
                                                                        kxf_json_free);
    const std::string bytes = wholeFile(path);
    kxf_json_feed(reader.get(), bytes.data(), bytes.size());
    kxf_json_finish(reader.get());
    return reading.reports;
}

SidecarReports readOnvif(const std::string& path, double fps) {
    Reading reading{{}, "byte"};
    const kxf_sink sink{keepFrame, keepError, &reading};
    const kxf_clock clock{0, fps, nullptr, nullptr};
    std::unique_ptr<kxf_onvif_reader, void (*)(kxf_onvif_reader*)> reader(
        kxf_onvif_new(&sink, &clock), kxf_onvif_free);
    const std::string bytes = wholeFile(path);
    kxf_onvif_feed(reader.get(), bytes.data(), bytes.size());
    return reading.reports;
}
