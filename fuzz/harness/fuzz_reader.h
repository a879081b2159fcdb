#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Reads the fuzzer's bytes front to back. Past the end every read gives zeros, so a short input
// still decodes to a whole, well-formed call sequence.
class FuzzReader {
public:
    FuzzReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }

    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }

    uint32_t u32() {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) value |= static_cast<uint32_t>(byte()) << shift;
        return value;
    }

    int32_t i32() { return static_cast<int32_t>(u32()); }

    float f32() {
        const uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Copies up to `count` bytes and zero-fills the rest of `out`.
    void fill(void* out, size_t count) {
        auto* bytes = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < count; ++i) bytes[i] = byte();
    }

    // Reads past `tag` when the bytes at hand start with it; reads nothing otherwise.
    template <size_t N>
    bool skipTag(const uint8_t (&tag)[N]) {
        if (size_ - at_ < N || std::memcmp(data_ + at_, tag, N) != 0) return false;
        at_ += N;
        return true;
    }

    template <typename T, size_t N>
    const T& pick(const T (&table)[N]) {
        return table[byte() % N];
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
