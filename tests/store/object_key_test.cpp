/*
 * Checks the text form of an object key, class then dot then ID, and the order in which keys sort.
 * One table builds texts from numbers, one reads texts back into numbers, and one compares pairs
 * of keys. The last test ties the parts together: it takes the generated texts as the reference
 * and requires the key comparison to agree with them.
 */
#include "store/object_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

namespace {

struct MakeCase {
    int objectID;
    int classID;
    const char* key;
};

std::ostream& operator<<(std::ostream& out, const MakeCase& c) { return out << c.key; }

class ObjectKeyMaking : public ::testing::TestWithParam<MakeCase> {};

TEST_P(ObjectKeyMaking, ClassThenId) {
    EXPECT_EQ(CKXObjectStore::GenerateObjectKey(GetParam().objectID, GetParam().classID),
              GetParam().key);
}

// The lowest int is written as a subtraction because 2147483648 does not fit an int before the
// minus sign is applied.
const MakeCase kObjectKeyMakingCases[] = {
    MakeCase{17, 48, "48.17"},
    MakeCase{0, 200, "200.0"},
    MakeCase{-5, 48, "48.-5"},
    MakeCase{-5, 81, "81.-5"},
    MakeCase{2147483647, 255, "255.2147483647"},
    MakeCase{-2147483647 - 1, 0, "0.-2147483648"},
};

INSTANTIATE_TEST_SUITE_P(Table, ObjectKeyMaking, ::testing::ValuesIn(kObjectKeyMakingCases));

// The expected numbers apply to invalid keys too: both readers return a value whether or not the
// key is valid.
struct ParseCase {
    const char* key;
    int objectID;
    int classID;
    bool valid;
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c) {
    return out << "\"" << c.key << "\"";
}

class ObjectKeyParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ObjectKeyParsing, ReadsBothParts) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(CKXObjectStore::GetObjectIDFromObjectKey(c.key), c.objectID);
    EXPECT_EQ(CKXObjectStore::GetClassIDFromObjectKey(c.key), c.classID);
    EXPECT_EQ(CKXObjectStore::IsObjectKeyValid(c.key), c.valid);
}

// Without a dot the ID reads as -1 and the class as 0, while an empty part beside a dot reads as
// 0. Blanks and a plus sign before a number are accepted, and reading stops at the first other
// character, so "48.17.3" gives 17. Values outside the int range are clamped to its ends. In these
// rows a key is valid when its ID is above zero, even with class 0.
const ParseCase kObjectKeyParsingCases[] = {
    ParseCase{"48.17", 17, 48, true},
    ParseCase{"48.3", 3, 48, true},
    ParseCase{"48.0", 0, 48, false},
    ParseCase{"48.-5", -5, 48, false},
    ParseCase{"17", -1, 0, false},
    ParseCase{"", -1, 0, false},
    ParseCase{"48.", 0, 48, false},
    ParseCase{".17", 17, 0, true},
    ParseCase{" 64. +9x", 9, 64, true},
    ParseCase{"48.17.3", 17, 48, true},
    ParseCase{"48.99999999999", 2147483647, 48, true},
    ParseCase{"-99999999999.-99999999999", -2147483647 - 1, -2147483647 - 1, false},
};

INSTANTIATE_TEST_SUITE_P(Table, ObjectKeyParsing, ::testing::ValuesIn(kObjectKeyParsingCases));

// Objects are drawn in the order of their keys' texts, which is not the order of the numbers.
struct OrderCase {
    ObjectKey first;
    ObjectKey second;
};

std::ostream& operator<<(std::ostream& out, const OrderCase& c) {
    return out << CKXObjectStore::GenerateObjectKey(c.first.objectID, c.first.classID) << " < "
               << CKXObjectStore::GenerateObjectKey(c.second.objectID, c.second.classID);
}

class ObjectKeyOrder : public ::testing::TestWithParam<OrderCase> {};

// Both directions are checked, because a comparison that answered true each way would break a
// sorted map.
TEST_P(ObjectKeyOrder, FirstSortsBeforeSecond) {
    const OrderCase& c = GetParam();
    EXPECT_TRUE(c.first < c.second);
    EXPECT_FALSE(c.second < c.first);
}

// Characters decide, not values. "48.10" precedes "48.9" because '1' is below '9', and "48.1"
// precedes "48.10" as its prefix. "48.-5" precedes "48.0" because the minus sign is below the
// digits, and "4.99" precedes "48.1" because the dot is below '8'.
const OrderCase kObjectKeyOrderCases[] = {
    OrderCase{{48, 10}, {48, 9}},
    OrderCase{{48, 1}, {48, 10}},
    OrderCase{{48, 100}, {48, 11}},
    OrderCase{{48, -5}, {48, 0}},
    OrderCase{{48, -10}, {48, -5}},
    OrderCase{{48, 2147483647}, {48, 3}},
    OrderCase{{48, INT_MIN}, {48, -3}},
    OrderCase{{48, 999}, {64, 1}},
    OrderCase{{200, 5}, {48, 1}},
    OrderCase{{4, 99}, {48, 1}},
    OrderCase{{1, 5}, {10, 1}},
    OrderCase{{10, 5}, {2, 1}},
    OrderCase{{0, 7}, {255, -1}},
};

INSTANTIATE_TEST_SUITE_P(Table, ObjectKeyOrder, ::testing::ValuesIn(kObjectKeyOrderCases));

// Over a mix of classes and ids around the digit-count edges, the order is the texts' in every pair.
TEST(ObjectKeyOrder, AgreesWithTheTextsInEveryPair) {
    // Eleven classes and 25 IDs give 275 keys. They gather around changes in digit count, such as
    // 9 and 10 or 99 and 100, where text order and numeric order part.
    std::vector<ObjectKey> keys;
    for (int classID : {0, 1, 4, 10, 48, 64, 80, 81, 100, 200, 255})
        for (int objectID : {INT_MIN, -2147483647, -1000000000, -100, -12, -10, -9, -1, 0, 1, 2, 9,
                             10, 11, 12, 19, 20, 99, 100, 101, 123, 999999999, 1000000000,
                             2147483646, INT_MAX})
            keys.push_back(ObjectKey{static_cast<uint8_t>(classID), objectID});
    // The double loop also pairs a key with itself, where neither side may sort first.
    for (const ObjectKey& a : keys)
        for (const ObjectKey& b : keys) {
            const std::string textA = CKXObjectStore::GenerateObjectKey(a.objectID, a.classID);
            const std::string textB = CKXObjectStore::GenerateObjectKey(b.objectID, b.classID);
            ASSERT_EQ(a < b, textA < textB) << textA << " against " << textB;
        }
}

}  // namespace
