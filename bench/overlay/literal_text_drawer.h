#pragma once

#include "drawer/linux_drawer.h"

class CKXDataUnit;
class IBaseDrawer;

// The OpenGL drawer with FTGL used the plain way for text: every DrawString makes a stock
// FTTextureFont, lays the text out and draws it at once in immediate mode, and releases the font
// before it returns; it measures nothing. The cost the label cache is measured against.
// Compatibility contexts only.
class LiteralTextDrawer : public CLinuxDrawer {
public:
    void DrawString(const char* text, const __KXPOINT* points, int32_t count, __KX_COLOR color,
                    int32_t fontSize) override;
    bool MeasureString(const char*, int32_t, TextExtent*) override { return false; }

private:
    void drawNow(const char* text, const __KXPOINT* points, int32_t count, __KX_COLOR color,
                 int32_t pixelSize);
};

// Swaps a literal text drawer into a port for the object's lifetime.
class LiteralTextPort {
public:
    explicit LiteralTextPort(int port);
    ~LiteralTextPort();
    LiteralTextPort(const LiteralTextPort&) = delete;
    LiteralTextPort& operator=(const LiteralTextPort&) = delete;

    bool ok() const { return unit_ != nullptr; }

private:
    LiteralTextDrawer drawer_;
    CKXDataUnit* unit_ = nullptr;
    IBaseDrawer* original_ = nullptr;
};
