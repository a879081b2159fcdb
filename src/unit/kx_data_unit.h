#pragma once

#include "drawer/base_drawer.h"
#include "kestrix.h"
#include "registry/zr_mutex.h"
#include "registry/zr_ref.h"
#include "store/frame_objects.h"
#include "store/object_store.h"
#include "unit/type_setting.h"

#include <cstdint>
#include <deque>

using MotionList = std::deque<RV_KX_MOTION_FULL*>;

// Everything one open port owns. Members are public so that tests can reach them directly.
class CKXDataUnit : public ZR_Ref<CKXDataUnit> {
public:
    explicit CKXDataUnit(int port);
    ~CKXDataUnit() override;

    // Routing called by the exported functions.
    static int TranslateDataType(int code);
    int InputData(const uint8_t* buffer, int length, int typeIndex, int code, int frameNo);
    int DrawPTS(void* display, void* window, uint32_t pts, uint32_t frameNo);
    int Draw(void* display, void* window, int unused);
    int Enable(int index, int value);
    int EnableEx(int index, int classCode, int value);
    int SetShapeLineType(int index, int value);
    int SetShapeLineWidth(int index, int value);
    int Reset(int index);
    void Clean();
    int Ioctl(int command, void* data, int length);
    int SetTime(int64_t time, int unused);

    const CKXObjectStore& objectStore() const { return objects_; }

    // Motion store and drawing.
    int parseKXMotionFullByPTS(const uint8_t* buffer, int length, int frameNo);
    void updateListKXMotionFullByPTS(MotionList& list, const RV_KX_MOTION_FULL* record);
    void clearListKXMotionFullByPTS(uint32_t frameNo, int32_t maxAge);
    void clearListKXMotionFull();
    void makeCopyOfKXMotionFull(RV_KX_MOTION_FULL*& destination, const RV_KX_MOTION_FULL* source);
    void deleteMotionFull(RV_KX_MOTION_FULL*& record);
    void drawKXMotionFullByPTS(void* display, void* window, uint32_t frameNo, uint32_t pts);

    KX_TYPE_SETTING stTypeSetting[kTypeSettingCount];
    IBaseDrawer* pDrawer = nullptr;
    ZR_Mutex mutexMotion;
    MotionList listMotionFull;
    // 0x0409 (English, United States): nothing in the interface sets it.
    uint16_t wLangID = 0x0409;

private:
    // Objects of the frame, selected with the store locked and drawn without it.
    void drawKXIfAttriByPTS(void* window, uint32_t frameNo, uint32_t pts);

    CKXObjectStore objects_;
    // Reused from frame to frame, so that a selection allocates nothing once it has warmed up.
    CKXFrameObjects frameObjects_;

    static bool validIndex(int index) { return index >= 0 && index < kTypeSettingCount; }
};
