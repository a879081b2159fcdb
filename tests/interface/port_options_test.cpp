// KX_Ioctl's statuses and records: every command against missing, short and grown records,
// unknown flag bits, commands outside the library's range, ports not open.
#include "kestrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 43;
constexpr int kClosedPort = 44;
// A non-zero filler, so that a stray write of zeros shows up as well.
constexpr unsigned char kUntouched = 0xAB;
// Has to hold the largest record any shape describes, the grown one included, with room behind it
// for the check that nothing further was written.
constexpr int kBufferBytes = 96;

// Describes one command to the shape tests. The record sizes come from firstVersion, and known
// limits how many bytes a GET may fill in.
struct Command {
    const char* name;
    int code;
    uint32_t firstVersion;
    bool writes;     // GET: fills the host's record
    uint32_t known;  // what this library knows of the record: its newest version
};

const Command kCommands[] = {
    {"SetLabelStyle", KX_IOCTL_SET_LABEL_STYLE, KX_LABEL_STYLE_SIZE_V1, false,
     KX_LABEL_STYLE_SIZE_V2},
    {"GetLabelStyle", KX_IOCTL_GET_LABEL_STYLE, KX_LABEL_STYLE_SIZE_V1, true,
     KX_LABEL_STYLE_SIZE_V2},
    {"GetFrameStats", KX_IOCTL_GET_FRAME_STATS, KX_FRAME_STATS_SIZE_V1, true,
     KX_FRAME_STATS_SIZE_V1},
};

// A record as a host would pass it: `size` in its first field, `length` as the call's length.
struct RecordShape {
    const char* name;
    bool nullData;
    int sizeOffset;    // size = first version + this
    int lengthOffset;  // length = size + this
    int expected;
};

// For a first version of 12 bytes, LengthBelowSize passes size 12 with length 11,
// SizeBelowFirstVersion 11 with 11, LengthBeyondSize 12 with 32, and GrownRecord 36 with 36. A
// length beyond the size is accepted, while one that falls short is refused with -2.
const RecordShape kShapes[] = {
    {"NullData", true, 0, 0, -2},
    {"LengthBelowSize", false, 0, -1, -2},
    {"SizeBelowFirstVersion", false, -1, 0, -2},
    {"SizeOfFourBytes", false, 4, 0, -2},  // set below: size 4, length 4
    {"FirstVersion", false, 0, 0, 0},
    {"LengthBeyondSize", false, 0, 20, 0},
    {"GrownRecord", false, 24, 0, 0},
};

struct IoctlCase {
    Command command;
    RecordShape shape;
};

void PrintTo(const IoctlCase& c, std::ostream* out) { *out << c.command.name << "/" << c.shape.name; }

// Crosses the three commands with the seven shapes, giving 21 cases.
std::vector<IoctlCase> ioctlCases() {
    std::vector<IoctlCase> cases;
    for (const Command& command : kCommands)
        for (const RecordShape& shape : kShapes) cases.push_back({command, shape});
    return cases;
}

// Copied out with memcpy because a byte buffer need not be aligned for a uint32_t.
uint32_t sizeField(const unsigned char* buffer) {
    uint32_t size;
    std::memcpy(&size, buffer, sizeof size);
    return size;
}

KX_LABEL_STYLE readStyle(int port) {
    KX_LABEL_STYLE style{};
    style.size = sizeof style;
    EXPECT_EQ(KX_Ioctl(port, KX_IOCTL_GET_LABEL_STYLE, &style, sizeof style), 0);
    return style;
}

int setStyle(int port, uint32_t flags, uint8_t alpha) {
    KX_LABEL_STYLE style{};
    style.size = sizeof style;
    style.flags = flags;
    style.plateAlpha = alpha;
    return KX_Ioctl(port, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
}

class PortIoctl : public testing::TestWithParam<IoctlCase> {
protected:
    void SetUp() override { ASSERT_EQ(KX_Open(kPort), 1); }
    void TearDown() override { KX_Close(kPort); }
};

TEST_P(PortIoctl, ChecksTheRecordAndTouchesNoMoreThanItsSize) {
    const Command& command = GetParam().command;
    const RecordShape& shape = GetParam().shape;
    // An offset of -1 becomes the largest uint32_t, and the unsigned addition wraps round to one
    // less than the first version: 12 gives 11.
    uint32_t size = command.firstVersion + static_cast<uint32_t>(shape.sizeOffset);
    int length = static_cast<int>(size) + shape.lengthOffset;
    // Recognised by name, because no single offset from firstVersion gives 4 for every command.
    // Renaming the shape would silently drop this case.
    if (std::string(shape.name) == "SizeOfFourBytes") size = 4, length = 4;

    unsigned char buffer[kBufferBytes];
    std::memset(buffer, kUntouched, sizeof buffer);
    std::memcpy(buffer, &size, sizeof size);
    // A style a SET would apply: every flag, alpha 7.
    if (!command.writes) {
        // Offsets 4 and 8 are the flags and plate alpha of the label style, the one record here
        // that a SET takes. Both values differ from a new port's 0 and 160, so the checks at the
        // end can tell whether the record was applied.
        const uint32_t flags = 0xF;
        std::memcpy(buffer + 4, &flags, sizeof flags);
        buffer[8] = 7;
    }
    // Copied once the input is complete, so any later difference is the library's doing.
    unsigned char before[kBufferBytes];
    std::memcpy(before, buffer, sizeof buffer);

    EXPECT_EQ(KX_Ioctl(kPort, command.code, shape.nullData ? nullptr : buffer, length),
              shape.expected);

    // The lesser of what the library knows and what the host has room for. A 12-byte style record
    // yields 12, while one of 36 bytes yields the library's newest version, with the remainder
    // left untouched.
    const size_t known = std::min<size_t>(command.known, size);
    if (command.writes && shape.expected == 0) {
        EXPECT_EQ(sizeField(buffer), known) << "size says how much was written";
        for (size_t i = known; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], kUntouched) << "byte " << i << " lies past what is known";
    } else {
        // Covers refused calls of either kind and also successful SETs, which must not write to
        // the host's record.
        EXPECT_EQ(0, std::memcmp(before, buffer, sizeof buffer)) << "the record is left alone";
    }
    // Read after every command, so a refused SET or any GET that altered the port's style is
    // caught too.
    const KX_LABEL_STYLE style = readStyle(kPort);
    const bool applied = !command.writes && shape.expected == 0;
    EXPECT_EQ(style.flags, applied ? 0xFu : 0u);
    EXPECT_EQ(style.plateAlpha, applied ? 7 : 160);
}

INSTANTIATE_TEST_SUITE_P(Commands, PortIoctl, testing::ValuesIn(ioctlCases()),
                         [](const auto& info) {
                             return std::string(info.param.command.name) + "_" +
                                    info.param.shape.name;
                         });

TEST(PortIoctlLength, BelowTheSizeFieldOrNegativeIsRefusedForEveryCommand) {
    ASSERT_EQ(KX_Open(kPort), 1);
    // The size field is valid in every call, which leaves the length as the only ground for
    // refusal. A length of 3 is the largest that cannot hold the four-byte field.
    for (const Command& command : kCommands)
        for (int length : {-1, 0, 3}) {
            unsigned char buffer[kBufferBytes] = {};
            std::memcpy(buffer, &command.firstVersion, sizeof command.firstVersion);
            EXPECT_EQ(KX_Ioctl(kPort, command.code, buffer, length), -2)
                << command.name << " length " << length;
        }
    KX_Close(kPort);
}

TEST(PortIoctlPorts, EveryCommandOnAPortNotOpenIsMinusOne) {
    // Makes sure the port is closed whatever ran earlier, since another test does open it.
    KX_Close(kClosedPort);
    for (const Command& command : kCommands) {
        unsigned char buffer[kBufferBytes] = {};
        std::memcpy(buffer, &command.firstVersion, sizeof command.firstVersion);
        EXPECT_EQ(KX_Ioctl(kClosedPort, command.code, buffer, kBufferBytes), -1) << command.name;
        // Null data on an open port gives -2, so the -1 here shows that a closed port takes
        // precedence over a bad record.
        EXPECT_EQ(KX_Ioctl(kClosedPort, command.code, nullptr, 0), -1) << command.name;
    }
}

struct FlagCase {
    uint32_t set;
    uint32_t readBack;
};

void PrintTo(const FlagCase& c, std::ostream* out) { *out << std::hex << c.set; }

class LabelFlags : public testing::TestWithParam<FlagCase> {};

TEST_P(LabelFlags, UnknownBitsAreIgnoredAndReadBackAsZero) {
    ASSERT_EQ(KX_Open(kPort), 1);
    KX_LABEL_STYLE style{};
    style.size = sizeof style;
    style.flags = GetParam().set;
    style.plateAlpha = 200;
    // Filled with a non-zero pattern so that the zeros expected below show the reserved bytes are
    // not kept and handed back.
    std::memset(style.reserved, 0x5A, sizeof style.reserved);
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style), 0);
    const KX_LABEL_STYLE read = readStyle(kPort);
    EXPECT_EQ(read.size, sizeof read);
    EXPECT_EQ(read.flags, GetParam().readBack);
    EXPECT_EQ(read.plateAlpha, 200);
    for (uint8_t byte : read.reserved) EXPECT_EQ(byte, 0);
    KX_Close(kPort);
}

// The lowest seven bits are known: 0xF0 reads back as 0x70 and 0xFFFFFFFF as 0x7F. In 0x80000004
// the top bit is dropped without disturbing the known one beside it.
INSTANTIATE_TEST_SUITE_P(
    Bits, LabelFlags,
    testing::Values(FlagCase{0, 0}, FlagCase{KX_LABEL_PLATE, KX_LABEL_PLATE},
                    FlagCase{KX_LABEL_OUTLINE | KX_LABEL_APART, KX_LABEL_OUTLINE | KX_LABEL_APART},
                    FlagCase{0xF, 0xF}, FlagCase{KX_LABEL_ROWS_FOLLOW_TEXT, KX_LABEL_ROWS_FOLLOW_TEXT},
                    FlagCase{0xF0, 0x70}, FlagCase{0x80, 0}, FlagCase{0xFFFFFFFF, 0x7F},
                    FlagCase{0x80000004, KX_LABEL_KEEP_INSIDE}));

TEST(LabelStyle, ANewPortHasNoFlagsAndPlateAlpha160) {
    ASSERT_EQ(KX_Open(kPort), 1);
    const KX_LABEL_STYLE style = readStyle(kPort);
    EXPECT_EQ(style.flags, 0u);
    EXPECT_EQ(style.plateAlpha, 160);
    KX_Close(kPort);
}

TEST(LabelStyle, BelongsToItsPortAndGoesWithIt) {
    ASSERT_EQ(KX_Open(kPort), 1);
    // Opened for this test only, as a second port with its own style; it is closed again at the
    // end because other tests need it shut.
    ASSERT_EQ(KX_Open(kClosedPort), 1);
    EXPECT_EQ(setStyle(kPort, KX_LABEL_PLATE, 9), 0);
    EXPECT_EQ(readStyle(kClosedPort).flags, 0u) << "another port keeps its own";
    KX_Close(kPort);
    // Closing and reopening the same number must give the defaults, not the plate flag and alpha 9
    // set above.
    ASSERT_EQ(KX_Open(kPort), 1);
    EXPECT_EQ(readStyle(kPort).flags, 0u) << "a reopened port starts afresh";
    EXPECT_EQ(readStyle(kPort).plateAlpha, 160);
    KX_Close(kPort);
    KX_Close(kClosedPort);
}

TEST(FrameStats, AreZeroBeforeTheFirstDraw) {
    ASSERT_EQ(KX_Open(kPort), 1);
    KX_FRAME_STATS stats;
    // Filled with ones first, so a field the library failed to write would not pass for a zero.
    // The size is then put back, as the call needs it to be valid.
    std::memset(&stats, 0xFF, sizeof stats);
    stats.size = sizeof stats;
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_FRAME_STATS, &stats, sizeof stats), 0);
    KX_FRAME_STATS zero{};
    zero.size = sizeof zero;
    EXPECT_EQ(0, std::memcmp(&stats, &zero, sizeof stats));
    KX_Close(kPort);
}

struct OtherCommand {
    const char* name;
    int code;
    int expected;
};

void PrintTo(const OtherCommand& c, std::ostream* out) { *out << c.name; }

class OtherCommands : public testing::TestWithParam<OtherCommand> {};

// Outside the range nothing is recognised, as before; inside it an unknown command says so.
TEST_P(OtherCommands, DoNothingWithTheirData) {
    ASSERT_EQ(KX_Open(kPort), 1);
    unsigned char buffer[kBufferBytes];
    std::memset(buffer, kUntouched, sizeof buffer);
    EXPECT_EQ(KX_Ioctl(kPort, GetParam().code, buffer, sizeof buffer), GetParam().expected);
    // The status is the same without data, so an unknown code is settled before the record is
    // looked at: within the range it gives -3, not the -2 of a missing record.
    EXPECT_EQ(KX_Ioctl(kPort, GetParam().code, nullptr, 0), GetParam().expected);
    for (unsigned char byte : buffer) ASSERT_EQ(byte, kUntouched);
    EXPECT_EQ(readStyle(kPort).flags, 0u);
    KX_Close(kPort);
}

// Codes from 0x4B580000 to 0x4B58FFFF belong to the library, and the unknown ones among them give
// -3. 0x4B57FFFF, just below, gives 0, as does the bare low word 1, so the high half of the code
// has to match as well.
INSTANTIATE_TEST_SUITE_P(
    Codes, OtherCommands,
    testing::Values(OtherCommand{"Zero", 0, 0}, OtherCommand{"Three", 3, 0},
                    OtherCommand{"MinusOne", -1, 0},
                    OtherCommand{"BelowTheRange", 0x4B57FFFF, 0},
                    OtherCommand{"AboveTheRange", 0x4B590001, 0},
                    OtherCommand{"SetStyleLowWord", 0x00000001, 0},
                    OtherCommand{"RangeBase", 0x4B580000, -3},
                    OtherCommand{"RangeTop", 0x4B58FFFF, -3},
                    OtherCommand{"RangeUnused", 0x4B580100, -3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
