#pragma once

// A JSON shapes line's "shapes" (docs/feed-json.md) into a shape set.

#include "json_fields.h"
#include "shape_set.h"

namespace kxfeed {

// Empties the set and fills it from the line; a LineError names the shape and field at fault.
void readShapes(const nlohmann::json& line, kxf_shapes& set);

}  // namespace kxfeed
