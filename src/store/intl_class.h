#pragma once

#include "kestrix.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// The object classes that carry a payload, one row each: the store keeps their payloads, the port
// its flag per class, complete reports their stamps, tracking moves their boxes and the unit hands
// each payload to its renderer (an overload of drawIntlPayload, render/object_overlays.h). Every
// other class code carries none and draws nothing. A new class is a row here and its renderer.
//
// A row: the class code, its payload record, the index of the port's flag for the class
// (KX_SetEnableEx) and the index its complete reports are kept under (its KX_REPORT_* bit), or
// kNoReports.
template <uint8_t Code, typename Payload, int FlagIndex, int ReportIndex>
struct IntlClass {
    static constexpr uint8_t code = Code;
    using PayloadRecord = Payload;
    static constexpr int flagIndex = FlagIndex;
    static constexpr int reportIndex = ReportIndex;
};

constexpr int kNoReports = -1;

// A row's figures as plain values: 0 payload bytes and -1 for both indices for a class code
// without a row.
struct IntlClassFigures {
    size_t payloadSize = 0;
    int flagIndex = -1;
    int reportIndex = kNoReports;
};

template <typename... Rows>
struct IntlClassTable {
    static constexpr size_t count = sizeof...(Rows);
    static constexpr size_t largestPayload = std::max({sizeof(typename Rows::PayloadRecord)...});
    static constexpr size_t payloadAlignment = std::max({alignof(typename Rows::PayloadRecord)...});

    // Calls visitor(Row{}) with the row of the class code; false, without a call, for a code
    // without one. Codes beyond a byte have none.
    template <typename Visitor>
    static constexpr bool visitRow(int classID, Visitor&& visitor) {
        return ((classID == Rows::code ? (visitor(Rows{}), true) : false) || ...);
    }
};

using IntlClasses = IntlClassTable<IntlClass<INTL_CLASS_FACE, RV_KX_OBJECT_FACE, 0, 0>,
                                   IntlClass<INTL_CLASS_TRAFFIC, RV_KX_OBJECT_TRAFFIC, 1, 1>,
                                   IntlClass<INTL_CLASS_BODY, RV_KX_OBJECT_BODY, 2, 2>,
                                   IntlClass<INTL_CLASS_GOODS, RV_KX_OBJECT_GOODS, 3, kNoReports>>;

// Calls visitor(row) with the class's row, whose members say what the class carries.
template <typename Visitor>
constexpr bool visitIntlClass(int classID, Visitor&& visitor) {
    return IntlClasses::visitRow(classID, visitor);
}

// Calls visitor(payload, row) with the entry's payload as its class's record, const for a const
// entry. False, without a call, for a class without a payload or an entry whose pointer is null.
template <typename Entry, typename Visitor>
bool visitPayload(Entry& entry, Visitor&& visitor) {
    if (entry.pObject == nullptr) return false;
    return visitIntlClass(entry.byClassID, [&](auto row) {
        using Record = typename decltype(row)::PayloadRecord;
        using Payload = std::conditional_t<std::is_const_v<Entry>, const Record, Record>;
        visitor(*static_cast<Payload*>(entry.pObject), row);
    });
}

// A class's row as plain values.
constexpr IntlClassFigures intlClassFigures(int classID) {
    IntlClassFigures found;
    visitIntlClass(classID, [&found](auto row) {
        using Row = decltype(row);
        found = {sizeof(typename Row::PayloadRecord), Row::flagIndex, Row::reportIndex};
    });
    return found;
}

inline size_t intlPayloadSize(uint8_t classID) { return intlClassFigures(classID).payloadSize; }
inline bool hasIntlPayload(uint8_t classID) { return intlPayloadSize(classID) != 0; }
