#pragma once

// The builder as the readers use it: texts as strings, which may hold any bytes.

#include "batch.h"

#include <string>

namespace kxfeed {

int addFace(kxf_batch& batch, const kxf_object& object, const kxf_face_info& info,
            const std::string& name);
int addVehicle(kxf_batch& batch, const kxf_object& object, uint8_t type, const std::string& plate);
int addBody(kxf_batch& batch, const kxf_object& object, float score);
int addGoods(kxf_batch& batch, const kxf_object& object, const std::string& name);
int setMotion(kxf_batch& batch, int32_t rows, int32_t cols, const uint8_t* cells);
void clearBatch(kxf_batch& batch);

}  // namespace kxfeed
