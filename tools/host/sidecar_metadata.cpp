/*
 * Loads a metadata file into maps keyed by frame number and replays single frames to a port. The
 * constructor reads all the bytes, picks the ONVIF or JSON reader, and feeds it; the reader's
 * callbacks reach the object's members through the pointers in a Reading. Those callbacks copy
 * what they are given, since the reader owns it. Reporting then looks a frame up, stamps temporary
 * copies with the caller's frame number and PTS, and leaves the stored records unchanged.
 */
#include "sidecar_metadata.h"

#include "host_session.h"
#include "kestrix_feed.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace {

// Tells how many bytes to copy from behind an object's untyped pointer, so it must agree with the
// record each class really has. A class without a case of its own is copied at the size of a goods
// record.
size_t payloadSize(uint8_t classID) {
    switch (classID) {
        case INTL_CLASS_FACE: return sizeof(RV_KX_OBJECT_FACE);
        case INTL_CLASS_TRAFFIC: return sizeof(RV_KX_OBJECT_TRAFFIC);
        case INTL_CLASS_BODY: return sizeof(RV_KX_OBJECT_BODY);
        default: return sizeof(RV_KX_OBJECT_GOODS);
    }
}

// What the reader's sink fills: the frames kept, and where the errors are told.
struct Reading {
    std::map<int64_t, SidecarMetadata::Frame>* frames;
    std::map<int64_t, std::vector<uint32_t>>* events;
    std::optional<SidecarMetadata::Shapes>* shapes;
    int64_t* repeated;  // set at the first frame number reported twice
    std::string where;  // "FILE line" or "FILE byte"
    const char* program;
    // ONVIF: the first frame's time, and the video's rate to count frames from it.
    bool originSet = false;
    // Frames are counted from this time: it is set on the first call of onvifFrameOf and then kept
    // for the whole file.
    double originUtc = 0;
    double fps = 25;
};

// The batch belongs to the reader: its records are copied.
void keepFrame(void* user, kxf_batch* batch, uint32_t frameNo, uint32_t pts) {
    auto& reading = *static_cast<Reading*>(user);
    // Must be asked before the lookup below, which creates the entry. As repeated starts at -1,
    // only the first clash is kept: repeats of frames 7 and then 3 leave 7.
    const bool known = reading.frames->count(frameNo) != 0;
    if (known && *reading.repeated < 0) *reading.repeated = frameNo;
    SidecarMetadata::Frame& f = (*reading.frames)[frameNo];
    // A second report of a frame replaces the first one whole; their objects are not merged.
    f = SidecarMetadata::Frame{};
    f.pts = pts;
    size_t count = 0;
    const RV_KX_INTL_OBJECT* objects = kxf_batch_objects(batch, &count);
    for (size_t i = 0; i < count; ++i) {
        const auto* bytes = static_cast<const uint8_t*>(objects[i].pObject);
        f.payloads.emplace_back(bytes, bytes + payloadSize(objects[i].byClassID));
        f.objects.push_back(objects[i]);
    }
    // Turns the envelopes from the reader's memory to the copies. The pointers last because map
    // nodes stay put and a vector keeps its buffer when moved; a plain copy of a Frame would still
    // point into the original.
    for (size_t i = 0; i < count; ++i) f.objects[i].pObject = f.payloads[i].data();
    if (const RV_KX_MOTION_FULL* grid = kxf_batch_motion(batch)) {
        // One byte per cell, rows times columns. The cast comes before the multiplication so that
        // the product is formed in size_t.
        f.cells.assign(grid->pCells, grid->pCells + static_cast<size_t>(grid->nRows) * grid->nCols);
        f.motion.push_back(*grid);
        f.motion[0].pCells = f.cells.data();
    }
}

// The set belongs to the reader: copied, its labels too.
void keepShapes(void* user, kxf_shapes* set) {
    const KX_SHAPES& record = *kxf_shapes_record(set);
    SidecarMetadata::Shapes kept;
    kept.shapes.assign(record.shapes, record.shapes + record.shapeCount);
    kept.points.assign(record.points, record.points + record.pointCount);
    for (KX_SHAPE& shape : kept.shapes) {
        kept.labels.push_back(shape.label != nullptr ? std::optional<std::string>(shape.label)
                                                     : std::nullopt);
        // The pointer leads into the reader's set, which this copy may outlive. sendShapes() fills
        // it again from the label of the same index, so labels gets one entry per shape, with
        // nullopt for a shape that has none.
        shape.label = nullptr;
    }
    *static_cast<Reading*>(user)->shapes = std::move(kept);
}

// Kept apart from the frames: an event is no report of the frame's objects.
void keepEvent(void* user, uint32_t id, uint32_t frameNo, uint32_t) {
    (*static_cast<Reading*>(user)->events)[frameNo].push_back(id);
}

// Only prints and returns, so a bad line or frame does not end the construction by an exception.
void sayError(void* user, int, uint64_t where, const char* message) {
    const auto& reading = *static_cast<const Reading*>(user);
    std::fprintf(stderr, "%s: %s %llu: %s, skipped\n", reading.program, reading.where.c_str(),
                 static_cast<unsigned long long>(where), message);
}

// At 25 fps with a first time of 100.0 s, a time of 100.48 s gives 0.48 * 25 = 12, so frame 12.
// Rounding takes up small jitter in the times.
int onvifFrameOf(void* user, double utc, uint32_t* frameNo, uint32_t* pts) {
    auto& reading = *static_cast<Reading*>(user);
    if (!reading.originSet) {
        reading.originUtc = utc;
        reading.originSet = true;
    }
    const double frame = std::round((utc - reading.originUtc) * reading.fps);
    // Refuses times that round to a frame before the first one or past 32 bits. Written as a
    // negated test so that a NaN, which fails every comparison, is refused too.
    if (!(frame >= 0 && frame <= 4294967295.0)) return KXF_ERR_RANGE;
    *frameNo = static_cast<uint32_t>(frame);
    *pts = 0;  // stamped from the video's clock when reported
    return KXF_OK;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the metadata file " + path);
    std::string bytes;
    char piece[1 << 16];
    // The last, short piece makes read() fail although bytes arrived, so gcount() is asked as
    // well; without it the file's tail would be lost.
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        bytes.append(piece, static_cast<size_t>(in.gcount()));
        // Checked after each piece, so an oversized file is given up soon after the limit instead
        // of being read to its end.
        if (bytes.size() > SidecarMetadata::kMaxSidecarBytes)
            throw std::runtime_error("the metadata file " + path + " is larger than 256 MiB");
    }
    if (in.bad()) throw std::runtime_error("cannot read the metadata file " + path);
    return bytes;
}

struct JsonReaderFree {
    void operator()(kxf_json_reader* r) const { kxf_json_free(r); }
};
struct OnvifReaderFree {
    void operator()(kxf_onvif_reader* r) const { kxf_onvif_free(r); }
};

}  // namespace

SidecarMetadata::SidecarMetadata(const std::string& path, double fps, const char* program) {
    const std::string bytes = readWhole(path);
    const size_t first = bytes.find_first_not_of(" \t\r\n");
    const bool onvif = first != std::string::npos && bytes[first] == '<';
    onvif_ = onvif;
    // Filled by position, so the order here must follow the members of Reading. It is a local that
    // both sinks point to, and it outlives the readers made below.
    Reading reading{&frames_, &events_, &shapes_, &repeated_,
                    path + (onvif ? " byte" : " line"), program};
    reading.fps = fps;
    const kxf_sink sink{keepFrame, sayError, &reading};
    const kxf_shape_sink events{keepShapes, keepEvent, &reading};
    if (onvif) {
        const kxf_clock clock{0, fps, onvifFrameOf, &reading};
        std::unique_ptr<kxf_onvif_reader, OnvifReaderFree> reader(kxf_onvif_new(&sink, &clock));
        if (!reader) throw std::runtime_error("cannot make an ONVIF reader");
        kxf_onvif_set_shape_sink(reader.get(), &events);
        kxf_onvif_feed(reader.get(), bytes.data(), bytes.size());
    } else {
        std::unique_ptr<kxf_json_reader, JsonReaderFree> reader(kxf_json_new(&sink));
        if (!reader) throw std::runtime_error("cannot make a JSON lines reader");
        kxf_json_set_shape_sink(reader.get(), &events);
        kxf_json_feed(reader.get(), bytes.data(), bytes.size());
        kxf_json_finish(reader.get());
    }
}

// Objects and motion go first, events after. The two maps are looked up separately, so a frame
// with events but no records still sends its events.
void SidecarMetadata::report(int port, int64_t frame, uint32_t pts) const {
    reportFrameRecords(port, frame, pts);
    const auto events = events_.find(frame);
    if (events == events_.end()) return;
    // An id the port's set lacks is refused by the port; nothing else to do about it.
    for (uint32_t id : events->second) kxf_shape_event(port, id, pts);
}

void SidecarMetadata::reportFrameRecords(int port, int64_t frame, uint32_t pts) const {
    const auto found = frames_.find(frame);
    if (found == frames_.end()) return;
    // Copies, stamped: the stored envelopes stay as read, the library reads these during the call.
    std::vector<RV_KX_INTL_OBJECT> objects = found->second.objects;
    // These copies are shallow: their pObject and pCells still point into frames_, which has to
    // stay unchanged until the port call returns.
    std::vector<RV_KX_MOTION_FULL> motion = found->second.motion;
    const auto frameNo = static_cast<uint32_t>(frame);
    for (RV_KX_INTL_OBJECT& o : objects) o.nFrameNo = frameNo, o.nPTS = pts;
    for (RV_KX_MOTION_FULL& m : motion) m.nFrameNo = frameNo, m.nPTS = pts;
    // With no objects or no grid the size passed is 0; sizeof does not evaluate objects[0], so an
    // empty vector is fine here.
    reportFrame(port, frameNo, pts,
                {objects.data(), static_cast<int>(objects.size() * sizeof(objects[0])),
                 motion.data(), static_cast<int>(motion.size() * sizeof(motion[0]))});
}

bool SidecarMetadata::sendShapes(int port) const {
    if (!shapes_) return false;
    // Labels are set in a local copy, so the stored shapes keep their null pointers. The strings
    // belong to shapes_ and stay valid through the call below.
    std::vector<KX_SHAPE> shapes = shapes_->shapes;
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (shapes_->labels[i]) shapes[i].label = shapes_->labels[i]->c_str();
    }
    KX_SHAPES record = {sizeof record, sizeof(KX_SHAPE), static_cast<uint32_t>(shapes.size()),
                        static_cast<uint32_t>(shapes_->points.size()),
                        shapes.empty() ? nullptr : shapes.data(),
                        shapes_->points.empty() ? nullptr : shapes_->points.data()};
    // False here means that the port refused the set, while the early false means that there was
    // nothing to send.
    return KX_Ioctl(port, KX_IOCTL_SET_SHAPES, &record, sizeof record) == 0;
}

SidecarTiming SidecarMetadata::timing() const {
    SidecarTiming t;
    t.repeated = repeated_;
    t.numbering = onvif_ ? "its times counted at the video's frame rate" : "by its frame numbers";
    // The map is ordered by frame number, so its last key is the highest frame.
    if (!frames_.empty()) t.lastFrame = frames_.rbegin()->first;
    // ONVIF frames were all stored with stamp 0. Passing those on would make the rate check report
    // times that stand still, so the stamps are left empty.
    if (onvif_) return t;
    for (const auto& [frame, f] : frames_) t.stamps.push_back({frame, f.pts});
    return t;
}
