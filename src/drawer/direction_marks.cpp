// Placeholder until the direction marks land.
#include "drawer/linux_drawer.h"

void CLinuxDrawer::DrawArrow(__KXPOINT, __KXPOINT, int32_t) {}
void CLinuxDrawer::DrawDirection(__KXPOINT, __KXPOINT, int32_t, int32_t) {}
void CLinuxDrawer::DrawRegionDirection(const __KXPOINT*, int32_t, int32_t, int32_t) {}
