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

//
// Histories are also limited in number: a picture shows a few dozen objects, a crowded one a few
// hundred, but a broken or hostile analyser can send any number of fresh ids. Beyond kObjectLimit
// the objects whose newest entry is oldest go (by key among equals); within one input call the
// store may reach kObjectLimit + kObjectLimitSlack before it is cut back, so that cutting costs a
// constant per record.

constexpr size_t kHistoryLimit = 20;
constexpr int32_t kIntlMaxAge = 100;
constexpr size_t kGoodsBatchLimit = 1024;
constexpr size_t kObjectLimit = 4096;
constexpr size_t kObjectLimitSlack = kObjectLimit / 4;

// Draw-time matching.
constexpr uint32_t kHistoryFrameWindow = 250;
constexpr uint32_t kHistoryPtsTolerance = 250;
constexpr uint32_t kGoodsFrameWindow = 100;
constexpr uint32_t kGoodsPtsTolerance = 1000;
