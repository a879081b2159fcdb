#pragma once

// The --shapes FILE of a player: a JSON shapes line or an ONVIF analytics configuration, read
// whole through libkestrix-feed before anything is opened, and given to the port once it is.

#include <memory>
#include <string>

struct kxf_shapes;

class ShapeFile {
public:
    static constexpr size_t kMaxBytes = 16u << 20;

    // An empty path: no shapes, and send() does nothing. A file that cannot be read, or that
    // holds a line or rule that breaks, throws std::runtime_error naming the place and field.
    explicit ShapeFile(const std::string& path);
    ~ShapeFile();
    ShapeFile(const ShapeFile&) = delete;
    ShapeFile& operator=(const ShapeFile&) = delete;

    // KX_IOCTL_SET_SHAPES with the file's set; a port that refuses it is said on standard error
    // after `program` and the player goes on without shapes.
    void send(int port, const char* program) const;
    // The number of shapes read.
    size_t count() const;

private:
    std::string path_;
    std::unique_ptr<kxf_shapes, void (*)(kxf_shapes*)> set_;
};
