#include "render/label_text.h"
#include "render/overlay_common.h"

namespace {

constexpr uint16_t kLangChinesePrc = 0x0804;

// The text drawer reads UTF-8: Chinese typesetting uses the one-character Celsius sign,
// everything else a degree sign followed by C.
void temperatureRow(ObjectOverlay& overlay, uint16_t langID, float temperature) {
    // The temperature row passes twice the font size where the other packed rows pass it once: 30
    // for a font size of 15.
    const int32_t doubleSize = 2 * overlay.fontSize();
    const double value = static_cast<double>(temperature);
    // The match is exact: another Chinese identifier such as 0x0404 takes the two-character form.
    if (langID == kLangChinesePrc)
        overlay.packedRow(doubleSize, "%0.1f\u2103", value);
    else
        overlay.packedRow(doubleSize, "%0.1f\u00B0C", value);
}

}  // namespace

void drawIntlPayload(IBaseDrawer& drawer, const ObjectStyle& style,
                     const RV_KX_OBJECT_FACE* payload, float sx, float sy) {
    const uint16_t langID = style.langID;
    drawObjectOverlay(
        "Info | Enter drawKXIfAtrri_Face.\n", drawer, style, kFaceOverlay, payload, sx, sy,
        [langID](const RV_KX_OBJECT_FACE& face, ObjectOverlay& overlay) {
            const int32_t size = overlay.fontSize();
            // long is 64 bits here: the unsigned number prints whole.
            if (getMaskEnable(face.byShowMask, 1))
                overlay.spacedRow("ID=%ld", static_cast<long>(face.nID));
            if (getMaskEnable(face.byShowMask, 2)) overlay.box();
            if (getMaskEnable(face.byShowMask, 3)) overlay.spacedRow("CONF=%d", face.byConfidence);
            if (getMaskEnable(face.byShowMask, 4)) overlay.spacedRow("QLTY=%d", face.byQuality);
            if (getMaskEnable(face.byShowMask, 5))
                overlay.packedRow(size, "Y=%0.3f P=%0.3f R=%0.3f", static_cast<double>(face.fYaw),
                                  static_cast<double>(face.fPitch),
                                  static_cast<double>(face.fRoll));
            if (getMaskEnable(face.byShowMask, 6))
                overlay.packedRow(size, "FUZZY=%0.3f", static_cast<double>(face.fFuzzy));
            if (getMaskEnable(face.byShowMask, 7)) overlay.packedRow(size, "SIZE=%d", face.nSize);
            if (getMaskEnable(face.byShowMask, 8))
                overlay.packedRow(size, "SCROE=%0.3f", static_cast<double>(face.fScore));

            OS_OutputDebugString(
                "mask fe = %x, name = %.*s.\n", static_cast<unsigned>(face.byShowMaskEx),
                static_cast<int>(boundedNameLength(face.szName, sizeof face.szName)), face.szName);
            if (getMaskEnable(face.byShowMaskEx, 1)) overlay.nameBand(face.szName, size);
            if (getMaskEnable(face.byShowMaskEx, 2))
                temperatureRow(overlay, langID, face.fTemperature);
        });
}
