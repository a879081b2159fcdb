#include "store/object_store.h"

#include <gtest/gtest.h>

#include <ostream>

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

const MakeCase kObjectKeyMakingCases[] = {
    MakeCase{17, 48, "48.17"},
    MakeCase{0, 200, "200.0"},
    MakeCase{-5, 48, "48.-5"},
    MakeCase{-5, 81, "81.-5"},
    MakeCase{2147483647, 255, "255.2147483647"},
    MakeCase{-2147483647 - 1, 0, "0.-2147483648"},
};

INSTANTIATE_TEST_SUITE_P(Table, ObjectKeyMaking, ::testing::ValuesIn(kObjectKeyMakingCases));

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

}  // namespace
