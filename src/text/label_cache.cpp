/*
 * Keeps laid-out labels in a list ordered by last use, with a hash index that views the key
 * strings inside the list's nodes, and a record of where a frame's look-ups landed. Nodes never
 * move in memory, so views and iterators survive reordering, and erase() updates all three
 * together. Once a label is filled, trim() recounts just the front node, so using another label
 * first would leave the growth uncounted.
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
    // The size takes a fixed four bytes in front, so no separator is needed. Texts of one size
    // that agree in their first 503 bytes share a key.
    key_.assign(reinterpret_cast<const char*>(&pixelSize), sizeof pixelSize);
    key_.append(text, strnlen(text, kMaxKeyTextBytes));
}

bool CKXLabelCache::holdsKey(const Node& node, const char* text, int32_t pixelSize) {
    const size_t length = strnlen(text, kMaxKeyTextBytes);
    // Lengths are compared first, so that neither memcmp reads past the key.
    return node.key.size() == sizeof pixelSize + length &&
           std::memcmp(node.key.data(), &pixelSize, sizeof pixelSize) == 0 &&
           std::memcmp(node.key.data() + sizeof pixelSize, text, length) == 0;
}

CachedLabel* CKXLabelCache::use(NodeIt node) {
    if (node->label.fontsGeneration != recordingFontsGeneration()) {
        erase(node);
        return nullptr;
    }
    order_.splice(order_.begin(), order_, node);
    return &node->label;
}

CachedLabel* CKXLabelCache::find(const char* text, int32_t pixelSize) {
    makeKey(text, pixelSize);
    auto found = index_.find(std::string_view(key_));
    if (found == index_.end()) return nullptr;
    return use(found->second);
}

CachedLabel* CKXLabelCache::findInFrame(const char* text, int32_t pixelSize) {
    const size_t position = framePosition_++;
    if (position < frameFound_.size()) {
        const NodeIt node = frameFound_[position];
        if (node != order_.end() && holdsKey(*node, text, pixelSize)) return use(node);
    }
    makeKey(text, pixelSize);
    auto found = index_.find(std::string_view(key_));
    const NodeIt node = found == index_.end() ? order_.end() : found->second;
    rememberInFrame(position, node);
    return node == order_.end() ? nullptr : use(node);
}

// Remembered before use(), which forgets every place if it drops the label.
void CKXLabelCache::rememberInFrame(size_t position, NodeIt node) {
    // If look-up 5 drops a label and empties the list, look-ups 6 and on fit neither case;
    // refilling starts with the next frame's position 0.
    if (position < frameFound_.size())
        frameFound_[position] = node;
    else if (position == frameFound_.size() && position < kMaxLabels)
        frameFound_.push_back(node);
}

CachedLabel* CKXLabelCache::add(const char* text, int32_t pixelSize) {
    makeKey(text, pixelSize);
    auto found = index_.find(std::string_view(key_));
    if (found != index_.end()) erase(found->second);
    order_.emplace_front();
    try {
        // The node needs its key before the index can view it. If either step throws, the node is
        // removed again, and bytes_ has not been raised yet.
        order_.front().key = key_;
        index_.emplace(std::string_view(order_.front().key), order_.begin());
    } catch (...) {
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
    // Swaps the label's old count for its new one: a total of 5000 with a label grown from 700 to
    // 1700 becomes 6000.
    bytes_ = bytes_ - newest.bytes + bytes;
    newest.bytes = bytes;
    while (order_.size() > 1 && (order_.size() > kMaxLabels || bytes_ > kMaxBytes))
        erase(std::prev(order_.end()));
}

void CKXLabelCache::erase(NodeIt node) {
    frameFound_.clear();
    // Must precede the node's removal, because the index entry views the node's key.
    index_.erase(std::string_view(node->key));
    bytes_ -= node->bytes;
    order_.erase(node);
}

void CKXLabelCache::clear() {
    frameFound_.clear();
    index_.clear();
    order_.clear();
    bytes_ = 0;
}
