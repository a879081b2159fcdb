#pragma once

#include <atomic>
#include <cstdint>

// Per-type settings. The setters write them from any host thread while a draw thread reads them,
// so every field is atomic; relaxed order is enough, a change shows at the latest in the next draw.
struct KX_TYPE_SETTING {
    std::atomic<int32_t> nEnable{0};
    std::atomic<uint8_t> bSubEnable[4] = {{0}, {0}, {0}, {0}};  // by the class table's flag index
    std::atomic<int32_t> nLineType{0};
    std::atomic<int32_t> nLineWidth{0};

    int32_t enable() const { return nEnable.load(std::memory_order_relaxed); }
    uint8_t subEnable(int index) const { return bSubEnable[index].load(std::memory_order_relaxed); }
    int32_t lineType() const { return nLineType.load(std::memory_order_relaxed); }
    int32_t lineWidth() const { return nLineWidth.load(std::memory_order_relaxed); }
};

// Internal type indices, as TranslateDataType gives them.
constexpr int kTypeIndexOther = 0;
constexpr int kTypeIndexIntl = 1;
constexpr int kTypeIndexMotion = 10;
constexpr int kTypeSettingCount = 32;
