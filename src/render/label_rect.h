#pragma once

// A label column's extent in window pixels, y down.
struct LabelRect {
    float left, top, right, bottom;
};
