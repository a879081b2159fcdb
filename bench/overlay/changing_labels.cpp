#include "changing_labels.h"

ChangingLabels::ChangingLabels(const HeavyScene& scene)
    : objects_(scene.objects),
      faces_(scene.faces),
      vehicles_(scene.vehicles),
      bodies_(scene.bodies),
      motion_(scene.motion),
      frameNo_(scene.frameNo),
      pts_(scene.pts) {
    size_t face = 0, vehicle = 0, body = 0;
    for (RV_KX_INTL_OBJECT& e : objects_) {
        if (e.byClassID == INTL_CLASS_FACE) e.pObject = &faces_[face++];
        if (e.byClassID == INTL_CLASS_TRAFFIC) e.pObject = &vehicles_[vehicle++];
        if (e.byClassID == INTL_CLASS_BODY) e.pObject = &bodies_[body++];
    }
}

// Values step by one unit of what the label prints (0.001, or 1), so a label repeats only after
// a thousand frames (a hundred for confidence and quality), long after the cache let it go.
void ChangingLabels::change(int labels) {
    const int faces = static_cast<int>(faces_.size());
    for (int i = 0; i < labels && i < 5 * faces; ++i) {
        RV_KX_OBJECT_FACE& face = faces_[static_cast<size_t>(i % faces)];
        const int step = (round_ + i) % 1000;
        switch (i / faces) {
            case 0: face.fScore = 0.0005f + 0.001f * static_cast<float>(step); break;
            case 1: face.fFuzzy = 0.0005f + 0.001f * static_cast<float>(step); break;
            case 2: face.fYaw = -0.4995f + 0.001f * static_cast<float>(step); break;
            case 3: face.byConfidence = static_cast<uint8_t>(step % 100); break;
            default: face.byQuality = static_cast<uint8_t>(step % 100); break;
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
    motion_.nFrameNo = frameNo_;
    motion_.nPTS = pts_;
    KX_InputCommonData(port, KX_DATATYPE_INTL, objects_.data(),
                       static_cast<int>(objects_.size() * sizeof(RV_KX_INTL_OBJECT)),
                       static_cast<int>(frameNo_));
    KX_InputCommonData(port, KX_DATATYPE_MOTION, &motion_, sizeof motion_,
                       static_cast<int>(frameNo_));
}
