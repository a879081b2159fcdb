/*
 * Gives C callers integer port numbers in place of unit objects. Opening and closing go straight
 * to the registry, while calls on an open port go through withPortUnit, which looks the unit up,
 * holds a reference while the lambda runs and drops it afterwards. Arguments are translated on the
 * way in and results are narrowed to plain ints on the way out. Success is not one value
 * throughout: opening and resetting report 1, and most other calls 0.
 */
#include "kestrix.h"

#include "gl/context_resources.h"
#include "interface/port_call.h"
#include "log/os_log.h"

namespace {

constexpr int kNotOpen = -1;
constexpr int kDone = 0;

// The window id travels as a pointer's bits; queryWindowSize turns it back into a number and does
// not dereference it.
void* windowHandle(unsigned long window) { return reinterpret_cast<void*>(window); }

// The function checks the port and does nothing else.
int portCheck(int port) {
    return withPortUnit(port, kNotOpen, kDone, [](CKXDataUnit&) { return kDone; });
}

}  // namespace

extern "C" {

KX_API int KX_Startup(void) {
    // An exception from creating the registry must not cross the C boundary; startup() still runs
    // afterwards and supplies the result.
    try {
        CKXData::instance();
    } catch (...) {
    }
    return CKXData::startup();
}

KX_API void KX_Cleanup(void) {
    CKXData::cleanup();
    // Only the current context's objects can be deleted from here.
    releaseCurrentContextResources();
}

KX_API int KX_Open(int nPort) {
    try {
        // addUnit reports success as 0, which is turned round here: 1 means opened, and 0 covers
        // both a refusal and an exception.
        return CKXData::instance()->addUnit(nPort) == 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

KX_API int KX_Close(int nPort) {
    try {
        CKXData::instance()->deleteUnit(nPort);
    } catch (...) {
    }
    // The same result comes back whether the unit was deleted or the registry threw.
    return kDone;
}

KX_API int KX_InputCommonData(int nPort, int nDataType, const void* pBuffer, int nLength,
                              int nFrameNo) {
    // An exception while the data is taken in also yields 0, so -1 tells the caller only that the
    // port is not open.
    return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
        unit.InputData(static_cast<const uint8_t*>(pBuffer), nLength,
                       CKXDataUnit::TranslateDataType(nDataType), nDataType, nFrameNo);
        return kDone;
    });
}

KX_API int KX_Draw_PTS(int nPort, void* pDisplay, unsigned long hWindow, uint32_t nPTS,
                       uint32_t nFrameNo) {
    return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
        return unit.DrawPTS(pDisplay, windowHandle(hWindow), nPTS, nFrameNo);
    });
}

KX_API int KX_Draw(int nPort, void* pDisplay, unsigned long hWindow, int nUnused) {
    return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
        return unit.Draw(pDisplay, windowHandle(hWindow), nUnused);
    });
}

KX_API int KX_SetEnable(int nPort, int nDataType, int nEnable) {
    return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
        unit.Enable(CKXDataUnit::TranslateDataType(nDataType), nEnable);
        return kDone;
    });
}

KX_API int KX_SetEnableEx(int nPort, int nDataType, int nClassID, int nValue) {
    return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
        const int result = unit.EnableEx(CKXDataUnit::TranslateDataType(nDataType), nClassID, nValue);
        // Only -1 passes through; a result of 5, say, becomes 0. A caller therefore sees -1 both
        // for a closed port and for the unit's own -1.
        return result == -1 ? -1 : kDone;
    });
}

KX_API int KX_SetShapeLineType(int nPort, int nDataType, int nLineType) {
    return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
        unit.SetShapeLineType(CKXDataUnit::TranslateDataType(nDataType), nLineType);
        return kDone;
    });
}

KX_API int KX_SetShapeLineWidth(int nPort, int nDataType, int nLineWidth) {
    return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
        unit.SetShapeLineWidth(CKXDataUnit::TranslateDataType(nDataType), nLineWidth);
        return kDone;
    });
}

KX_API int KX_SetLifeCount(int nPort, int /*nDataType*/, int /*nLifeCount*/) {
    return portCheck(nPort);
}

KX_API int KX_SetPen(int nPort, int /*nDataType*/, int /*nPenStyle*/, int /*nPenWidth*/,
                     __KX_COLOR /*stColor*/) {
    return portCheck(nPort);
}

KX_API int KX_Reset(int nPort, int nDataType) {
    // The failure value is 1 as well, so a reset that throws looks the same as one that finished.
    return withPortUnit(nPort, kNotOpen, 1, [&](CKXDataUnit& unit) {
        unit.Reset(CKXDataUnit::TranslateDataType(nDataType));
        return 1;
    });
}

KX_API void KX_Clean(int nPort, int /*nUnused*/) {
    withPortUnit(nPort, kNotOpen, kDone, [](CKXDataUnit& unit) {
        unit.Clean();
        return kDone;
    });
}

// Applies to the whole process, not to a port. Only the low byte counts: 0x101 acts as 0x01, and
// 0x100 becomes 0, which silences the log.
KX_API void KX_SetLogOption(int nOption) { OS_SetLogOption(static_cast<uint8_t>(nOption & 0xFF)); }

// No stored error is read: the answer is 0 for an open port and -1 otherwise.
KX_API int KX_GetLastError(int nPort) { return portCheck(nPort); }

KX_API int KX_Refresh(int nPort, int /*nUnused*/) { return portCheck(nPort); }

KX_API void KX_Idle(int nPort) { portCheck(nPort); }

KX_API int KX_Ioctl(int nPort, int nCommand, void* pData, int nLength) {
    return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
        return unit.Ioctl(nCommand, pData, nLength);
    });
}

KX_API int KX_SetTime(int nPort, int nTime, int nUnused) {
    return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
        return unit.SetTime(static_cast<int64_t>(nTime), nUnused);
    });
}

KX_API void KX_SetShowType(int nPort, int /*nShowType*/) { portCheck(nPort); }

KX_API void KX_SetFrameNum(int nPort, int /*nFrameNo*/) { portCheck(nPort); }

}  // extern "C"
