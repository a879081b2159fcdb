/* A host written in plain C against the installed header and library. */
#include <kestrix.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    RV_KX_INTL_OBJECT objects[1];
    RV_KX_OBJECT_FACE face;
    memset(objects, 0, sizeof objects);
    memset(&face, 0, sizeof face);
    /* Success is 1 for KX_Open and KX_Reset but 0 for the enable and input calls. A failed step
       exits with its own code, 1 to 5, so the exit status tells which call it was. */
    if (KX_Open(9) != 1) return 1;
    if (KX_SetEnable(9, KX_DATATYPE_INTL, 1) != 0) return 2;
    objects[0].byClassID = INTL_CLASS_FACE;
    objects[0].nObjectID = 17;
    objects[0].nFrameNo = 600;
    objects[0].pObject = &face;
    if (KX_InputCommonData(9, KX_DATATYPE_INTL, objects, (int)sizeof objects, 600) != 0) return 3;
    if (KX_Reset(9, KX_DATATYPE_INTL) != 1) return 4;
    KX_Close(9);
    if (KX_GetLastError(9) != -1) return 5;
    puts("consumer ok");
    return 0;
}
