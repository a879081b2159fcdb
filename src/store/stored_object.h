#pragma once

#include "kestrix.h"
#include "store/intl_class.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>

// One record as a store or a frame keeps it: the envelope with its own copy of the payload in
// one value, so that entries are held by value and go with their payload. pObject points at the
// value's own payload (null for a class without one); a copy points at the copy's.
struct StoredIntlObject : RV_KX_INTL_OBJECT {
    // The envelope's fields one by one, so padding is zero whatever the source holds there, and
    // the payload of a drawn class when the source has one.
    explicit StoredIntlObject(const RV_KX_INTL_OBJECT& source);
    StoredIntlObject(const StoredIntlObject& other) noexcept;
    StoredIntlObject& operator=(const StoredIntlObject& other) noexcept;

    // The same value written past the cache (see IntlEntries).
    struct PastTheCache {};
    StoredIntlObject(const RV_KX_INTL_OBJECT& source, PastTheCache) noexcept;

    // A drawn class whose payload pointer is null: nothing to draw, so the stores keep none.
    static bool lacksPayload(const RV_KX_INTL_OBJECT& record);

private:
    void copyPayloadFrom(const void* payload);

    // Room for the payload of any class of the table, aligned for each.
    alignas(IntlClasses::payloadAlignment) unsigned char payload_[IntlClasses::largestPayload];
};

// The largest payload beside the envelope: the per-entry figure of the memory bounds.
static_assert(sizeof(StoredIntlObject) == sizeof(RV_KX_INTL_OBJECT) + sizeof(RV_KX_OBJECT_FACE),
              "a stored entry is its envelope and the largest payload");

// The entries of a history or a goods batch, oldest first: each a StoredIntlObject in a block of
// its own, its frame number and PTS kept again beside the pointer to it. What a store looks at for
// every record and every frame (the duplicate check, ageing, the nearest entry) reads those
// stamps, packed together, and not the blocks; a block is read when its entry is drawn.
//
// An entry is written past the cache: a store holds far more than it reads back, and writing
// through the cache would evict what it does read for lines it overwrites whole. Such writes may
// reach memory after later ones: publishWrites() orders them before anything written after it, and
// a store calls it before another thread may read the entries. The thread that wrote them sees
// them at once.
//
// The block of the entry dropped last is kept for the next one, so a full history takes no
// allocation per entry; it goes with the entries.
class IntlEntries {
public:
    struct Slot {
        uint32_t nFrameNo;
        uint32_t nPTS;
        StoredIntlObject* entry;
    };
    using Slots = std::deque<Slot>;

    template <typename Entry, typename SlotIterator>
    class Iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = StoredIntlObject;
        using difference_type = std::ptrdiff_t;
        using pointer = Entry*;
        using reference = Entry&;

        Iterator() = default;
        explicit Iterator(SlotIterator at) : at_(at) {}
        reference operator*() const { return *at_->entry; }
        pointer operator->() const { return at_->entry; }
        Iterator& operator++() { ++at_; return *this; }
        Iterator operator++(int) { Iterator was = *this; ++at_; return was; }
        Iterator& operator--() { --at_; return *this; }
        Iterator operator--(int) { Iterator was = *this; --at_; return was; }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        SlotIterator at_{};
    };
    using iterator = Iterator<StoredIntlObject, Slots::iterator>;
    using const_iterator = Iterator<const StoredIntlObject, Slots::const_iterator>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    IntlEntries() = default;
    ~IntlEntries();
    // Copies hold copies of the entries (each pointing at its own payload); throws
    // std::bad_alloc, with nothing held, when memory runs out.
    IntlEntries(const IntlEntries& other);
    IntlEntries& operator=(const IntlEntries& other);

    // Appends a copy of the record (see StoredIntlObject). False, with the entries as they were,
    // when memory runs out.
    bool tryPushBack(const RV_KX_INTL_OBJECT& record) noexcept;
    // Drops the oldest entry, if any.
    void popFront() noexcept;
    void clear() noexcept;
    // Orders this thread's writes of entries before its later writes (a store fence).
    static void publishWrites() noexcept;

    size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    // The stamps and blocks, oldest first.
    const Slots& slots() const { return slots_; }
    uint32_t newestFrame() const { return slots_.back().nFrameNo; }

    StoredIntlObject& operator[](size_t index) { return *slots_[index].entry; }
    const StoredIntlObject& operator[](size_t index) const { return *slots_[index].entry; }
    StoredIntlObject& front() { return *slots_.front().entry; }
    const StoredIntlObject& front() const { return *slots_.front().entry; }
    StoredIntlObject& back() { return *slots_.back().entry; }
    const StoredIntlObject& back() const { return *slots_.back().entry; }

    iterator begin() { return iterator(slots_.begin()); }
    iterator end() { return iterator(slots_.end()); }
    const_iterator begin() const { return const_iterator(slots_.begin()); }
    const_iterator end() const { return const_iterator(slots_.end()); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

private:
    void releaseSpare() noexcept;

    Slots slots_;
    void* spare_ = nullptr;  // room for one StoredIntlObject, or null
};
