// The builds that stop at undefined behaviour must stop at a misaligned
// read of a packed record: the settings records are packed, and a field
// read through a reference or pointer of its own type is the fault they
// are most likely to meet.  Should the checks ever be dropped from such a
// build, these tests fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "windows.h"

namespace {

#pragma pack(push, 1)
// As a settings record lays out its fields: a byte, then a word and a
// text at odd offsets.
struct OddRecord {
  BYTE flag;
  WORD count;
  WCHAR title[8];
};
#pragma pack(pop)
static_assert(offsetof(OddRecord, count) == 1 && offsetof(OddRecord, title) == 3);

// Reads through references, as generic helpers and test assertions do.
template <class T>
T ReadThrough(const T& field) {
  return field;
}
template <size_t N>
WCHAR FirstOf(const WCHAR (&text)[N]) {
  return text[0];
}

volatile int g_sink = 0;

TEST(UndefinedBehaviourChecks, AReadThroughAMisalignedReferenceStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto record = std::make_unique<OddRecord>();
  record->count = 7;
  record->title[0] = u'A';
  // Copies of the fields are read without a word.
  WORD count = 0;
  std::memcpy(&count, reinterpret_cast<const BYTE*>(record.get()) + offsetof(OddRecord, count), sizeof count);
  EXPECT_EQ(count, 7);
  const WORD copied = record->count;
  EXPECT_EQ(ReadThrough(copied), 7);
  EXPECT_DEATH(
      {
        g_sink = ReadThrough(record->count);
        std::_Exit(0);
      },
      "misaligned address");
  EXPECT_DEATH(
      {
        g_sink = FirstOf(record->title);
        std::_Exit(0);
      },
      "misaligned address");
}

}  // namespace
