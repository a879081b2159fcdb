/*
 * Decodes one fuzz input into operations and hands each to a virtual method that the target
 * implements. The loop in run tries the decor tag first, then lets an operation byte choose, and
 * draws the current frame once more when the bytes run out. Settings come mostly from tables of
 * ordinary and extreme values, each picked by one byte. The stamps and the window size persist in
 * the session, so one operation affects later ones.
 */
#include "fuzz_session.h"

#include <climits>

namespace {

// Data-type codes the library does not know, among them its own internal indices 1 and 10.
const int kUnknownDataTypes[] = {0, 1, 10, 98, 100, 102, -1, INT_MIN, INT_MAX};
// The repeated 1 is a weight: three of the eight entries enable. As pick takes the byte modulo the
// table's length, adding or moving entries changes what existing inputs mean.
const int kEnableValues[] = {1, 1, 1, 0, 2, -1, 257, INT_MIN};
const int kClassCodes[] = {48, 64, 80, 81, 0, 99, 255, -1};
const int kLineTypes[] = {0, 1, 2, -1, 7, INT_MIN, INT_MAX};
const int kLineWidths[] = {3, 0, 1, 2, -3, 100, INT_MIN, INT_MAX};
// Interpolation, complete reports, both, neither, and bits the library does not know.
const int kTrackingFlags[] = {1, 2, 3, 0, 3, 2, -1, 0x7FFFFFFC};
const int kTrackingGaps[] = {0, 0, 40, 250, 1, 65535, -1, INT_MAX};
const int kReportClasses[] = {7, 7, 1, 2, 4, 0, -1, 6};
// The fuzz window's size most of the time; a full-HD and a 4K one make the large pixel sizes of
// text, and windows of no or one pixel draw into nothing.
const WindowSize kWindowSizes[] = {{320, 240},  {320, 240},   {320, 240}, {1920, 1080},
                                   {1024, 768}, {4096, 2160}, {1, 1},     {0, 0}};

FuzzSetting readSetting(FuzzReader& in) {
    // Zeroed so that fields a kind does not use have a fixed value.
    FuzzSetting setting{};
    switch (in.byte() % 7) {
        case 0:
            setting.kind = FuzzSetting::kEnable;
            setting.value = in.pick(kEnableValues);
            break;
        case 1:
            setting.kind = FuzzSetting::kEnableEx;
            setting.classCode = in.pick(kClassCodes);
            setting.value = in.pick(kEnableValues);
            break;
        case 2:
            setting.kind = FuzzSetting::kLineType;
            setting.value = in.pick(kLineTypes);
            break;
        case 3:
            setting.kind = FuzzSetting::kLineWidth;
            setting.value = in.pick(kLineWidths);
            break;
        case 4:
            setting.kind = FuzzSetting::kTracking;
            setting.value = in.pick(kTrackingFlags);
            setting.classCode = in.pick(kTrackingGaps);
            break;
        case 5:
            setting.kind = FuzzSetting::kReportComplete;
            setting.value = in.pick(kReportClasses);
            break;
        default:
            setting.kind = FuzzSetting::kEnableUnknownType;
            setting.dataType = in.pick(kUnknownDataTypes);
            setting.value = in.i32();
            break;
    }
    return setting;
}

FuzzDrop readDrop(FuzzReader& in) {
    switch (in.byte() % 3) {
        case 0: return {FuzzDrop::kReset, 0};
        case 1: return {FuzzDrop::kClean, 0};
        default: return {FuzzDrop::kResetUnknownType, in.pick(kUnknownDataTypes)};
    }
}

}  // namespace

void FuzzSession::run(FuzzReader& in) {
    while (!in.empty()) {
        // Must be tried before the operation byte is read: the tag's first byte, 0xD7 or 215, is 5
        // modulo 6 and would otherwise decode as a drop.
        if (in.skipTag(kDecorTag)) {
            FuzzDecor decor = readDecor(in);
            decorate(decor);
            continue;
        }
        switch (in.byte() % 6) {
            case 0:
            case 1:
            case 2: input(in); break;
            case 3: {
                FuzzDraw request{};
                request.frame = stamps_.frame(in);
                request.pts = stamps_.pts(in);
                // Stored before draw is called and kept afterwards, so later frames use this size
                // until another draw picks one.
                window_ = in.pick(kWindowSizes);
                request.window = window_;
                draw(request);
                break;
            }
            case 4: changeSetting(readSetting(in)); break;
            default: drop(readDrop(in)); break;
        }
    }
    // Runs even for an empty input, so each input draws at least one frame.
    drawCurrentFrame();
}

FuzzHandover FuzzSession::handOver(FuzzReader& in, int dataType, const void* records,
                                   size_t recordSize, size_t count) {
    const int frameNo = static_cast<int>(stamps_.frame(in));
    // A byte of 16 reads one more byte to pick an unknown type, while 17 keeps dataType. Past the
    // end of the input both reads give 0, which selects the table's first entry.
    const int type = in.byte() % 8 == 0 ? in.pick(kUnknownDataTypes) : dataType;
    return {frameNo, type, HostBuffer(in, records, recordSize, count)};
}
