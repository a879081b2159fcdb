/*
 * Builds entries that carry their payload inside them and keeps them in a growing ring of
 * separately allocated blocks. tryPushBack() finds room, then puts the stamp and the block's
 * pointer at the same position of two parallel rings. popFront() moves the head on and hands the
 * block to the next push. Copies are deep, and assignment goes through a copy that is swapped in.
 */
#include "store/stored_object.h"

#include <algorithm>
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
    // The load accepts a source of any alignment, while the streaming store faults unless `to` is
    // 16-byte aligned. A size of 40 takes two chunks here and leaves 8 bytes for the padded one,
    // so 48 bytes are written.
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
    // byClassID must be set by now, since it decides how many bytes are copied.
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
    // Points into the entry being built, not into this local, so the envelope can be streamed out
    // as it stands.
    envelope.pObject = copied ? payload_ : nullptr;
    streamBytes(static_cast<RV_KX_INTL_OBJECT*>(this), &envelope, sizeof envelope);
    if (copied) streamBytes(payload_, source.pObject, payloadSize);
}

StoredIntlObject::StoredIntlObject(const StoredIntlObject& other) noexcept : RV_KX_INTL_OBJECT(other) {
    // The base copy brought a pointer into `other`'s payload. It is cleared first because
    // copyPayloadFrom() may return without setting it.
    pObject = nullptr;
    copyPayloadFrom(other.pObject);
}

StoredIntlObject& StoredIntlObject::operator=(const StoredIntlObject& other) noexcept {
    // Without this test the pointer cleared below would also be the source's, and the payload
    // would be lost.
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

IntlEntries::~IntlEntries() { releaseAll(); }

IntlEntries::IntlEntries(const IntlEntries& other) {
    if (!reserve(other.size_)) throw std::bad_alloc();
    try {
        for (const StoredIntlObject& entry : other) {
            void* room = ::operator new(sizeof(StoredIntlObject));
            stamps_[size_] = Stamp{entry.nFrameNo, entry.nPTS};
            entries_[size_] = new (room) StoredIntlObject(entry);
            // Counted only once the entry is complete, so that releaseAll() never meets a place
            // without one.
            ++size_;
        }
        framesUpTo_ = other.framesUpTo_;
    } catch (...) {
        // The destructor does not run when a constructor throws, so what was copied so far is
        // released here.
        releaseAll();
        throw;
    }
}

IntlEntries& IntlEntries::operator=(const IntlEntries& other) {
    if (this == &other) return *this;
    // If this throws, the entries here are untouched; after the swaps the old ones go with `copy`.
    // A member left out of the swaps would stay behind with the wrong rings.
    IntlEntries copy(other);
    std::swap(rings_, copy.rings_);
    std::swap(stamps_, copy.stamps_);
    std::swap(entries_, copy.entries_);
    std::swap(capacity_, copy.capacity_);
    std::swap(head_, copy.head_);
    std::swap(size_, copy.size_);
    std::swap(framesUpTo_, copy.framesUpTo_);
    std::swap(spare_, copy.spare_);
    return *this;
}

bool IntlEntries::reserve(size_t capacity) noexcept {
    if (capacity <= capacity_) return true;
    void* rings = ::operator new(capacity * (sizeof(Stamp) + sizeof(StoredIntlObject*)), std::nothrow);
    if (rings == nullptr) return false;
    auto* stamps = static_cast<Stamp*>(rings);
    auto* entries = reinterpret_cast<StoredIntlObject**>(stamps + capacity);
    // Unrolls the ring so that the oldest entry lands at 0: with capacity 4 and head 3, places 3,
    // 0, 1, 2 become 0 to 3. place() needs the old head_ and capacity_, so both change only
    // afterwards.
    for (size_t i = 0; i < size_; ++i) {
        stamps[i] = stamps_[place(i)];
        entries[i] = entries_[place(i)];
    }
    ::operator delete(rings_);
    rings_ = rings;
    stamps_ = stamps;
    entries_ = entries;
    capacity_ = capacity;
    head_ = 0;
    return true;
}

bool IntlEntries::tryPushBack(const RV_KX_INTL_OBJECT& record) noexcept {
    if (size_ == capacity_ && !reserve(capacity_ == 0 ? 4 : 2 * capacity_)) return false;
    void* room = spare_ != nullptr ? spare_ : ::operator new(sizeof(StoredIntlObject), std::nothrow);
    if (room == nullptr) return false;
    // The block now belongs to the new entry; left in spare_ it would be freed twice.
    spare_ = nullptr;
    const size_t at = place(size_);
    stamps_[at] = Stamp{record.nFrameNo, record.nPTS};
    entries_[at] = new (room) StoredIntlObject(record, StoredIntlObject::PastTheCache{});
    // The bound starts afresh in an empty ring, so frame numbers that begin again low are not
    // measured against entries long gone.
    framesUpTo_ = size_ == 0 ? record.nFrameNo : std::max(framesUpTo_, record.nFrameNo);
    ++size_;
    return true;
}

bool IntlEntries::holdsStamp(uint32_t frameNo, uint32_t pts) noexcept {
    if (size_ == 0 || frameNo > framesUpTo_) return false;
    bool held = false;
    uint32_t upTo = 0;
    for (const Stamp& stamp : stamps()) {
        // The scan goes on after a match because the new bound needs every stamp. popFront() does
        // not lower the bound: after frames 9, 7, 8 lose the 9 it is still 9, and the next look
        // for 9 brings it down to 8.
        held = held || (stamp.nFrameNo == frameNo && stamp.nPTS == pts);
        upTo = std::max(upTo, stamp.nFrameNo);
    }
    framesUpTo_ = upTo;
    return held;
}

void IntlEntries::popFront() noexcept {
    if (size_ == 0) return;
    StoredIntlObject* entry = entries_[head_];
    entry->~StoredIntlObject();
    head_ = place(1);
    --size_;
    ::operator delete(spare_);
    // The entry is destroyed but its memory stays. Of two pops in a row, the second frees the
    // first one's block, so at most one is spare.
    spare_ = entry;
}

void IntlEntries::releaseAll() noexcept {
    for (size_t i = 0; i < size_; ++i) {
        StoredIntlObject* entry = entries_[place(i)];
        // The blocks come from plain operator new, so destroying the entry and freeing its room
        // are separate steps.
        entry->~StoredIntlObject();
        ::operator delete(entry);
    }
    ::operator delete(spare_);
    ::operator delete(rings_);
    rings_ = spare_ = nullptr;
    stamps_ = nullptr;
    entries_ = nullptr;
    capacity_ = head_ = size_ = 0;
}

void IntlEntries::publishWrites() noexcept {
#if defined(__SSE2__)
    // Without SSE2 streamBytes() is an ordinary memcpy, and there are no streamed writes to fence.
    _mm_sfence();
#endif
}
