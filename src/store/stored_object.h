#pragma once

#include "kestrix.h"
#include "store/intl_class.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

// One record as a store or a frame keeps it: the envelope with its own copy of the payload in
// one value, so that entries are held by value and go with their payload. pObject points at the
// value's own payload (null for a class without one); a copy points at the copy's.
struct StoredIntlObject : RV_KX_INTL_OBJECT {
    // The envelope's fields one by one, so padding is zero whatever the source holds there, and
    // the payload of a drawn class when the source has one.
    explicit StoredIntlObject(const RV_KX_INTL_OBJECT& source);
    StoredIntlObject(const StoredIntlObject& other) noexcept;
    StoredIntlObject& operator=(const StoredIntlObject& other) noexcept;

    // The same value written past the cache (see IntlEntries), into room from operator new, whose
    // alignment the writes need.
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
// its own, its frame number and PTS kept again in a packed ring of stamps beside a ring of
// pointers to the blocks. What a store looks at for every record and every frame (the duplicate
// check, ageing, the nearest entry) reads the stamps, and not the blocks; a block is read when its
// entry is drawn.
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
    struct Stamp {
        uint32_t nFrameNo;
        uint32_t nPTS;
    };

    // Walks a ring from its oldest element; Element is a Stamp or a block's pointer, and the
    // iterator gives the stamp or the entry.
    template <typename Element, typename Value>
    class Iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Iterator(Element* ring, size_t capacity, size_t at)
            : ring_(ring), capacity_(capacity), at_(at) {}
        reference operator*() const {
            if constexpr (std::is_pointer_v<std::remove_const_t<Element>>)
                return *ring_[at_ < capacity_ ? at_ : at_ - capacity_];
            else
                return ring_[at_ < capacity_ ? at_ : at_ - capacity_];
        }
        pointer operator->() const { return &**this; }
        Iterator& operator++() { ++at_; return *this; }
        Iterator operator++(int) { Iterator was = *this; ++at_; return was; }
        Iterator& operator--() { --at_; return *this; }
        Iterator operator--(int) { Iterator was = *this; --at_; return was; }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        Element* ring_ = nullptr;
        size_t capacity_ = 0;
        size_t at_ = 0;
    };
    using iterator = Iterator<StoredIntlObject* const, StoredIntlObject>;
    using const_iterator = Iterator<StoredIntlObject* const, const StoredIntlObject>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using StampIterator = Iterator<const Stamp, const Stamp>;

    // The stamps, oldest first, as a range.
    struct Stamps {
        StampIterator first, last;
        StampIterator begin() const { return first; }
        StampIterator end() const { return last; }
    };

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
    // Whether an entry has the frame number and PTS. A record newer than every entry, as input
    // mostly is, is answered without reading the stamps; a look at them sharpens that bound.
    bool holdsStamp(uint32_t frameNo, uint32_t pts) noexcept;
    // Orders this thread's writes of entries before its later writes (a store fence).
    static void publishWrites() noexcept;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Stamps stamps() const {
        return {StampIterator(stamps_, capacity_, head_),
                StampIterator(stamps_, capacity_, head_ + size_)};
    }
    // The entry whose stamp it is; `stamp` is one of stamps().
    const StoredIntlObject& entryOf(const Stamp& stamp) const {
        return *entries_[static_cast<size_t>(&stamp - stamps_)];
    }
    uint32_t newestFrame() const { return stamps_[place(size_ - 1)].nFrameNo; }

    StoredIntlObject& operator[](size_t index) { return *entries_[place(index)]; }
    const StoredIntlObject& operator[](size_t index) const { return *entries_[place(index)]; }
    StoredIntlObject& front() { return (*this)[0]; }
    const StoredIntlObject& front() const { return (*this)[0]; }
    StoredIntlObject& back() { return (*this)[size_ - 1]; }
    const StoredIntlObject& back() const { return (*this)[size_ - 1]; }

    iterator begin() { return iterator(entries_, capacity_, head_); }
    iterator end() { return iterator(entries_, capacity_, head_ + size_); }
    const_iterator begin() const { return const_iterator(entries_, capacity_, head_); }
    const_iterator end() const { return const_iterator(entries_, capacity_, head_ + size_); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    // Room for that many entries without growing; false, with the entries as they were, when
    // memory runs out. Growing on its own, the room doubles (four entries at first).
    bool reserve(size_t capacity) noexcept;

private:
    // Where the entry of that index is in the rings.
    size_t place(size_t index) const {
        const size_t at = head_ + index;
        return at < capacity_ ? at : at - capacity_;
    }
    void releaseAll() noexcept;

    // One block of memory: capacity_ stamps, then capacity_ pointers.
    void* rings_ = nullptr;
    Stamp* stamps_ = nullptr;
    StoredIntlObject** entries_ = nullptr;
    size_t capacity_ = 0;
    size_t head_ = 0;  // where the oldest is
    size_t size_ = 0;
    uint32_t framesUpTo_ = 0;  // no entry has a later frame number
    void* spare_ = nullptr;  // room for one StoredIntlObject, or null
};
