/*
 * Passes shapes, resets and events from the host's threads to the draw, and counts back. A draw
 * takes current(), then takeRequests(), and calls publish() once it has counted. Where both locks
 * are held, requestLock_ is taken first; elsewhere setLock_ is released before requestLock_ is
 * asked for.
 */
#include "shapes/port_shapes.h"

#include <algorithm>

namespace {

// Sorted because replace() and the counter's adoptSet() search these ids by halves; a null set
// gives an empty list.
std::vector<uint32_t> sortedIds(const ShapeSet* set) {
    std::vector<uint32_t> ids;
    if (set != nullptr)
        for (const Shape& shape : set->shapes()) ids.push_back(shape.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

// The record is made into a set before any lock, so a refused one changes neither the set nor the
// waiting requests.
int PortShapes::replace(const KX_SHAPES& record) {
    ShapeSetRef made;
    const int status = ShapeSet::make(record, &made);
    if (status != 0) return status;
    const std::vector<uint32_t> ids = sortedIds(made.get());
    // A draw that takes the new set waits for what it kept: the flag is up before the set is
    // in, and the requests are written before their lock goes.
    const std::lock_guard<std::mutex> requests(requestLock_);
    requested_.store(true, std::memory_order_release);
    {
        const std::lock_guard<std::mutex> lock(setLock_);
        set_.swap(made);
    }
    // After the swap `made` holds the old set. Only the first replacement since the last draw
    // starts from its ids; later ones just narrow the list. From {1,2,3} to {1,3} and back to
    // {1,2,3} keeps 1 and 3, and 2 starts anew.
    if (!requests_.replaced) {
        requests_.replaced = true;
        requests_.keptIds = sortedIds(made.get());
    }
    auto& kept = requests_.keptIds;
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&](uint32_t id) { return !std::binary_search(ids.begin(), ids.end(), id); }),
               kept.end());
    return status;  // the old set goes here, outside the locks, unless a draw still holds it
}

ShapeSetRef PortShapes::current() const {
    // The lock covers the copying of the reference; the caller's copy then keeps the set alive
    // through a later replace().
    const std::lock_guard<std::mutex> lock(setLock_);
    return set_;
}

int PortShapes::event(uint32_t id, uint32_t pts) {
    const ShapeSetRef set = current();
    if (!set || set->find(id) < 0) return KX_ERROR_BOUNDS;
    const std::lock_guard<std::mutex> lock(requestLock_);
    auto& events = requests_.events;
    const auto same = std::find_if(events.begin(), events.end(),
                                   [id](const auto& event) { return event.first == id; });
    if (same != events.end())
        same->second = pts;
    else
        events.emplace_back(id, pts);  // one an id: at most one a shape of the set
    requested_.store(true, std::memory_order_release);
    return 0;
}

int PortShapes::resetCounts(uint32_t flags, uint32_t id) {
    const bool all = (flags & KX_COUNTS_ALL) != 0;
    if (!all) {
        const ShapeSetRef set = current();
        if (!set || set->find(id) < 0) return KX_ERROR_BOUNDS;
    }
    const std::lock_guard<std::mutex> lock(requestLock_);
    if (all) {
        // A reset of all covers the single ids, so those waiting are dropped and later ones are
        // not added.
        requests_.resetAll = true;
        requests_.resetIds.clear();
    } else if (!requests_.resetAll &&
               std::find(requests_.resetIds.begin(), requests_.resetIds.end(), id) ==
                   requests_.resetIds.end()) {
        requests_.resetIds.push_back(id);
    }
    // Read back as reset at once, before the next draw applies it.
    for (Published& shown : published_)
        if (all || shown.id == id) shown.tally = {};
    requested_.store(true, std::memory_order_release);
    return 0;
}

void PortShapes::readCounts(KX_SHAPE_COUNTS& counts) const {
    const ShapeSetRef set = current();
    // `found` tells of the set in force, the counts of the last published frame: a new shape reads
    // as found with zeros until a draw publishes it.
    counts.found = set && set->find(counts.id) >= 0 ? 1 : 0;
    counts.inside = counts.crossedIn = counts.crossedOut = 0;
    if (counts.found == 0) return;
    const std::lock_guard<std::mutex> lock(requestLock_);
    for (const Published& shown : published_)
        if (shown.id == counts.id) {
            counts.inside = shown.tally.inside;
            counts.crossedIn = shown.tally.crossedIn;
            counts.crossedOut = shown.tally.crossedOut;
        }
}

void PortShapes::takeRequests(CountRequests& requests) {
    requests.clear();
    // With nothing waiting, a draw goes on without the lock.
    if (!requested_.load(std::memory_order_acquire)) return;
    const std::lock_guard<std::mutex> lock(requestLock_);
    std::swap(requests, requests_);
    requested_.store(false, std::memory_order_relaxed);
}

void PortShapes::publish(const ShapeSet* set, const ShapeCounter& counter) {
    const std::lock_guard<std::mutex> lock(requestLock_);
    published_.clear();
    if (set == nullptr) return;
    // A reset that came after takeRequests() is not in the counter yet. Publishing its tally would
    // bring the old count back, so a 7 reset during the draw is published as 0.
    const auto resetMeanwhile = [this](uint32_t id) {
        return requests_.resetAll || std::find(requests_.resetIds.begin(), requests_.resetIds.end(),
                                               id) != requests_.resetIds.end();
    };
    for (size_t i = 0; i < set->shapes().size(); ++i) {
        const Shape& shape = set->shapes()[i];
        if (!shape.countsObjects()) continue;
        // The tally is taken by index, so `set` must be the one the counter began the frame with.
        published_.push_back({shape.id, resetMeanwhile(shape.id) ? ShapeTally{} : counter.tally(i)});
    }
}
