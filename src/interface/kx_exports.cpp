/*
 * Turns the library's C calls into work on a port's CKXDataUnit. Calls for an open port go through
 * withPortUnit, which holds a reference while the lambda runs and turns an exception into a plain
 * result; startup, cleanup, open, close and the log option work without a unit. The work is
 * wrapped in a recording helper: recordedInts takes plain int arguments as a list, while recorded
 * and recordedBefore take a second lambda that fills in the record. Until KX_Open has succeeded
 * for a port, the calls that need its unit do no work.
 */
#include "kestrix.h"

#include "gl/context_resources.h"
#include "interface/port_call.h"
#include "log/os_log.h"
#include "recording/draw_target.h"
#include "recording/recorded_call.h"

using recording::Function;
using recording::recorded;
using recording::recordedInts;

namespace {

constexpr int kNotOpen = -1;
// Also passed to withPortUnit as the `failed` value, so for most port calls an exception inside
// the unit reaches the host as 0, just like success; -1 from withPortUnit itself means the port is
// not open.
constexpr int kDone = 0;

// The window id is the pointer's value, not the address of anything. queryWindowSize turns a
// handle of this form back into a number, and id 0 becomes a null handle.
void* windowHandle(unsigned long window) { return reinterpret_cast<void*>(window); }

// The function checks the port and does nothing else.
int portCheck(int port) {
    return withPortUnit(port, kNotOpen, kDone, [](CKXDataUnit&) { return kDone; });
}

}  // namespace

extern "C" {

KX_API int KX_Startup(void) {
    return recordedInts(Function::Startup, {}, [] {
        // An exception from instance() must not cross the C boundary. It is dropped here and
        // startup() still runs, so the host's result comes from startup() alone.
        try {
            CKXData::instance();
        } catch (...) {
        }
        return CKXData::startup();
    });
}

KX_API void KX_Cleanup(void) {
    recordedInts(Function::Cleanup, {}, [] {
        CKXData::cleanup();
        // Only the current context's objects can be deleted from here.
        releaseCurrentContextResources();
        return kDone;
    });
}

KX_API int KX_Open(int nPort) {
    return recordedInts(Function::Open, {nPort}, [&] {
        try {
            // Turned round for the host: addUnit's 0 becomes 1, and any other result or an
            // exception becomes 0. Success is therefore 1 here, while most other calls give 0 for
            // it.
            return CKXData::instance()->addUnit(nPort) == 0 ? 1 : 0;
        } catch (...) {
            return 0;
        }
    });
}

KX_API int KX_Close(int nPort) {
    return recordedInts(Function::Close, {nPort}, [&] {
        try {
            CKXData::instance()->deleteUnit(nPort);
        } catch (...) {
        }
        // The host gets 0 whether or not deleteUnit threw, so the result does not tell if the port
        // was open.
        return kDone;
    });
}

KX_API int KX_InputCommonData(int nPort, int nDataType, const void* pBuffer, int nLength,
                              int nFrameNo) {
    const auto work = [&] {
        return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
            // The unit gets the data type twice, translated and as the host gave it. What
            // InputData makes of the buffer is not passed on: the host sees 0 for an open port.
            unit.InputData(static_cast<const uint8_t*>(pBuffer), nLength,
                           CKXDataUnit::TranslateDataType(nDataType), nDataType, nFrameNo);
            return kDone;
        });
    };
    return recorded(Function::InputCommonData, work, [&](recording::CallRecord& record) {
        recording::putInput(record, nPort, nDataType, pBuffer, nLength, nFrameNo);
    });
}

KX_API int KX_Draw_PTS(int nPort, void* pDisplay, unsigned long hWindow, uint32_t nPTS,
                       uint32_t nFrameNo) {
    const auto work = [&] {
        return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
            // The unit's own result goes back to the host unchanged, unlike in KX_InputCommonData;
            // 0 stands in only when DrawPTS throws.
            return unit.DrawPTS(pDisplay, windowHandle(hWindow), nPTS, nFrameNo);
        });
    };
    return recorded(Function::DrawPts, work, [&](recording::CallRecord& record) {
        recording::putDraw(record, nPort, pDisplay, hWindow, nPTS, nFrameNo);
    });
}

KX_API int KX_Draw(int nPort, void* pDisplay, unsigned long hWindow, int nUnused) {
    const auto work = [&] {
        return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
            return unit.Draw(pDisplay, windowHandle(hWindow), nUnused);
        });
    };
    return recorded(Function::Draw, work, [&](recording::CallRecord& record) {
        // There is no PTS or frame number here, so nUnused takes the PTS place in the record, bit
        // for bit (-1 is kept as 4294967295), and the frame number is 0.
        recording::putDraw(record, nPort, pDisplay, hWindow, static_cast<uint32_t>(nUnused), 0);
    });
}

KX_API int KX_SetEnable(int nPort, int nDataType, int nEnable) {
    return recordedInts(Function::SetEnable, {nPort, nDataType, nEnable}, [&] {
        return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
            unit.Enable(CKXDataUnit::TranslateDataType(nDataType), nEnable);
            return kDone;
        });
    });
}

KX_API int KX_SetEnableEx(int nPort, int nDataType, int nClassID, int nValue) {
    return recordedInts(Function::SetEnableEx, {nPort, nDataType, nClassID, nValue}, [&] {
        return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
            const int result =
                unit.EnableEx(CKXDataUnit::TranslateDataType(nDataType), nClassID, nValue);
            // Only -1 is passed on as a failure; any other result, say 5, becomes 0. The host
            // cannot tell this -1 from that of a port that is not open.
            return result == -1 ? -1 : kDone;
        });
    });
}

KX_API int KX_SetShapeLineType(int nPort, int nDataType, int nLineType) {
    return recordedInts(Function::SetShapeLineType, {nPort, nDataType, nLineType}, [&] {
        return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
            unit.SetShapeLineType(CKXDataUnit::TranslateDataType(nDataType), nLineType);
            return kDone;
        });
    });
}

KX_API int KX_SetShapeLineWidth(int nPort, int nDataType, int nLineWidth) {
    return recordedInts(Function::SetShapeLineWidth, {nPort, nDataType, nLineWidth}, [&] {
        return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
            unit.SetShapeLineWidth(CKXDataUnit::TranslateDataType(nDataType), nLineWidth);
            return kDone;
        });
    });
}

KX_API int KX_SetLifeCount(int nPort, int nDataType, int nLifeCount) {
    // The count goes into the recorded arguments only; the unit is not told of it.
    return recordedInts(Function::SetLifeCount, {nPort, nDataType, nLifeCount},
                        [&] { return portCheck(nPort); });
}

KX_API int KX_SetPen(int nPort, int nDataType, int nPenStyle, int nPenWidth, __KX_COLOR stColor) {
    return recorded(Function::SetPen, [&] { return portCheck(nPort); },
                    [&](recording::CallRecord& record) {
                        recording::putPen(record, nPort, nDataType, nPenStyle, nPenWidth, stColor);
                    });
}

KX_API int KX_Reset(int nPort, int nDataType) {
    return recordedInts(Function::Reset, {nPort, nDataType}, [&] {
        // Here 1 is both the normal result and the one after an exception, so a port that is not
        // open is the only case that gives something else, -1.
        return withPortUnit(nPort, kNotOpen, 1, [&](CKXDataUnit& unit) {
            unit.Reset(CKXDataUnit::TranslateDataType(nDataType));
            return 1;
        });
    });
}

KX_API void KX_Clean(int nPort, int nUnused) {
    recordedInts(Function::Clean, {nPort, nUnused}, [&] {
        // The -1 of a port that is not open ends at recordedInts: the host's call returns void.
        return withPortUnit(nPort, kNotOpen, kDone, [](CKXDataUnit& unit) {
            unit.Clean();
            return kDone;
        });
    });
}

KX_API void KX_SetLogOption(int nOption) {
    recordedInts(Function::SetLogOption, {nOption}, [&] {
        // Only the low byte holds option bits: 265 (0x109) is stored as 9, the master switch with
        // warnings only. No port is involved, as the option is shared by the whole process.
        OS_SetLogOption(static_cast<uint8_t>(nOption & 0xFF));
        return kDone;
    });
}

KX_API int KX_GetLastError(int nPort) {
    // No stored error is looked up: 0 says that the port is open, -1 that it is not.
    return recordedInts(Function::GetLastError, {nPort}, [&] { return portCheck(nPort); });
}

KX_API int KX_Refresh(int nPort, int nUnused) {
    return recordedInts(Function::Refresh, {nPort, nUnused}, [&] { return portCheck(nPort); });
}

KX_API void KX_Idle(int nPort) {
    recordedInts(Function::Idle, {nPort}, [&] { return portCheck(nPort); });
}

KX_API int KX_Ioctl(int nPort, int nCommand, void* pData, int nLength) {
    // The recording's own commands are the process's, and not recorded.
    if (recording::isRecordingCommand(nCommand))
        return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit&) {
            // The unit is not used, but the port must still be open: otherwise the host gets -1
            // and the command does not run.
            return recording::runRecordingIoctl(nPort, nCommand, pData, nLength);
        });
    const auto work = [&] {
        return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
            return unit.Ioctl(nCommand, pData, nLength);
        });
    };
    return recording::recordedBefore(Function::Ioctl, work, [&](recording::CallRecord& record) {
        recording::putIoctl(record, nPort, nCommand, pData, nLength);
    });
}

KX_API int KX_SetTime(int nPort, int nTime, int nUnused) {
    return recordedInts(Function::SetTime, {nPort, nTime, nUnused}, [&] {
        return withPortUnit(nPort, kNotOpen, kDone, [&](CKXDataUnit& unit) {
            // Widened with its sign, so a time of -1 reaches the unit as -1 and not as a large
            // positive number.
            return unit.SetTime(static_cast<int64_t>(nTime), nUnused);
        });
    });
}

KX_API void KX_SetShowType(int nPort, int nShowType) {
    recordedInts(Function::SetShowType, {nPort, nShowType}, [&] { return portCheck(nPort); });
}

KX_API void KX_SetFrameNum(int nPort, int nFrameNo) {
    recordedInts(Function::SetFrameNum, {nPort, nFrameNo}, [&] { return portCheck(nPort); });
}

}  // extern "C"
