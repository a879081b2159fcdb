#include "frame_report.h"

const char* className(ObjectClass cls) { return cls == ObjectClass::Face ? "face" : "body"; }

// Colours seldom seen in street footage or on skin, one a class, so that a box is told from the
// picture and from the other class's boxes.
const char* classColour(ObjectClass cls) {
    return cls == ObjectClass::Face ? "#00ffff" : "#ff00ff";
}
