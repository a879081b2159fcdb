// The ONVIF reader's records: frame descriptions to batches, stamped and handed out.

#include "onvif_records.h"

#include "box_mapping.h" // decimal
#include "cell_bitmap.h"
#include "onvif_rules.h"
#include "onvif_space.h"
#include "record_builder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kxfeed {

namespace {

// The class a type names, 0 for types the library has no class for.
uint8_t classOfType(const std::string& type) {
    // Names are matched exactly, case included. A plate shares the vehicle class, so addOfClass
    // sends it out as a vehicle; an object that gets 0 is skipped by addObject.
    if (type == "Face") return INTL_CLASS_FACE;
    if (type == "Human") return INTL_CLASS_BODY;
    // "Vehical" is the spelling of the first schema version.
    if (type == "Vehicle" || type == "Vehical" || type == "LicensePlate") return INTL_CLASS_TRAFFIC;
    return 0;
}

// The most likely candidate wins; the first of equals.
const OnvifCandidate& mostLikely(const std::vector<OnvifCandidate>& candidates) {
    // The list must not be empty; addObject checks that before calling.
    const OnvifCandidate* best = &candidates[0];
    for (const OnvifCandidate& c : candidates) {
        // The strict comparison keeps the earlier of equals: of likelihoods 0.4, 0.7 and 0.7, the
        // second candidate is chosen.
        if (c.likelihood > best->likelihood) best = &c;
    }
    return *best;
}

// The mapping may swap the order of two edges, as a negative scale does, so the corner is taken
// from the smaller values and the size from the distance. Edges mapped to 0.75 and 0.25 give a
// start of 0.25 and a size of 0.5.
kxf_box analysisBox(const OnvifTransformation& t, const OnvifObject& object) {
    const double x1 = analysisX(t, object.left), x2 = analysisX(t, object.right);
    const double y1 = analysisY(t, object.top), y2 = analysisY(t, object.bottom);
    return kxf_box{KXF_SPACE_ANALYSIS, std::min(x1, x2), std::min(y1, y2),
                   std::abs(x2 - x1), std::abs(y2 - y1), 0, 0};
}

int addOfClass(kxf_batch& batch, uint8_t classID, const kxf_object& common, float score,
               const std::string& plate) {
    // Faces and bodies take the score, a vehicle the plate text instead. Whatever is neither face
    // nor body ends as a vehicle, so class 0 must be sorted out by the caller.
    if (classID == INTL_CLASS_FACE) {
        kxf_face_info info{};
        info.score = score;
        return addFace(batch, common, info, std::string());
    }
    if (classID == INTL_CLASS_BODY) return addBody(batch, common, score);
    return addVehicle(batch, common, 0, plate);
}

std::string refusalMessage(int status, const OnvifObject& object) {
    const std::string place = objectPlace(object.id);
    // The numbers shown are the stream's own, so they can be found in the document, although the
    // range is judged after the transformation.
    if (status == KXF_ERR_RANGE) {
        return place + "tt:BoundingBox left " + decimal(object.left) + " top " +
               decimal(object.top) + " right " + decimal(object.right) + " bottom " +
               decimal(object.bottom) +
               ", after the frame's tt:Transformation, lies outside -3..3 (ONVIF's -1..1 "
               "widened by one picture on every side)";
    }
    if (status == KXF_ERR_TEXT) return place + "tt:PlateNumber is not UTF-8 without zero bytes";
    if (status == KXF_ERR_FULL) {
        return place + "more objects than a batch holds (KXF_MAX_OBJECTS, " +
               std::to_string(KXF_MAX_OBJECTS) + ")";
    }
    return place + builderMessage(status);
}

}  // namespace

// endFrame clears the batch too, but a frame dropped before its end does not get there; clearing
// here keeps its objects out of the next frame.
void OnvifRecords::startFrame() { clearBatch(*batch_); }

void OnvifRecords::addObject(const OnvifObject& object, OnvifFrame& frame) {
    // An object without a box or a class is left out silently; it does not fault the frame.
    if (!object.hasBox || object.candidates.empty()) return;
    const OnvifCandidate& best = mostLikely(object.candidates);
    const uint8_t classID = classOfType(best.type);
    if (classID == 0) return;
    const ClassStyle& style = styles_.of(classID);
    kxf_object common{};
    common.id = object.id;
    // The box uses the transformation the frame holds at this call; one read later does not change
    // objects already added.
    common.box = analysisBox(frame.transformation, object);
    common.show = style.show;
    common.color = style.color;
    // The clamp keeps the value within what a float can hold, since converting a double beyond
    // that range is undefined.
    const auto score = static_cast<float>(std::clamp(best.likelihood, -1e30, 1e30));
    const int status = addOfClass(*batch_, classID, common, score, object.plate);
    // One refused object costs the whole frame: endFrame sees the fault and reports it instead of
    // handing out the batch.
    if (status != KXF_OK) frame.fault.note(status, refusalMessage(status, object));
}

// The value is unpacked in steps: base64 to packed bytes, PackBits to a bitmap of one bit a cell,
// then the bitmap to the cells that setMotion takes.
void OnvifRecords::addActiveCells(const char* value, OnvifFrame& frame) {
    std::vector<uint8_t> packed, bitmap;
    if (value == nullptr || !decodeBase64(value, packed)) {
        frame.fault.note(KXF_ERR_SYNTAX, "ActiveCells Value " + shownValue(value) + " is not base64");
        return;
    }
    // Rows and columns are set together, so rows of 0 means that no layout has been given yet.
    if (cellRows_ == 0) {
        frame.fault.note(KXF_ERR_SCHEMA, "ActiveCells without a cell layout: a tt:CellLayout with "
                                         "Columns and Rows must come first, or kxf_onvif_set_cells");
        return;
    }
    // The bits are rounded up to whole bytes: 18 rows of 22 columns are 396 bits, and (396 + 7) /
    // 8 gives 50 bytes.
    const size_t bytes = (static_cast<size_t>(cellRows_) * cellCols_ + 7) / 8;
    if (!unpackBits(packed, bytes, bitmap)) {
        frame.fault.note(KXF_ERR_SYNTAX, "ActiveCells Value " + shownValue(value) +
                                             ": a PackBits run reads past the decoded bytes");
        return;
    }
    const std::vector<uint8_t> cells = cellsOfBitmap(bitmap, cellRows_, cellCols_);
    const int status = setMotion(*batch_, cellRows_, cellCols_, cells.data());
    if (status == KXF_ERR_FULL) {
        frame.fault.note(status, "a second ActiveCells in the tt:Frame (a frame has one grid)");
    } else if (status != KXF_OK) {
        frame.fault.note(status, builderMessage(status));
    }
}

void OnvifRecords::endFrame(OnvifFrame& frame) {
    uint32_t frameNo = 0, pts = 0;
    // stamp may note a fault of its own, which is why the code is tested again after it. A frame
    // already at fault is not stamped, so it cannot set the clock's origin.
    if (frame.fault.code == KXF_OK) stamp(frame, frameNo, pts);
    if (frame.fault.code != KXF_OK) {
        outlet_.error(frame.fault.code, frame.start, frame.fault.message);
    } else {
        outlet_.frame(*batch_, frameNo, pts);
    }
    clearBatch(*batch_);
}

void OnvifRecords::endRules(const OnvifRuleSet& rules) {
    // A copy, because the set is const and rulesToShapes may add a fault. One bad rule means an
    // error for the set and no shapes from it.
    OnvifFault fault = rules.fault;
    if (fault.code == KXF_OK) rulesToShapes(rules, *shapes_, fault);
    if (fault.code != KXF_OK) {
        outlet_.error(fault.code, rules.start, fault.message);
    } else {
        outlet_.shapes(*shapes_);
    }
    clearShapes(*shapes_);
}

void OnvifRecords::endEvent(OnvifEvent& event) {
    // Other topics are dropped before their faults are looked at, so a bad time in an unrelated
    // notification is not reported.
    if (!isRuleTopic(event.topic) || !event.hasMessage) return;
    OnvifFrame& message = event.message;
    if (message.fault.code == KXF_OK && event.rule.empty()) {
        message.fault.note(KXF_ERR_SCHEMA, "a notification of topic " +
                                               shownValue(event.topic.c_str()) +
                                               " names no rule (a tt:Source tt:SimpleItem "
                                               "Name=\"Rule\")");
    }
    uint32_t frameNo = 0, pts = 0;
    if (message.fault.code == KXF_OK) stamp(message, frameNo, pts);
    if (message.fault.code != KXF_OK) {
        outlet_.error(message.fault.code, message.start, message.fault.message);
        return;
    }
    outlet_.event(kxf_onvif_rule_id(event.rule.c_str()), frameNo, pts);
}

// UtcTime to frame number and PTS: by the host's map, or at the clock's rate from its origin.
void OnvifRecords::stamp(OnvifFrame& frame, uint32_t& frameNo, uint32_t& pts) {
    if (clock_.map != nullptr) {
        if (clock_.map(clock_.user, frame.utc, &frameNo, &pts) != KXF_OK) {
            frame.fault.note(KXF_ERR_RANGE, "the host's clock refused UtcTime " +
                                                shownValue(frame.utcText.c_str()));
        }
        return;
    }
    if (!originSet_) {
        // An originUtc of 0 stands for no origin: the first time stamped becomes it and gets frame
        // 0. Frames and events share this origin, whichever comes first.
        origin_ = clock_.originUtc != 0 ? clock_.originUtc : frame.utc;
        originSet_ = true;
    }
    const double since = frame.utc - origin_;
    // At 25 frames a second, 2.04 seconds after the origin is frame 51. Without a map,
    // kxf_onvif_new has made sure that fps is finite and above 0.
    const double frames = std::round(since * clock_.fps);
    // The negated test also refuses a NaN. The upper bound is the largest uint32_t, checked before
    // the cast because converting a larger double is undefined.
    if (!(since >= 0) || frames > 4294967295.0) {
        frame.fault.note(KXF_ERR_RANGE, "UtcTime " + shownValue(frame.utcText.c_str()) +
                                            " lies before the clock's origin, or 2^32 frames or "
                                            "more after it");
        return;
    }
    frameNo = static_cast<uint32_t>(frames);
    // The PTS comes from the unrounded seconds, not from the frame number.
    pts = kxf_pts_from_seconds(since);
}

}  // namespace kxfeed
