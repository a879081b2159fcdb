/*
 * Sends a batch to the test port and aborts the process when the batch, its records or a reported
 * error break a rule, so that a fuzzer counts a wrong result like a crash. Readers reach these
 * checks through the callbacks of checkingSink; a caller holding a batch of its own calls
 * checkAndSend directly. openPort must have run before, because a refused send is itself a
 * failure.
 */
#include "feed_checks.h"

#include "utf8_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace feedfuzz {

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "feed batch broken: %s\n", what);
    std::abort();
}

template <size_t N>
void checkText(const char (&field)[N]) {
    // strnlen stops at N, so a field with no zero byte is caught without reading past it, and the
    // UTF-8 check sees just the text before the zero.
    const size_t length = strnlen(field, N);
    if (length == N) broken("a text fills its field without a zero byte");
    if (!kxfeed::isUtf8(field, length)) broken("a text that is not UTF-8");
}

template <typename Record>
void checkBox(const Record& r) {
    // The picture spans 0 to KX_ANALYSIS_SPACE, and one more picture is allowed on either side.
    // The edges below get one unit of slack beyond that.
    const int low = -KX_ANALYSIS_SPACE, high = 2 * KX_ANALYSIS_SPACE;
    if (r.nHalfWidth < 0 || r.nHalfHeight < 0) broken("a negative half size");
    if (r.nCenterX - r.nHalfWidth < low - 1 || r.nCenterX + r.nHalfWidth > high + 1 ||
        r.nCenterY - r.nHalfHeight < low - 1 || r.nCenterY + r.nHalfHeight > high + 1) {
        broken("a box beyond the picture widened by one picture");
    }
}

void checkRecord(const RV_KX_INTL_OBJECT& e, uint32_t frameNo, uint32_t pts) {
    if (e.pObject == nullptr) broken("a record without its payload");
    // A record keeps the low 16 bits of the PTS: 65537 sent must read back as 1.
    if (e.nFrameNo != frameNo || e.nPTS != (pts & 0xFFFF)) broken("stamps other than those sent");
    switch (e.byClassID) {
        case INTL_CLASS_FACE: {
            const auto& face = *static_cast<const RV_KX_OBJECT_FACE*>(e.pObject);
            checkBox(face);
            checkText(face.szName);
            break;
        }
        case INTL_CLASS_TRAFFIC: checkBox(*static_cast<const RV_KX_OBJECT_TRAFFIC*>(e.pObject)); break;
        case INTL_CLASS_BODY: checkBox(*static_cast<const RV_KX_OBJECT_BODY*>(e.pObject)); break;
        case INTL_CLASS_GOODS: {
            const auto& goods = *static_cast<const RV_KX_OBJECT_GOODS*>(e.pObject);
            checkBox(goods);
            checkText(goods.szName);
            break;
        }
        default: broken("a class the library does not draw");
    }
}

void onFrame(void*, kxf_batch* batch, uint32_t frameNo, uint32_t pts) {
    checkAndSend(batch, frameNo, pts);
}

void onError(void*, int code, uint64_t, const char* message) {
    checkError(code);
    if (message == nullptr || message[0] == '\0') broken("an error without a message");
}

}  // namespace

void openPort() {
    // The initializer of a static local runs on the first call alone, so later inputs find the
    // port open and enabled.
    static const bool opened = [] {
        KX_Open(kPort);
        KX_SetEnable(kPort, KX_DATATYPE_INTL, 1);
        KX_SetEnable(kPort, KX_DATATYPE_MOTION, 1);
        return true;
    }();
    (void)opened;
}

void checkAndSend(kxf_batch* batch, uint32_t frameNo, uint32_t pts) {
    // The send comes first because the records are then compared with the frame number and PTS
    // handed to it.
    if (kxf_send(batch, kPort, frameNo, pts) != KXF_OK) broken("the open port refused the batch");
    size_t count = 0;
    const RV_KX_INTL_OBJECT* records = kxf_batch_objects(batch, &count);
    if (count > KXF_MAX_OBJECTS) broken("more objects than a batch holds");
    bool goodsSeen = false;
    for (size_t i = 0; i < count; ++i) {
        checkRecord(records[i], frameNo, pts);
        if (records[i].byClassID == INTL_CLASS_GOODS) goodsSeen = true;
        else if (goodsSeen) broken("goods before another class");
    }
    if (const RV_KX_MOTION_FULL* grid = kxf_batch_motion(batch)) {
        if (grid->nRows <= 0 || grid->nCols <= 0 ||
            int64_t(grid->nRows) * grid->nCols > KXF_MAX_MOTION_CELLS) {
            broken("a grid outside the bound");
        }
        // The product is taken in 64 bits, here and in the bound above, so that large sizes cannot
        // overflow int.
        for (int64_t i = 0; i < int64_t(grid->nRows) * grid->nCols; ++i) {
            if (grid->pCells[i] > 1) broken("a cell other than 0 and 1");
        }
    }
}

void checkError(int code) {
    // Accepts KXF_ERR_PORT and whatever lies between it and KXF_OK, but not KXF_OK itself, since
    // this is called for failures.
    if (code < KXF_ERR_PORT || code >= KXF_OK) broken("an error code the header does not list");
}

kxf_sink checkingSink() { return kxf_sink{onFrame, onError, nullptr}; }

}  // namespace feedfuzz
