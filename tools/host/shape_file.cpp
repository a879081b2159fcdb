/*
 * Reads a shapes file into one set made by the feed library and later hands that set to a port.
 * The constructor loads the bytes and has the library parse them with a sink that records the
 * first complaint, which becomes the text of the exception. An empty path leaves the set null, and
 * send() and count() test for that.
 */
#include "shape_file.h"

#include "kestrix_feed.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the shapes file " + path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read the shapes file " + path);
    // The limit is inclusive: a file of exactly 16777216 bytes still passes.
    if (bytes.size() > ShapeFile::kMaxBytes) {
        throw std::runtime_error("the shapes file " + path + " is larger than 16 MiB");
    }
    return bytes;
}

// The reader's first complaint, where it found it.
struct FirstError {
    std::string where; // "line" or "byte"
    std::string message;
};

void keepFirst(void* user, int, uint64_t where, const char* message) {
    auto& first = *static_cast<FirstError*>(user);
    if (!first.message.empty()) return;
    first.message = first.where + " " + std::to_string(where) + ": " + message;
}

}  // namespace

ShapeFile::ShapeFile(const std::string& path) : path_(path), set_(nullptr, kxf_shapes_free) {
    if (path.empty()) return;
    const std::string bytes = readWhole(path);
    set_.reset(kxf_shapes_new());
    if (!set_) throw std::runtime_error("out of memory for the shapes of " + path);
    // This only picks the word for the position in a complaint; the library gets the same bytes
    // either way. A blank file counts in lines.
    const bool onvif = bytes.find_first_not_of(" \t\r\n") != std::string::npos &&
                       bytes[bytes.find_first_not_of(" \t\r\n")] == '<';
    FirstError first{onvif ? "byte" : "line", std::string()};
    const kxf_sink sink{nullptr, keepFirst, &first};
    if (kxf_shapes_read(set_.get(), bytes.data(), bytes.size(), &sink) != KXF_OK) {
        throw std::runtime_error("the shapes file " + path + " " + first.message);
    }
}

ShapeFile::~ShapeFile() = default;

void ShapeFile::send(int port, const char* program) const {
    if (!set_) return;
    const int status = kxf_shapes_send(set_.get(), port);
    if (status == KXF_OK) return;
    const char* why = status == KXF_ERR_UNSUPPORTED ? "this libkestrix draws no shapes"
                                                    : "the port refused them";
    std::fprintf(stderr, "%s: warning: the shapes of %s are not drawn: %s\n", program,
                 path_.c_str(), why);
}

size_t ShapeFile::count() const {
    return set_ ? kxf_shapes_record(set_.get())->shapeCount : 0;
}
