#pragma once

// The exported functions' way into a recording: each wraps its work in one of these. With
// recording off the work runs after one relaxed atomic load; with it on, the call's record is
// built on the calling thread and handed to the writer, and nothing the record does can change
// the call's result or throw.

#include "recording/call_record.h"
#include "recording/recording_switch.h"

#include <initializer_list>
#include <optional>
#include <utility>

namespace recording {

// Records the call after its work, with what `put` writes of its arguments.
template <class Work, class Put>
int recorded(Function function, Work&& work, Put&& put) {
    if (!recordingOn()) return work();
    const CallStart start = callStart();
    const int result = work();
    try {
        CallRecord record(function, start);
        put(record);
        submit(record.finish(result));
    } catch (...) {
    }
    return result;
}

// The same, with its arguments copied before the work: an option's record, which a GET fills in.
template <class Work, class Put>
int recordedBefore(Function function, Work&& work, Put&& put) {
    if (!recordingOn()) return work();
    std::optional<CallRecord> record;
    try {
        record.emplace(function, callStart());
        put(*record);
    } catch (...) {
        record.reset();
    }
    const int result = work();
    if (record) submit(record->finish(result));
    return result;
}

// A call whose arguments are plain integers.
template <class Work>
int recordedInts(Function function, std::initializer_list<int32_t> args, Work&& work) {
    return recorded(function, std::forward<Work>(work), [&](CallRecord& record) {
        for (const int32_t value : args) record.putInt(value);
    });
}

}  // namespace recording
