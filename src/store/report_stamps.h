#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

// The frames whose analyser report a port has, per reported class (faces, vehicles, bodies): for
// a host whose reports are complete, the report in force decides which objects a frame shows.
// Each class keeps its last kReportLimit reports, aged as object entries are.
class ReportStamps {
public:
    static constexpr int kClasses = 3;
    static constexpr size_t kReportLimit = 256;

    struct Stamp {
        uint32_t frameNo;
        uint32_t pts;
    };

    // A class's reports are kept under its reportIndex in the object class table
    // (store/intl_class.h). Bit i of KX_REPORT.classes stands for class index i.
    static constexpr uint32_t kAllClasses = (1u << kClasses) - 1;

    // Notes a report of the classes of the mask; a frame reported again takes the newer stamp.
    // Throws std::bad_alloc when a new report cannot be kept.
    void note(uint32_t classMask, uint32_t frameNo, uint32_t pts);
    // Drops reports that an object entry of the same frame number would lose at this input.
    void age(uint32_t inputFrame, uint32_t maxAge);
    void clear();

    // The report in force for a drawn frame: the newest at or before its frame number, within
    // the frame window and with its stamp within the tolerance of the drawn PTS. False if none.
    bool inForce(int classIndex, uint32_t frameNo, uint32_t pts, uint32_t frameWindow,
                 uint32_t ptsTolerance, Stamp& stamp) const;
    // The report after `stamp`'s frame, if it lies within the window of the drawn frame.
    bool following(int classIndex, const Stamp& stamp, uint32_t frameNo, uint32_t frameWindow,
                   Stamp& next) const;

private:
    std::map<uint32_t, uint32_t> reports_[kClasses];  // frame number -> stamp
};
