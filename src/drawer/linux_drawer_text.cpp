// Placeholder until text lands: nothing is drawn.
#include "drawer/linux_drawer.h"

void CLinuxDrawer::DrawString(const char*, const __KXPOINT*, int32_t, __KX_COLOR, int32_t) {}
FTFont* CLinuxDrawer::createFont(int32_t, int32_t, int32_t) { return nullptr; }
void CLinuxDrawer::deleteFont(FTFont*) {}
