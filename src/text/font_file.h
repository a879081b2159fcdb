#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

// A font file's bytes, read whole once: faces are made from this copy and never from the file,
// so that a file truncated or rewritten while fonts use it changes none of them (FreeType would
// otherwise read it through a map at every new glyph, and a map cut short ends the process with
// SIGBUS). Shared by every font made from it and by the font factory while the file is in use.
struct CKXFontFile {
    std::string path;
    std::unique_ptr<unsigned char[]> bytes;
    size_t size = 0;
};

using SharedFontFile = std::shared_ptr<const CKXFontFile>;

// A font's hold on its file, as a base before the FTFont one: the bytes then outlive the face
// made from them, which FreeType reads until it is closed.
struct FontFileHold {
    explicit FontFileHold(SharedFontFile held) : file(std::move(held)) {}
    SharedFontFile file;
};
