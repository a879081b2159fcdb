#pragma once

#include "drawer/base_drawer.h"
#include "kestrix.h"
#include "registry/zr_mutex.h"
#include "registry/zr_ref.h"
#include "unit/type_setting.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>

// Oldest entry at the front, newest at the back.
using IntlHistory = std::deque<RV_KX_INTL_OBJECT*>;
using GoodsBatch = std::deque<RV_KX_INTL_OBJECT*>;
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

    // Intelligent-object record (called with mutexIntl held).
    void makeCopyOfKXIfData(RV_KX_INTL_OBJECT*& destination, const RV_KX_INTL_OBJECT* source);
    void deleteKXIfAttri(RV_KX_INTL_OBJECT*& object);

    // Object keys.
    static std::string GenerateObjectKey(int objectID, int classID);
    static int GetObjectIDFromObjectKey(const std::string& key);
    static int GetClassIDFromObjectKey(const std::string& key);
    static bool IsObjectKeyValid(const std::string& key);

    // Object history store.
    int parseKXIfAttriByPTS(const uint8_t* buffer, int length, int frameNo);
    void updateListKXIfAttriByPTS(IntlHistory& history, const RV_KX_INTL_OBJECT* object);
    void clearMapListKXIfAttriByPTS(uint32_t frameNo, int32_t maxAge);
    void clearAllMapListKXIfAttri();
    void clearAllGoodsBatches();

    // Selection and dispatch.
    void drawKXIfAttriByPTS(void* display, void* window, uint32_t frameNo, uint32_t pts);
    void drawKXIfGoodsAttriByPTS(void* display, void* window, uint32_t frameNo, uint32_t pts,
                                 float sx, float sy);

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
    ZR_Mutex mutexIntl;
    ZR_Mutex mutexMotion;
    std::map<std::string, IntlHistory> mapIntlByKey;
    std::map<int32_t, GoodsBatch> mapGoodsByPTS;
    MotionList listMotionFull;
    // 0x0409 (English, United States): nothing in the interface sets it.
    uint16_t wLangID = 0x0409;

private:
    static bool validIndex(int index) { return index >= 0 && index < kTypeSettingCount; }
};
