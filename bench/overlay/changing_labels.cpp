/*
 * Feeds a port a private copy of a heavy scene, one new frame per call, with a chosen number of
 * face labels changed each time. reportNext advances the round, lets change() write the new
 * values, stamps all records with the next frame and time, and only then hands them to the port.
 */
#include "changing_labels.h"

ChangingLabels::ChangingLabels(const HeavyScene& scene)
    : objects_(scene.objects),
      faces_(scene.faces),
      vehicles_(scene.vehicles),
      bodies_(scene.bodies),
      motion_(scene.motion),
      frameNo_(scene.frameNo),
      pts_(scene.pts) {
    // The copied records still point into the scene's arrays. They are pointed at the copies here,
    // the n-th face record at the n-th face, or the changes would never reach the port.
    size_t face = 0, vehicle = 0, body = 0;
    for (RV_KX_INTL_OBJECT& e : objects_) {
        if (e.byClassID == INTL_CLASS_FACE) e.pObject = &faces_[face++];
        if (e.byClassID == INTL_CLASS_TRAFFIC) e.pObject = &vehicles_[vehicle++];
        if (e.byClassID == INTL_CLASS_BODY) e.pObject = &bodies_[body++];
    }
}

// Each changed label gets a value of its own, stepping by one unit of what it prints (0.001, 0.1
// or 1) for every face and frame, so that no label repeats one an earlier frame showed.
void ChangingLabels::change(int labels) {
    const int faces = static_cast<int>(faces_.size());
    for (int i = 0; i < labels && i < 5 * faces; ++i) {
        RV_KX_OBJECT_FACE& face = faces_[static_cast<size_t>(i % faces)];
        // With 50 faces, face 3 in round 2 has step 103 and a score of 0.1035. 120 labels would be
        // 50 scores, 50 fuzzy values and 20 yaws.
        const int step = round_ * faces + i % faces;
        const float unit = static_cast<float>(step);
        switch (i / faces) {
            case 0: face.fScore = 0.0005f + 0.001f * unit; break;
            case 1: face.fFuzzy = 0.0005f + 0.001f * unit; break;
            case 2: face.fYaw = 0.0005f + 0.001f * unit; break;
            // The remainder keeps the size within 1 to 30000, which fits int16_t.
            case 3: face.nSize = static_cast<int16_t>(1 + step % 30000); break;
            default: face.fTemperature = 20.05f + 0.1f * static_cast<float>(step % 30000); break;
        }
    }
}

void ChangingLabels::reportNext(int port, int labels) {
    ++round_;
    change(labels);
    ++frameNo_;
    pts_ += 40;
    for (RV_KX_INTL_OBJECT& e : objects_) {
        e.nFrameNo = frameNo_;
        e.nPTS = pts_;
    }
    // Motion carries the same frame number and time as the objects, so both inputs describe one
    // frame.
    motion_.nFrameNo = frameNo_;
    motion_.nPTS = pts_;
    KX_InputCommonData(port, KX_DATATYPE_INTL, objects_.data(),
                       static_cast<int>(objects_.size() * sizeof(RV_KX_INTL_OBJECT)),
                       static_cast<int>(frameNo_));
    KX_InputCommonData(port, KX_DATATYPE_MOTION, &motion_, sizeof motion_,
                       static_cast<int>(frameNo_));
}
