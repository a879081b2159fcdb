#include "text/text_font_factory.h"

#include "text/font_sets.h"
#include "text/recording_font.h"
#include "text/text_lock.h"
#include "log/os_log.h"

#include <FTGL/ftgl.h>
#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

std::atomic<bool> perCallStockFont{false};
std::atomic<const char*> fontPath{KESTRIX_FONT_PATH};
std::atomic<const char*> defaultPath{KESTRIX_FONT_PATH};
// The host's file, while it is the one in use; under textLock().
std::string hostPath;

// The face fontconfig finds for the default's place, and the default it was found for; under
// textLock(). Looked up once per default.
std::string fallbackPath;
const char* fallbackFor = nullptr;

bool fontFileExists(const char* path) {
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// Rises whenever the file fonts are made from may change; under textLock().
uint32_t fontFileEpoch = 1;

// Fonts of one file and size share their glyphs' bitmaps: the key says which they are.
uint64_t faceKey(int32_t pixelSize) {
    return static_cast<uint64_t>(fontFileEpoch) << 32 | static_cast<uint32_t>(pixelSize);
}

FTFont* constructFont(const char* path, bool stockTextureFont, int32_t pixelSize) {
    if (stockTextureFont) return new (std::nothrow) FTTextureFont(path);
    return new (std::nothrow) CKXRecordingFont(path, faceKey(pixelSize));
}

// A face that covers Chinese, as fontconfig matches one for the language; empty when the best
// match does not cover it.
std::string findCjkFace() {
    std::string found;
    if (FcInit() == FcFalse) return found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-cn"));
    if (pattern == nullptr) return found;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return found;
    FcLangSet* languages = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch &&
        FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("zh-cn")) == FcLangEqual &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
        found = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
    return found;
}

// The file fonts are made from: the one set, or for a missing default the face found in its
// place. Null when there is none. Under textLock().
const char* fontFileInUse() {
    const char* path = fontPath;
    if (std::strcmp(path, defaultPath.load()) != 0 || fontFileExists(path)) return path;
    if (fallbackFor != defaultPath.load()) {
        fallbackFor = defaultPath.load();
        fallbackPath = findCjkFace();
        if (fallbackPath.empty())
            OS_OutputLine(LogLevel::Warning, LogAudience::Established,
                          "Warn | the font \"%s\" cannot be opened and fontconfig knows no face "
                          "with Chinese coverage: no text is drawn.\n",
                          path);
        else
            OS_OutputLine(LogLevel::Warning, LogAudience::Established,
                          "Warn | the font \"%s\" cannot be opened: text is drawn with \"%s\", "
                          "which fontconfig found.\n",
                          path, fallbackPath.c_str());
    }
    return fallbackPath.empty() ? nullptr : fallbackPath.c_str();
}

}  // namespace

FTFont* makeTextFont(int32_t pixelSize, bool stockTextureFont) {
    // FaceSize takes an unsigned size: a negative one would become huge, and a face left without
    // a size crashes FTGL's render.
    const char* path = fontFileInUse();
    if (pixelSize <= 0 || path == nullptr || !fontFileExists(path)) return nullptr;
    FTFont* font = nullptr;
    try {
        font = constructFont(path, stockTextureFont, pixelSize);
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

void setTextFontPath(const char* path) {
    ZR_Guard guard(&textLock());
    ++fontFileEpoch;
    fontPath = path != nullptr ? path : KESTRIX_FONT_PATH;
}

namespace {

// Under textLock(); false, and nothing changes, when the file cannot serve.
bool switchFontFile(const char* path) {
    if (path == nullptr) {
        ++fontFileEpoch;
        fontPath = defaultPath.load();
        return true;
    }
    std::string chosen;
    try {
        chosen = path;
    } catch (...) {
        return false;
    }
    // Checked as the fonts will be made: opened, a Unicode map, a size it takes.
    const char* before = fontPath;
    fontPath = chosen.c_str();
    ++fontFileEpoch;
    std::unique_ptr<FTFont> probe(makeTextFont(16, false));
    fontPath = before;
    if (!probe || !probe->CharMap(FT_ENCODING_UNICODE)) return false;
    hostPath.swap(chosen);
    fontPath = hostPath.c_str();
    return true;
}

}  // namespace

bool chooseTextFontFile(const char* path) {
    {
        ZR_Guard guard(&textLock());
        if (!switchFontFile(path)) return false;
    }
    // Out of the text lock, which a font set's holder may wait for. Frames being recorded keep
    // the pages their glyphs sample; their next texts use the new file.
    fontSets().clear();
    return true;
}

void setDefaultTextFontPathForTests(const char* path) {
    {
        ZR_Guard guard(&textLock());
        const char* chosen = path != nullptr ? path : KESTRIX_FONT_PATH;
        if (fontPath.load() == defaultPath.load()) fontPath = chosen;
        defaultPath = chosen;
        ++fontFileEpoch;
    }
    fontSets().clear();
}

void setTextFontPerCall(bool perCall) { perCallStockFont = perCall; }

bool textFontPerCall() { return perCallStockFont; }
