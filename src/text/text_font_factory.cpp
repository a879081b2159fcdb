#include "text/text_font_factory.h"

#include "text/font_file.h"
#include "text/font_sets.h"
#include "text/recording_font.h"
#include "text/text_lock.h"
#include "log/os_log.h"

#include <FTGL/ftgl.h>
#include <fontconfig/fontconfig.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// The path fonts are made from, for warnings (textFontPath()); a host's points into its file's
// bytes, kept until every font set was let go once after the file went out of use.
std::atomic<const char*> fontPath{KESTRIX_FONT_PATH};
std::atomic<const char*> defaultPath{KESTRIX_FONT_PATH};
// The bytes fonts are made from: a host's file as it was read when chosen, or the default's, read
// at the first font; under textLock().
SharedFontFile fileInUse;

// The face fontconfig finds for the default's place, and the default it was found for; under
// textLock(). Looked up once per default.
std::string fallbackPath;
const char* fallbackFor = nullptr;

// No real face comes near; a file beyond it is refused rather than read.
constexpr off_t kMaxFontFileBytes = off_t{256} << 20;

// Regular files only, opened so that nothing blocks (a FIFO, a device) and looked at before a
// byte is read. A file that shrinks while it is read keeps what was read. Null when the file
// cannot serve. Takes no lock.
SharedFontFile readFontFile(const char* path) {
    struct stat named;
    if (path == nullptr || stat(path, &named) != 0 || !S_ISREG(named.st_mode)) return nullptr;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::shared_ptr<CKXFontFile> file;
    struct stat opened;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_size > 0 &&
        opened.st_size <= kMaxFontFileBytes) {
        try {
            file = std::make_shared<CKXFontFile>();
            file->path = path;
            file->bytes.reset(new unsigned char[static_cast<size_t>(opened.st_size)]);
        } catch (...) {
            file.reset();
        }
    }
    const size_t wanted = file ? static_cast<size_t>(opened.st_size) : 0;
    while (file && file->size < wanted) {
        const ssize_t got = read(fd, file->bytes.get() + file->size, wanted - file->size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        file->size += static_cast<size_t>(got);
    }
    close(fd);
    if (!file || file->size == 0) return nullptr;
    return file;
}

// Rises whenever the file fonts are made from may change; under textLock().
uint32_t fontFileEpoch = 1;

// Fonts of one file and size share their glyphs' bitmaps: the key says which they are.
uint64_t faceKey(int32_t pixelSize) {
    return static_cast<uint64_t>(fontFileEpoch) << 32 | static_cast<uint32_t>(pixelSize);
}

// Text for a stock FTGL font, whose character map holds codes up to U+FFFF only: a code beyond
// it is given as U+FFFF, which no face maps, and draws the missing glyph. So is the character
// after the text, which FTGL reads for its kerning.
class StockFontText {
public:
    StockFontText(const wchar_t* text, int length) : units_(text) {
        const wchar_t* end = text + (length >= 0 ? length : std::wcslen(text)) + 1;
        if (std::none_of(text, end, beyondMap)) return;
        copy_.assign(text, end);
        std::replace_if(copy_.begin(), copy_.end(), beyondMap, static_cast<wchar_t>(0xFFFF));
        units_ = copy_.data();
    }
    const wchar_t* units() const { return units_; }

private:
    static bool beyondMap(wchar_t unit) { return static_cast<uint32_t>(unit) > 0xFFFF; }
    const wchar_t* units_;
    std::vector<wchar_t> copy_;
};

// FTGL's stock texture font, holding its file's bytes as long as its face.
class CKXHeldTextureFont : private FontFileHold, public FTTextureFont {
public:
    explicit CKXHeldTextureFont(SharedFontFile held)
        : FontFileHold(std::move(held)),
          FTTextureFont(FontFileHold::file->bytes.get(), FontFileHold::file->size) {}

    using FTTextureFont::Advance;
    using FTTextureFont::BBox;
    using FTTextureFont::Render;
    FTPoint Render(const wchar_t* text, int length = -1, FTPoint position = FTPoint(),
                   FTPoint spacing = FTPoint(), int renderMode = FTGL::RENDER_ALL) override {
        const StockFontText stock(text, length);
        return FTTextureFont::Render(stock.units(), length, position, spacing, renderMode);
    }
    float Advance(const wchar_t* text, int length = -1, FTPoint spacing = FTPoint()) override {
        const StockFontText stock(text, length);
        return FTTextureFont::Advance(stock.units(), length, spacing);
    }
    FTBBox BBox(const wchar_t* text, int length = -1, FTPoint position = FTPoint(),
                FTPoint spacing = FTPoint()) override {
        const StockFontText stock(text, length);
        return FTTextureFont::BBox(stock.units(), length, position, spacing);
    }
};

FTFont* constructFont(const SharedFontFile& file, bool stockTextureFont, int32_t pixelSize) {
    if (stockTextureFont) return new (std::nothrow) CKXHeldTextureFont(file);
    return new (std::nothrow) CKXRecordingFont(file, faceKey(pixelSize));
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

// The face fontconfig finds in place of a default that cannot be read, named once a default in a
// warning; null when there is none. Under textLock().
SharedFontFile readFallbackFile() {
    const char* path = defaultPath.load();
    if (fallbackFor != path) {
        fallbackFor = path;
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
    return fallbackPath.empty() ? nullptr : readFontFile(fallbackPath.c_str());
}

// The bytes fonts are made from, read the first time they are asked for: the file set, or for a
// default that cannot be read the face found in its place. Null when there is none. A host's
// file was read when chosen, so only the default's place is ever filled. Under textLock().
const SharedFontFile& fontFileInUse() {
    if (fileInUse) return fileInUse;
    const char* path = fontPath;
    fileInUse = readFontFile(path);
    if (!fileInUse && std::strcmp(path, defaultPath.load()) == 0) fileInUse = readFallbackFile();
    return fileInUse;
}

// A font of the file, set up as all text is drawn with; null when the face refuses it.
FTFont* makeFontFrom(const SharedFontFile& file, int32_t pixelSize, bool stockTextureFont) {
    // FaceSize takes an unsigned size: a negative one would become huge, and a face left without
    // a size crashes FTGL's render.
    if (pixelSize <= 0 || !file) return nullptr;
    FTFont* font = nullptr;
    try {
        font = constructFont(file, stockTextureFont, pixelSize);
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

}  // namespace

FTFont* makeTextFont(int32_t pixelSize, bool stockTextureFont) {
    if (pixelSize <= 0) return nullptr;
    return makeFontFrom(fontFileInUse(), pixelSize, stockTextureFont);
}

const char* textFontPath() { return fontPath; }

void setTextFontPath(const char* path) {
    ZR_Guard guard(&textLock());
    ++fontFileEpoch;
    fileInUse.reset();
    fontPath = path != nullptr ? path : KESTRIX_FONT_PATH;
}

namespace {

// Checked as the fonts will be made: a face, a Unicode map, a size it takes. Under textLock().
bool usableFontFile(const SharedFontFile& file) {
    ++fontFileEpoch;
    std::unique_ptr<FTFont> probe(makeFontFrom(file, 16, false));
    return probe && probe->CharMap(FT_ENCODING_UNICODE);
}

// The file fonts are made from from now on; what was in use before, for the caller to let go of.
// Under textLock().
SharedFontFile switchFontFile(SharedFontFile file) {
    ++fontFileEpoch;
    fontPath = file ? file->path.c_str() : defaultPath.load();
    std::swap(fileInUse, file);
    return file;
}

}  // namespace

bool chooseTextFontFile(const char* path) {
    // Read with no lock held: draws wait for none of it, and a file that cannot serve is refused
    // here, the default's place never taken for it.
    SharedFontFile file;
    if (path != nullptr) {
        file = readFontFile(path);
        if (!file) return false;
    }
    SharedFontFile before;
    {
        ZR_Guard guard(&textLock());
        if (file && !usableFontFile(file)) return false;
        before = switchFontFile(std::move(file));
    }
    // Out of the text lock, which a font set's holder may wait for. Frames being recorded keep
    // the pages their glyphs sample; their next texts use the new file. The path textFontPath()
    // gave for the file before goes with `before`, after this: who read it held a set or the text
    // lock, and every set was let go once since.
    fontSets().clear();
    return true;
}

void setDefaultTextFontPathForTests(const char* path) {
    SharedFontFile before;
    {
        ZR_Guard guard(&textLock());
        const char* chosen = path != nullptr ? path : KESTRIX_FONT_PATH;
        if (fontPath.load() == defaultPath.load()) {
            fontPath = chosen;
            before = std::move(fileInUse);
            fileInUse.reset();
        }
        defaultPath = chosen;
        ++fontFileEpoch;
    }
    fontSets().clear();
}

