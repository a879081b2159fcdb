/*
 * Turns the bytes of a session recording into a list of calls, admitting a call only once its
 * record has passed the checks on size, CRC and layout. readRecordingFile loads the file into
 * memory and hands it to readRecording, which checks the header and then walks the records one
 * after another. A record's body goes through decodeBody, which picks a decoder by function; the
 * decoders share a Cursor whose failure is sticky, so they can read many fields and test once at
 * the end. A bad header makes the read return false, while a bad record stops the walk and keeps
 * the calls before it. Numbers are copied as they lie in the file, so they are taken in the
 * machine's own byte order.
 */
#include "recording_file.h"

#include "kestrix.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kxrec {

namespace {

// A copy that had its line ends rewritten no longer matches, because the bytes hold both a
// carriage return and a line feed.
constexpr uint8_t kMagic[8] = {'K', 'X', 'R', 'E', 'C', '\r', '\n', 0x1A};
// The sum starts after the record's size and CRC fields, so the size is not covered by it and has
// to be checked by itself before it is used.
constexpr uint32_t kCrcStart = 8;

// Reads a record's body front to back; any read past its end marks it bad.
class Cursor {
public:
    // Borrows the bytes without copying them; they must outlive the cursor.
    Cursor(const uint8_t* at, size_t size) : at_(at), left_(size) {}

    // Gives zero when too few bytes are left or an earlier read failed, so a caller must look at
    // ok() or done() before it trusts a value.
    template <class T>
    T get() {
        T value{};
        if (!take(sizeof value)) return value;
        // take() has already moved at_ past the value, hence the step back. memcpy is used because
        // a field may lie at any alignment.
        std::memcpy(&value, at_ - sizeof value, sizeof value);
        return value;
    }
    // The length is checked before the copy, so a damaged length allocates nothing and leaves out
    // as it was.
    bool bytes(size_t count, std::vector<uint8_t>& out) {
        if (!take(count)) return false;
        out.assign(at_ - count, at_);
        return true;
    }
    // A null blob and an empty one stay apart: length 0 gives a blob with no bytes and null false,
    // while kNullBlob sets null and has no bytes after it.
    bool blob(Blob& out) {
        const auto length = get<uint32_t>();
        if (!ok_) return false;
        if (length == kNullBlob) {
            out.null = true;
            return true;
        }
        return bytes(length, out.bytes);
    }
    bool blobs(size_t count, std::vector<Blob>& out) {
        // Each blob takes 4 bytes at least: a count beyond that is damage, not a reason to
        // allocate.
        if (count > left_ / 4) return ok_ = false;
        // With 10 bytes left a count of 2 gets this far and a count of 3 does not.
        out.resize(count);
        for (Blob& b : out)
            if (!blob(b)) return false;
        return true;
    }
    // Demands that nothing is left over, so a body longer than its layout is refused just like a
    // short one.
    bool done() const { return ok_ && left_ == 0; }
    bool ok() const { return ok_; }

private:
    // Compares with what is left instead of adding to the pointer, so a huge count cannot wrap.
    // After one failure ok_ stays false and later reads fail too, even those that would fit.
    bool take(size_t count) {
        if (!ok_ || count > left_) return ok_ = false;
        at_ += count;
        left_ -= count;
        return true;
    }
    const uint8_t* at_;
    size_t left_;
    bool ok_ = true;
};

// How many plain integers each function's record holds; -1 for those of their own layout.
int plainInts(Function f) {
    switch (f) {
        case Function::Startup: case Function::Cleanup: return 0;
        case Function::Open: case Function::Close: case Function::SetLogOption:
        case Function::GetLastError: case Function::Idle: return 1;
        case Function::Reset: case Function::Clean: case Function::Refresh:
        case Function::SetShowType: case Function::SetFrameNum: return 2;
        case Function::SetEnable: case Function::SetShapeLineType: case Function::SetShapeLineWidth:
        case Function::SetLifeCount: case Function::SetTime: return 3;
        case Function::SetEnableEx: return 4;
        // Also reached by a number that is no enumerator, since the function comes from the file
        // by a cast; decodeBody then refuses it.
        default: return -1;
    }
}

// Appends exactly count values, zeros where the body ran out. Code that later indexes ints relies
// on this number being fixed by the function, and on the decoder refusing the call if a read
// failed.
void getInts(Cursor& c, Call& call, int count) {
    for (int i = 0; i < count; ++i) call.ints.push_back(c.get<int32_t>());
}

// The payload bytes the library reads for a class; 0 for a class it does not draw.
size_t payloadBytes(uint8_t classId) {
    switch (classId) {
        case INTL_CLASS_FACE: return sizeof(RV_KX_OBJECT_FACE);
        case INTL_CLASS_TRAFFIC: return sizeof(RV_KX_OBJECT_TRAFFIC);
        case INTL_CLASS_BODY: return sizeof(RV_KX_OBJECT_BODY);
        case INTL_CLASS_GOODS: return sizeof(RV_KX_OBJECT_GOODS);
        // With 0 wanted, a record of such a class may still carry a null or an empty blob, but no
        // bytes.
        default: return 0;
    }
}

// A grid's cells as the library copies them: rows x cols when both lie in 0..8192.
size_t cellBytes(int32_t rows, int32_t cols) {
    // The bounds are checked before the casts, so a negative side cannot become a huge one. The
    // largest grid is 8192 x 8192 = 67108864 bytes, at one byte a cell.
    if (rows < 0 || cols < 0 || rows > 8192 || cols > 8192) return 0;
    return static_cast<size_t>(rows) * static_cast<size_t>(cols);
}

// Every attached payload or grid is as large as its record says, so that a replay hands the
// library nothing shorter than it reads.
bool blobsFitRecords(const Call& call, int32_t type) {
    // Blob i belongs to record i. decodeInput counts the records by 32 or 24 bytes and this loop
    // steps by sizeof, so the two must agree for the copies to stay inside call.record.
    for (size_t i = 0; i < call.blobs.size(); ++i) {
        // A null blob has no bytes to measure and is passed to the replay as null.
        if (call.blobs[i].null) continue;
        size_t want = 0;
        if (type == KX_DATATYPE_INTL) {
            RV_KX_INTL_OBJECT object;
            std::memcpy(&object, call.record.data() + i * sizeof object, sizeof object);
            want = payloadBytes(object.byClassID);
        } else {
            // This branch can take the type for granted: decodeInput has turned away all but two.
            RV_KX_MOTION_FULL grid;
            std::memcpy(&grid, call.record.data() + i * sizeof grid, sizeof grid);
            want = cellBytes(grid.nRows, grid.nCols);
        }
        if (call.blobs[i].bytes.size() != want) return false;
    }
    return true;
}

// The integers are port, type, length and frame number, followed by the flag bits. What comes
// after them depends on those bits.
bool decodeInput(Cursor& c, Call& call) {
    getInts(c, call, 4);
    call.flags = c.get<uint32_t>();
    // An input whose data was not captured ends after its flags; done() refuses it if more
    // follows.
    if (!c.ok() || (call.flags & kInputCaptured) == 0) return c.done();
    // The library reads only a buffer it was given.
    if ((call.flags & kInputBufferGiven) == 0) return false;
    const int32_t type = call.ints[1], length = call.ints[2];
    const int32_t size = type == KX_DATATYPE_INTL ? 32 : type == KX_DATATYPE_MOTION ? 24 : 0;
    // The sign is tested before length is cast to size_t. For KX_DATATYPE_INTL a length of 96
    // means 3 records and so 3 blobs; 100 is no multiple of 32 and is refused.
    if (size == 0 || length <= 0 || length % size != 0) return false;
    if (!c.bytes(static_cast<size_t>(length), call.record)) return false;
    // The order matters: blobsFitRecords indexes records and blobs together, so both must have
    // been read in full first.
    return c.blobs(static_cast<size_t>(length / size), call.blobs) && c.done() &&
           blobsFitRecords(call, type);
}

// The reads follow the order of the fields in the file, 36 bytes in all, so they cannot be
// rearranged.
bool decodeDraw(Cursor& c, Call& call) {
    getInts(c, call, 1);
    DrawTarget& d = call.draw;
    d.a = c.get<uint32_t>();
    d.frameNo = c.get<uint32_t>();
    d.flags = c.get<uint32_t>();
    d.window = c.get<uint64_t>();
    d.width = c.get<int32_t>();
    d.height = c.get<int32_t>();
    d.backend = c.get<uint8_t>();
    d.major = c.get<uint8_t>();
    d.minor = c.get<uint8_t>();
    d.context = c.get<uint8_t>();
    // A backend above 4 is refused here, which leaves users of the field with 0 to 4.
    return c.done() && d.backend <= 4;
}

// Port, command and length come first, then the flags, then the record's bytes and the blobs, each
// part led by its own count. With neither record nor blobs the body is 12 + 4 + 4 + 4 = 24 bytes.
bool decodeIoctl(Cursor& c, Call& call) {
    getInts(c, call, 3);
    call.flags = c.get<uint32_t>();
    const auto bytes = c.get<uint32_t>();
    if (!c.ok() || !c.bytes(bytes, call.record)) return false;
    const auto count = c.get<uint32_t>();
    return c.ok() && c.blobs(count, call.blobs) && c.done();
}

// Functions made of plain integers are settled first, so the switch handles just those for which
// plainInts gives -1.
bool decodeBody(Cursor& c, Call& call) {
    const int ints = plainInts(call.function);
    if (ints >= 0) {
        getInts(c, call, ints);
        return c.done();
    }
    switch (call.function) {
        case Function::SetPen:
            getInts(c, call, 4);
            for (float& v : call.color) v = c.get<float>();
            return c.done();
        case Function::InputCommonData: return decodeInput(c, call);
        case Function::DrawPts: case Function::Draw: return decodeDraw(c, call);
        case Function::Ioctl: return decodeIoctl(c, call);
        case Function::Mark:
            // A mark holds exactly one blob, which is why its readers may use blobs[0] without a
            // check. The blob may be null, and its bytes are then empty.
            getInts(c, call, 1);
            return c.blobs(1, call.blobs) && c.done();
        case Function::End:
            call.endReason = c.get<uint32_t>();
            return c.done();
        default: return false;
    }
}

std::string at(size_t index, size_t offset) {
    return "call " + std::to_string(index) + " at byte " + std::to_string(offset);
}

}  // namespace

// There is no default case, so a compiler that warns about switches can point out a missing
// enumerator. Numbers outside the enum, which a file may hold, fall through to "unknown".
const char* functionName(Function function) {
    switch (function) {
        case Function::Startup: return "KX_Startup";
        case Function::Cleanup: return "KX_Cleanup";
        case Function::Open: return "KX_Open";
        case Function::Close: return "KX_Close";
        case Function::InputCommonData: return "KX_InputCommonData";
        case Function::DrawPts: return "KX_Draw_PTS";
        case Function::Draw: return "KX_Draw";
        case Function::SetEnable: return "KX_SetEnable";
        case Function::SetEnableEx: return "KX_SetEnableEx";
        case Function::SetShapeLineType: return "KX_SetShapeLineType";
        case Function::SetShapeLineWidth: return "KX_SetShapeLineWidth";
        case Function::SetLifeCount: return "KX_SetLifeCount";
        case Function::SetPen: return "KX_SetPen";
        case Function::Reset: return "KX_Reset";
        case Function::Clean: return "KX_Clean";
        case Function::SetLogOption: return "KX_SetLogOption";
        case Function::GetLastError: return "KX_GetLastError";
        case Function::Refresh: return "KX_Refresh";
        case Function::Idle: return "KX_Idle";
        case Function::Ioctl: return "KX_Ioctl";
        case Function::SetTime: return "KX_SetTime";
        case Function::SetShowType: return "KX_SetShowType";
        case Function::SetFrameNum: return "KX_SetFrameNum";
        case Function::Mark: return "mark";
        case Function::End: return "end";
    }
    return "unknown";
}

bool readRecording(const uint8_t* data, size_t size, Recording& out, std::string& error) {
    // Clears what an earlier read left, so a refused file does not show old calls.
    out = Recording{};
    // The size test comes first: it guards the comparison and also the fixed header offsets read
    // below.
    if (size < kFileHeaderBytes || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        error = "not a kestrix session recording (no KXREC header)";
        return false;
    }
    uint16_t headerBytes = 0;
    std::memcpy(&out.version, data + 8, 2);
    std::memcpy(&headerBytes, data + 10, 2);
    std::memcpy(&out.bound, data + 16, 8);
    std::memcpy(&out.startUnixMicros, data + 24, 8);
    // Tested before the header's size, so a newer file is reported as newer even if its header is
    // laid out differently.
    if (out.version > kVersion) {
        error = "a recording of version " + std::to_string(out.version) +
                ", newer than this reader's " + std::to_string(kVersion) + ": use a newer kxreplay";
        return false;
    }
    // A header longer than 32 bytes is accepted, and its extra bytes are skipped because the
    // records start at headerBytes.
    if (out.version == 0 || headerBytes < kFileHeaderBytes || headerBytes > size) {
        error = "a damaged recording header";
        return false;
    }
    size_t offset = headerBytes;
    // offset stands at the start of a record on each pass. Leaving by break keeps the calls read
    // so far, and problem tells why.
    while (offset < size) {
        const size_t index = out.calls.size();
        if (out.ended) {
            out.problem = "bytes after the recording's end record, at byte " + std::to_string(offset);
            break;
        }
        if (size - offset < kRecordHeaderBytes) {
            out.problem = "the file ends inside " + at(index, offset);
            break;
        }
        const uint8_t* record = data + offset;
        uint32_t recordSize = 0, crc = 0;
        std::memcpy(&recordSize, record, 4);
        std::memcpy(&crc, record + 4, 4);
        // A smaller size would make the subtraction for the body wrap around.
        if (recordSize < kRecordHeaderBytes) {
            out.problem = "a damaged record size, " + at(index, offset);
            break;
        }
        if (recordSize > size - offset) {
            out.problem = "the file ends inside " + at(index, offset);
            break;
        }
        // Checked before any field is decoded. A record of 28 bytes is summed over its last 20,
        // which take in the time, function, thread and result as well as the body.
        const auto sum = static_cast<uint32_t>(
            crc32(0L, record + kCrcStart, static_cast<uInt>(recordSize - kCrcStart)));
        if (sum != crc) {
            out.problem = "a damaged record (its CRC does not match), " + at(index, offset);
            break;
        }
        Call call;
        call.offset = offset;
        uint16_t function = 0;
        std::memcpy(&call.timeNs, record + 8, 8);
        std::memcpy(&function, record + 16, 2);
        std::memcpy(&call.thread, record + 18, 2);
        std::memcpy(&call.result, record + 20, 4);
        call.function = static_cast<Function>(function);
        Cursor body(record + kRecordHeaderBytes, recordSize - kRecordHeaderBytes);
        if (!decodeBody(body, call)) {
            out.problem = std::string("a record of ") + functionName(call.function) +
                          " that does not read as one, " + at(index, offset);
            break;
        }
        // The end record is stored as a call too. Nothing is added after it, so when ended is true
        // the last call is the end record.
        if (call.function == Function::End) out.ended = true;
        out.calls.push_back(std::move(call));
        offset += recordSize;
    }
    // True even when problem is set: the calls before the damage can still be used.
    return true;
}

bool readRecordingFile(const std::string& path, Recording& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives size 0 and fails the header test.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    return readRecording(bytes.data(), bytes.size(), out, error);
}

}  // namespace kxrec
