// Placeholder bodies until the OpenGL drawer lands: nothing here draws yet.
#include "drawer/linux_drawer.h"

#include <new>

CLinuxDrawer::CLinuxDrawer() {
    pCurPen = new __KX_PEN{3, {0.0f, 0.0f, 0.0f}};
    SetDrawPen(nullptr);
}

CLinuxDrawer::~CLinuxDrawer() { delete pCurPen; }

void CLinuxDrawer::SetupDrawer(void*, void*) {}
void CLinuxDrawer::CleanDrawer() {}
void CLinuxDrawer::GetDrawClientRect(void*, __KX_RECT*) {}
void CLinuxDrawer::GetDrawWindowRect(void*, __KX_RECT* rect) {
    *rect = {0.0f, static_cast<float>(nHeight), static_cast<float>(nWidth), 0.0f};
}
__KX_PEN* CLinuxDrawer::CreateDrawPen(int32_t, int32_t width, __KX_COLOR color) {
    return new __KX_PEN{width, color};
}
void CLinuxDrawer::DestroyDrawPen(__KX_PEN* pen) { delete pen; }
__KX_PEN* CLinuxDrawer::SetDrawPen(__KX_PEN* pen) {
    pCurPen->stColor = pen ? pen->stColor : __KX_COLOR{0.0f, 0.0f, 0.0f};
    pCurPen->nLineWidth = 3;
    return nullptr;
}
void CLinuxDrawer::DrawLine(__KXPOINT, __KXPOINT) {}
void CLinuxDrawer::DrawPolyLine(const __KXPOINT*, int32_t) {}
void CLinuxDrawer::DrawArrow(__KXPOINT, __KXPOINT, int32_t) {}
void CLinuxDrawer::DrawHalfLine(__KXPOINT, __KXPOINT) {}
void CLinuxDrawer::DrawDirection(__KXPOINT, __KXPOINT, int32_t, int32_t) {}
void CLinuxDrawer::DrawRegionDirection(const __KXPOINT*, int32_t, int32_t, int32_t) {}
void CLinuxDrawer::DrawRectangle(__KX_RECT, int32_t) {}
void CLinuxDrawer::DrawRectangleEx(__KX_RECT, RECT_BOLDER_TYPE, int32_t) {}
__KX_COLOR CLinuxDrawer::MakeColor(int32_t r, int32_t g, int32_t b) {
    return {(r % 256) / 256.0f, (g % 256) / 256.0f, (b % 256) / 256.0f};
}
void CLinuxDrawer::pointConvertor(const __KXPOINT* source, int32_t count,
                                  __KXPOINT* destination) const {
    for (int32_t i = 0; i < count; ++i)
        destination[i] = {source[i].x, static_cast<float>(nHeight) - source[i].y};
}

IBaseDrawer* CreateDrawer(int32_t) {
    try {
        return new (std::nothrow) CLinuxDrawer();
    } catch (...) {
        return nullptr;
    }
}

void DestroyDrawer(IBaseDrawer* drawer) { delete drawer; }
