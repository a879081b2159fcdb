/*
 * Copies host records into an entry list with makeCopyOfKXIfData, releases them again with
 * deleteKXIfAttri, and checks who owns the payload at each step. The host side comes from
 * HostObjects, so a test can alter or free the source and see whether the copy follows. Where log
 * lines matter, a LogCapture is opened just before the call and stopped before the expectations.
 * The final test takes the full path through feed and reads the result back with historiesOf.
 */
#include "host_objects.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>

namespace {

const std::string kCopyLine = "Info | Enter makeCopyOfKXIfData.\n";
const std::string kDeleteLine = "Info | Enter deleteKXIfAttri.\n";

// payloadSize is the number of payload bytes the copy must reproduce. Zero marks a class whose
// copy must carry a null payload pointer.
struct ClassCase {
    uint8_t classID;
    size_t payloadSize;
};

std::ostream& operator<<(std::ostream& out, const ClassCase& c) {
    return out << "class " << int(c.classID);
}

class RecordCopy : public ::testing::TestWithParam<ClassCase> {};

// Runs once per class in the table, with a negative object ID and the 16-bit maximum as PTS, so
// that sign and width survive the copy.
TEST_P(RecordCopy, CopiesFieldsZeroesPaddingAndOwnsPayload) {
    const ClassCase& c = GetParam();
    HostObjects host;
    host.add(c.classID, -7, 1234, 65535, "name");
    // This reference points into the vector inside host, so no further add may follow while it is
    // in use: growth could move the records.
    RV_KX_INTL_OBJECT& source = host.record(0);
    source.byReserved = 0x5A;
    source.nReserved = -99;
    // Non-zero padding in the source gives the later zero check its meaning. A plain copy of the
    // whole record would carry the 0xFF bytes across.
    std::memset(source.byPad0, 0xFF, sizeof source.byPad0);
    std::memset(source.byPad1, 0xFF, sizeof source.byPad1);

    LogCapture log;
    IntlEntries entries;
    EXPECT_TRUE(CKXObjectStore::makeCopyOfKXIfData(entries, &source));
    const auto lines = log.stop();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(lines, std::vector<std::string>{kCopyLine});
    // The pointer is good only while the entry is in the list, so all its uses come before
    // deleteKXIfAttri.
    const StoredIntlObject* copy = &entries.back();

    EXPECT_EQ(copy->byClassID, c.classID);
    EXPECT_EQ(copy->byReserved, 0x5A);
    EXPECT_EQ(copy->nObjectID, -7);
    EXPECT_EQ(copy->nFrameNo, 1234u);
    EXPECT_EQ(copy->nPTS, 65535u);
    EXPECT_EQ(copy->nReserved, -99);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(copy);
    // The padding is checked by byte position in the raw record: two bytes after the first two
    // fields and the last four of the 32.
    for (size_t at : {2u, 3u, 28u, 29u, 30u, 31u}) EXPECT_EQ(bytes[at], 0) << "byte " << at;

    if (c.payloadSize == 0) {
        EXPECT_EQ(copy->pObject, nullptr);
    } else {
        ASSERT_NE(copy->pObject, nullptr);
        // A different address with equal bytes shows a deep copy. A shared pointer would fail
        // here, and a short copy would fail the comparison below.
        EXPECT_NE(copy->pObject, source.pObject);
        EXPECT_EQ(std::memcmp(copy->pObject, source.pObject, c.payloadSize), 0);
    }

    // A copy of the stored value points at its own payload.
    const StoredIntlObject again(*copy);
    if (c.payloadSize != 0) {
        EXPECT_NE(again.pObject, copy->pObject);
        EXPECT_EQ(std::memcmp(again.pObject, copy->pObject, c.payloadSize), 0);
    }
    // One call releases one entry, which empties this list of one.
    CKXObjectStore::deleteKXIfAttri(entries);
    EXPECT_TRUE(entries.empty());
}

const ClassCase kRecordCopyCases[] = {
    ClassCase{INTL_CLASS_FACE, 656},
    ClassCase{INTL_CLASS_TRAFFIC, 100},
    ClassCase{INTL_CLASS_BODY, 616},
    ClassCase{INTL_CLASS_GOODS, 628},
    ClassCase{99, 0},
    ClassCase{0, 0},
};

INSTANTIATE_TEST_SUITE_P(Classes, RecordCopy, ::testing::ValuesIn(kRecordCopyCases));

class MissingPayload : public ::testing::TestWithParam<uint8_t> {};

// A drawn class whose payload pointer is null cannot be drawn: no copy is made.
TEST_P(MissingPayload, MakesNoCopy) {
    CKXObjectStore store;
    // Value initialisation leaves the payload pointer null, so the class alone decides how the
    // record is treated.
    RV_KX_INTL_OBJECT source{};
    source.byClassID = GetParam();
    LogCapture log;
    IntlEntries entries;
    EXPECT_FALSE(CKXObjectStore::makeCopyOfKXIfData(entries, &source));
    EXPECT_EQ(log.stop(), std::vector<std::string>{kCopyLine});
    EXPECT_TRUE(entries.empty());

    // Nor is anything stored when such a record arrives in a buffer.
    EXPECT_EQ(store.parseKXIfAttriByPTS(reinterpret_cast<const uint8_t*>(&source), 32, 5), 0);
    // The input above still returned 0: a record that cannot be copied is left out without failing
    // its buffer.
    for (const auto& entry : historiesOf(store)) EXPECT_TRUE(entry.second.empty());
    EXPECT_TRUE(goodsBatchesOf(store).empty());
}

INSTANTIATE_TEST_SUITE_P(Classes, MissingPayload,
                         ::testing::Values(INTL_CLASS_FACE, INTL_CLASS_TRAFFIC, INTL_CLASS_BODY,
                                           INTL_CLASS_GOODS));

// The list starts with one entry, so a failing call that cleared or appended would show.
TEST(RecordCopy, NullSourceLeavesDestinationAlone) {
    HostObjects host;
    host.add(INTL_CLASS_FACE, 3, 10, 10);
    IntlEntries destination;
    ASSERT_TRUE(CKXObjectStore::makeCopyOfKXIfData(destination, &host.record(0)));
    LogCapture log;
    EXPECT_FALSE(CKXObjectStore::makeCopyOfKXIfData(destination, nullptr));
    // The line is logged for a null source too, so logging comes before the check.
    EXPECT_EQ(log.stop(), std::vector<std::string>{kCopyLine});
    ASSERT_EQ(destination.size(), 1u);
    EXPECT_EQ(destination.front().nObjectID, 3);
}

TEST(RecordRelease, NothingHeldOnlyLogs) {
    IntlEntries entries;
    LogCapture log;
    CKXObjectStore::deleteKXIfAttri(entries);
    EXPECT_EQ(log.stop(), std::vector<std::string>{kDeleteLine});
    EXPECT_TRUE(entries.empty());
}

// The oldest goes, and only it.
TEST(RecordRelease, ReleasesTheOldest) {
    HostObjects host;
    host.add(INTL_CLASS_FACE, 1, 10, 10).add(INTL_CLASS_FACE, 2, 11, 11);
    IntlEntries entries;
    ASSERT_TRUE(CKXObjectStore::makeCopyOfKXIfData(entries, &host.record(0)));
    ASSERT_TRUE(CKXObjectStore::makeCopyOfKXIfData(entries, &host.record(1)));
    CKXObjectStore::deleteKXIfAttri(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().nObjectID, 2);
}

// The host may overwrite and free its buffer and payloads as soon as the input returns.
TEST(RecordCopy, StoredCopyOutlivesHostMemory) {
    CKXObjectStore store;
    // Held by pointer so that the test can destroy the host's memory at a chosen moment, before it
    // looks at the store.
    auto host = std::make_unique<HostObjects>();
    host->add(INTL_CLASS_FACE, 17, 600, 900, "Alice");
    std::vector<uint8_t> payload(656);
    std::memcpy(payload.data(), host->record(0).pObject, payload.size());
    // Kept for comparing addresses. It is not dereferenced once the host is gone.
    const void* hostPayload = host->record(0).pObject;
    ASSERT_EQ(host->feed(store, 600), 0);

    // The payload is overwritten before its envelope, because the second memset also destroys the
    // pointer needed to reach it.
    std::memset(host->record(0).pObject, 0xEE, payload.size());
    std::memset(&host->record(0), 0xEE, sizeof(RV_KX_INTL_OBJECT));
    host.reset();

    IntlHistories histories = historiesOf(store);
    ASSERT_EQ(histories.count(ObjectKey{48, 17}), 1u);
    // The count was asserted first, so this lookup finds an existing key and does not insert an
    // empty history.
    const IntlHistory& history = histories[ObjectKey{48, 17}];
    ASSERT_EQ(history.size(), 1u);
    const RV_KX_INTL_OBJECT* stored = &history.front();
    EXPECT_EQ(stored->nFrameNo, 600u);
    EXPECT_EQ(stored->nPTS, 900u);
    EXPECT_NE(stored->pObject, hostPayload);
    EXPECT_EQ(std::memcmp(stored->pObject, payload.data(), payload.size()), 0);
}

}  // namespace
