#include "store/stored_object.h"

#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kChunk = 16;

// Copies `size` bytes to a 16-byte aligned destination with writes that bypass the cache. The
// source is read no further than its size; a last partial chunk is padded from the destination's
// room, whose bytes beyond the size mean nothing.
void streamBytes(void* destination, const void* source, size_t size) noexcept {
#if defined(__SSE2__)
    auto* to = static_cast<__m128i*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    for (; size >= kChunk; size -= kChunk, from += kChunk, ++to)
        _mm_stream_si128(to, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    if (size == 0) return;
    unsigned char last[kChunk] = {};
    std::memcpy(last, from, size);
    _mm_stream_si128(to, _mm_loadu_si128(reinterpret_cast<const __m128i*>(last)));
#else
    std::memcpy(destination, source, size);
#endif
}

constexpr size_t roundedToChunks(size_t size) { return (size + kChunk - 1) / kChunk * kChunk; }

}  // namespace

// An entry's room comes from operator new, aligned for the chunks.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= kChunk && sizeof(RV_KX_INTL_OBJECT) % kChunk == 0 &&
                  roundedToChunks(IntlClasses::largestPayload) <=
                      sizeof(StoredIntlObject) - sizeof(RV_KX_INTL_OBJECT),
              "the envelope and every payload are written in whole chunks within the entry");

StoredIntlObject::StoredIntlObject(const RV_KX_INTL_OBJECT& source) : RV_KX_INTL_OBJECT() {
    byClassID = source.byClassID;
    nObjectID = source.nObjectID;
    byReserved = source.byReserved;
    nPTS = source.nPTS;
    nFrameNo = source.nFrameNo;
    nReserved = source.nReserved;
    copyPayloadFrom(source.pObject);
}

// The envelope is made apart, with the same fields as above, and written with the payload in one
// pass of chunks.
StoredIntlObject::StoredIntlObject(const RV_KX_INTL_OBJECT& source, PastTheCache) noexcept {
    RV_KX_INTL_OBJECT envelope;
    std::memset(&envelope, 0, sizeof envelope);
    envelope.byClassID = source.byClassID;
    envelope.nObjectID = source.nObjectID;
    envelope.byReserved = source.byReserved;
    envelope.nPTS = source.nPTS;
    envelope.nFrameNo = source.nFrameNo;
    envelope.nReserved = source.nReserved;
    const size_t payloadSize = intlPayloadSize(source.byClassID);
    const bool copied = payloadSize != 0 && source.pObject != nullptr;
    envelope.pObject = copied ? payload_ : nullptr;
    streamBytes(static_cast<RV_KX_INTL_OBJECT*>(this), &envelope, sizeof envelope);
    if (copied) streamBytes(payload_, source.pObject, payloadSize);
}

StoredIntlObject::StoredIntlObject(const StoredIntlObject& other) noexcept : RV_KX_INTL_OBJECT(other) {
    pObject = nullptr;
    copyPayloadFrom(other.pObject);
}

StoredIntlObject& StoredIntlObject::operator=(const StoredIntlObject& other) noexcept {
    if (this == &other) return *this;
    RV_KX_INTL_OBJECT::operator=(other);
    pObject = nullptr;
    copyPayloadFrom(other.pObject);
    return *this;
}

bool StoredIntlObject::lacksPayload(const RV_KX_INTL_OBJECT& record) {
    return hasIntlPayload(record.byClassID) && record.pObject == nullptr;
}

void StoredIntlObject::copyPayloadFrom(const void* payload) {
    const size_t payloadSize = intlPayloadSize(byClassID);
    if (payloadSize == 0 || payload == nullptr) return;
    std::memcpy(payload_, payload, payloadSize);
    pObject = payload_;
}

IntlEntries::~IntlEntries() {
    clear();
    releaseSpare();
}

IntlEntries::IntlEntries(const IntlEntries& other) {
    try {
        for (const Slot& slot : other.slots_) {
            void* room = ::operator new(sizeof(StoredIntlObject));
            auto* entry = new (room) StoredIntlObject(*slot.entry);
            try {
                slots_.push_back(Slot{slot.nFrameNo, slot.nPTS, entry});
            } catch (...) {
                ::operator delete(room);
                throw;
            }
        }
    } catch (...) {
        clear();
        throw;
    }
}

IntlEntries& IntlEntries::operator=(const IntlEntries& other) {
    if (this == &other) return *this;
    IntlEntries copy(other);
    slots_.swap(copy.slots_);
    std::swap(spare_, copy.spare_);
    return *this;
}

bool IntlEntries::tryPushBack(const RV_KX_INTL_OBJECT& record) noexcept {
    void* room = spare_ != nullptr ? spare_ : ::operator new(sizeof(StoredIntlObject), std::nothrow);
    if (room == nullptr) return false;
    spare_ = nullptr;
    try {
        // The slot first: should it fail, nothing has been written and the room stays spare.
        slots_.push_back(Slot{record.nFrameNo, record.nPTS, nullptr});
    } catch (const std::bad_alloc&) {
        spare_ = room;
        return false;
    }
    slots_.back().entry = new (room) StoredIntlObject(record, StoredIntlObject::PastTheCache{});
    return true;
}

void IntlEntries::popFront() noexcept {
    if (slots_.empty()) return;
    StoredIntlObject* entry = slots_.front().entry;
    slots_.pop_front();
    entry->~StoredIntlObject();
    releaseSpare();
    spare_ = entry;
}

void IntlEntries::clear() noexcept {
    for (const Slot& slot : slots_) {
        slot.entry->~StoredIntlObject();
        ::operator delete(slot.entry);
    }
    slots_.clear();
}

void IntlEntries::releaseSpare() noexcept {
    ::operator delete(spare_);
    spare_ = nullptr;
}

void IntlEntries::publishWrites() noexcept {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}
