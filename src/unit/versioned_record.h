#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Statuses of KX_Ioctl besides the port's -1.
constexpr int kIoctlDone = 0;
constexpr int kIoctlBadRecord = -2;
constexpr int kIoctlUnknownCommand = -3;

// Every option record starts with its own size, so that it can grow. The caller's record is
// checked: its size field readable and at least the first version, and the buffer at least that
// long. The host's buffer need not be aligned, so it is read by copy.
inline int checkedRecordSize(const void* data, int length, uint32_t firstVersion, uint32_t* size) {
    if (data == nullptr || length < static_cast<int>(sizeof(uint32_t))) return kIoctlBadRecord;
    std::memcpy(size, data, sizeof *size);
    if (*size < firstVersion || static_cast<uint32_t>(length) < *size) return kIoctlBadRecord;
    return kIoctlDone;
}

// SET: reads the part of the host's record this library knows; the rest of `record` stays zero.
template <typename Record>
int readRecord(const void* data, int length, uint32_t firstVersion, Record* record) {
    uint32_t size = 0;
    const int status = checkedRecordSize(data, length, firstVersion, &size);
    if (status != kIoctlDone) return status;
    *record = Record{};
    std::memcpy(record, data, std::min<size_t>(size, sizeof *record));
    return kIoctlDone;
}

// GET: writes no more than the host's record holds, and says in its size field how much that was.
template <typename Record>
int writeRecord(void* data, int length, uint32_t firstVersion, Record record) {
    uint32_t size = 0;
    const int status = checkedRecordSize(data, length, firstVersion, &size);
    if (status != kIoctlDone) return status;
    record.size = static_cast<uint32_t>(std::min<size_t>(size, sizeof record));
    std::memcpy(data, &record, record.size);
    return kIoctlDone;
}
