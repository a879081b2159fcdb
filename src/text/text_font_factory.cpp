#include "text/text_font_factory.h"

#include "text/recording_font.h"

#include <FTGL/ftgl.h>

#include <atomic>
#include <cstdio>
#include <new>

namespace {

std::atomic<bool> perCallStockFont{false};
std::atomic<const char*> fontPath{KESTRIX_FONT_PATH};

bool fontFileExists(const char* path) {
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

FTFont* constructFont(const char* path, bool stockTextureFont) {
    if (stockTextureFont) return new (std::nothrow) FTTextureFont(path);
    return new (std::nothrow) CKXRecordingFont(path);
}

}  // namespace

FTFont* makeTextFont(int32_t pixelSize, bool stockTextureFont) {
    // FaceSize takes an unsigned size: a negative one would become huge, and a face left without
    // a size crashes FTGL's render.
    const char* path = fontPath;
    if (pixelSize <= 0 || !fontFileExists(path)) return nullptr;
    FTFont* font = nullptr;
    try {
        font = constructFont(path, stockTextureFont);
        if (font == nullptr) return nullptr;
        // A face that did not open leaves FTGL without a glyph list, which CharMap would use.
        if (font->Error() != 0) {
            delete font;
            return nullptr;
        }
        font->CharMap(FT_ENCODING_UNICODE);
        if (!font->FaceSize(static_cast<unsigned int>(pixelSize), 72)) {
            delete font;
            return nullptr;
        }
        font->Depth(10.0f);
        font->Outset(0.0f, 0.0f);
        return font;
    } catch (...) {
        delete font;
        return nullptr;
    }
}

const char* textFontPath() { return fontPath; }

void setTextFontPath(const char* path) { fontPath = path != nullptr ? path : KESTRIX_FONT_PATH; }

void setTextFontPerCall(bool perCall) { perCallStockFont = perCall; }

bool textFontPerCall() { return perCallStockFont; }
