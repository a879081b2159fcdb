#pragma once

#include <cstddef>
#include <cstdint>

// Bounds of the intelligent-object store.
//
// Histories keep the last 20 entries of an object and go once their newest entry is 100 or more
// frames behind the input frame number (or ahead of it). Goods batches are aged by the same rule
// at every input, so at most 100 of them are alive; and one batch holds at most 1024 records, its
// oldest dropped first. A frame rarely shows more than a few dozen goods, so the cap only bites on
// a host that keeps feeding one frame number: the store then stays under 100 x 1024 records.

constexpr size_t kHistoryLimit = 20;
constexpr int32_t kIntlMaxAge = 100;
constexpr size_t kGoodsBatchLimit = 1024;

// Draw-time matching.
constexpr uint32_t kHistoryFrameWindow = 250;
constexpr uint32_t kHistoryPtsTolerance = 250;
constexpr uint32_t kGoodsFrameWindow = 100;
constexpr uint32_t kGoodsPtsTolerance = 1000;
