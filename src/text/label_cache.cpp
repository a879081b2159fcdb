/*
 * Keeps laid-out labels in a list ordered by use, found through a hash index whose keys are views
 * of strings in the list's nodes. A label is filled through the pointer find() or add() returns,
 * so its growth is counted only when trim() runs while it is still at the front.
 */
#include "text/label_cache.h"

#include <cstring>

namespace {

// A list node and an index node with its bucket, as libstdc++ lays them out.
constexpr size_t kLabelOverheadBytes = 96;

template <typename T>
size_t heldBytes(const std::vector<T>& items) {
    return items.capacity() * sizeof(T);
}

}  // namespace

bool LaidOutText::holdPages(uint64_t stamp) const {
    for (const std::shared_ptr<GlyphPageMark>& page : pages)
        if (!page->markUsed(stamp)) return false;
    return true;
}

size_t LaidOutText::bytes() const {
    // A page's mark is shared with the atlas: the pointer is what the label adds.
    return heldBytes(pieces) + heldBytes(outlines) + heldBytes(glyphs) + heldBytes(pages);
}

void CKXLabelCache::makeKey(const char* text, int32_t pixelSize) {
    // The size's fixed-width bytes come first, so size and text cannot run together; texts alike
    // in their first 503 bytes share a label.
    key_.assign(reinterpret_cast<const char*>(&pixelSize), sizeof pixelSize);
    key_.append(text, strnlen(text, kMaxKeyTextBytes));
}

CachedLabel* CKXLabelCache::find(const char* text, int32_t pixelSize) {
    makeKey(text, pixelSize);
    auto found = index_.find(std::string_view(key_));
    if (found == index_.end()) return nullptr;
    // A label from add() has generation 0 and the counter starts at 1, so one left unfilled is
    // erased here.
    if (found->second->label.fontsGeneration != recordingFontsGeneration()) {
        erase(found->second);
        return nullptr;
    }
    // Splicing moves no node, so the index's iterators and views stay valid.
    order_.splice(order_.begin(), order_, found->second);
    return &order_.front().label;
}

CachedLabel* CKXLabelCache::add(const char* text, int32_t pixelSize) {
    makeKey(text, pixelSize);
    auto found = index_.find(std::string_view(key_));
    if (found != index_.end()) erase(found->second);
    order_.emplace_front();
    try {
        order_.front().key = key_;
        index_.emplace(std::string_view(order_.front().key), order_.begin());
    } catch (...) {
        // Without this, a node the index lacks would stay listed.
        order_.pop_front();
        throw;
    }
    order_.front().bytes = sizeof(Node) + kLabelOverheadBytes + order_.front().key.capacity();
    bytes_ += order_.front().bytes;
    return &order_.front().label;
}

void CKXLabelCache::trim() {
    if (order_.empty()) return;
    Node& newest = order_.front();
    size_t bytes = sizeof(Node) + kLabelOverheadBytes + newest.key.capacity();
    for (const LaidOutText& form : newest.label.forms) bytes += form.bytes();
    // With 10000 bytes in all and the newest going from 700 to 5000, the total becomes 14300.
    bytes_ = bytes_ - newest.bytes + bytes;
    newest.bytes = bytes;
    while (order_.size() > 1 && (order_.size() > kMaxLabels || bytes_ > kMaxBytes))
        erase(std::prev(order_.end()));
}

void CKXLabelCache::erase(std::list<Node>::iterator node) {
    // The index entry goes first, as its key views the node's string.
    index_.erase(std::string_view(node->key));
    bytes_ -= node->bytes;
    order_.erase(node);
}

void CKXLabelCache::clear() {
    index_.clear();
    order_.clear();
    bytes_ = 0;
}
