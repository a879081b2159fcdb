#pragma once

#include "frame_record.h"

#include <map>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

// The same lines and texts drawn on the CPU, as a player that composites overlay bitmaps would:
// cairo into an ARGB image of the window's size, cleared first, text through cairo's FreeType
// backend with the library's font file at the same pixel sizes.
class CairoPeer {
public:
    CairoPeer(const FrameRecord& record, int width, int height);
    ~CairoPeer();
    CairoPeer(const CairoPeer&) = delete;
    CairoPeer& operator=(const CairoPeer&) = delete;

    bool ok() const { return ok_; }
    void draw() const;

private:
    const FrameRecord& record_;
    int height_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cairo_ = nullptr;
    cairo_font_face_t* fontFace_ = nullptr;
    std::map<int32_t, cairo_scaled_font_t*> fonts_;
    bool ok_ = false;
};
