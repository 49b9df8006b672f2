// Spool buffers in memory and in temporary files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "output/spool.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "windows.h"

namespace vx::render {
namespace {

std::vector<uint8_t> Fill(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 13);
  return v;
}

bool Exists(const char16_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Temporary files are named by the job id: a root of the test's own keeps
// other test programs away from them.
class Spool : public ::testing::Test {
  vx::test::TempSysRoot root_;
};

TEST_F(Spool, BothKindsWriteReadAndCopy) {
  for (uint16_t kind : {kSpoolMemory, kSpoolFile}) {
    SCOPED_TRACE(kind);
    SpoolBuffer* b = Spool_Create(0x1234567, kind);
    ASSERT_NE(b, nullptr);
    auto data = Fill(200000, 1);
    ASSERT_EQ(Spool_WriteAt(b, 0, data.data(), 200000), 1);
    EXPECT_EQ(b->highWater, 200000u);
    if (kind == kSpoolMemory) {
      EXPECT_EQ(b->blockCount, 4);
      EXPECT_EQ(b->capacity, 262144u);
    }
    auto ten = Fill(10, 99);
    ASSERT_EQ(Spool_WriteAt(b, 65530, ten.data(), 10), 1);  // across a block boundary
    std::copy(ten.begin(), ten.end(), data.begin() + 65530);

    std::vector<uint8_t> back(250000);
    uint32_t got = 0;
    ASSERT_EQ(Spool_ReadAt(b, 0, back.data(), 250000, &got), 1);
    ASSERT_EQ(got, 200000u);  // only what lies below the high-water mark
    back.resize(got);
    EXPECT_EQ(back, data);
    EXPECT_EQ(Spool_ReadAt(b, 200000, back.data(), 1, &got), 0);

    SpoolBuffer* dst = Spool_Create(1, kSpoolMemory);
    ASSERT_EQ(Spool_CopyRange(b, 100, dst, 5, 150000), 1);
    std::vector<uint8_t> copied(150000);
    ASSERT_EQ(Spool_ReadAt(dst, 5, copied.data(), 150000, &got), 1);
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), data.begin() + 100));
    EXPECT_EQ(Spool_CopyRange(b, 190000, dst, 0, 20000), 0);  // runs past the source's end
    Spool_Destroy(dst);

    Spool_Reset(b, true);
    EXPECT_EQ(b->highWater, 0u);
    if (kind == kSpoolFile) {
      EXPECT_TRUE(Exists(b->path));
      std::u16string path = b->path;
      Spool_Destroy(b);
      EXPECT_FALSE(Exists(path.c_str()));  // the file goes with the buffer
    } else {
      Spool_Destroy(b);
    }
  }
}

TEST_F(Spool, FileNamesAreUniqueAndNeverReuseAnExistingFile) {
  SpoolBuffer* a = Spool_Create(0x01000005, kSpoolFile);  // low 24 bits: 000005
  SpoolBuffer* b = Spool_Create(0x02000005, kSpoolFile);  // same low bits
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const std::u16string pa = a->path, pb = b->path;
  EXPECT_NE(pa, pb);
  EXPECT_NE(pa.find(u"kp000005.tmp"), std::u16string::npos);
  auto x = Fill(10, 1), y = Fill(10, 50);
  ASSERT_EQ(Spool_WriteAt(a, 0, x.data(), 10), 1);
  ASSERT_EQ(Spool_WriteAt(b, 0, y.data(), 10), 1);
  std::vector<uint8_t> back(10);
  uint32_t got = 0;
  ASSERT_EQ(Spool_ReadAt(a, 0, back.data(), 10, &got), 1);
  EXPECT_EQ(back, x);  // the second job did not take over the first job's file
  Spool_Destroy(a);
  Spool_Destroy(b);
  EXPECT_FALSE(Exists(pa.c_str()));
  EXPECT_FALSE(Exists(pb.c_str()));
}

// A recorded job holds its header with credentials: its file is the
// printing user's alone, made new, and gone after the job.
TEST_F(Spool, FilesAreOwnerOnly) {
  SpoolBuffer* b = Spool_Create(0x77, kSpoolFile);
  ASSERT_NE(b, nullptr);
  struct stat st{};
  const std::string path = vx::LinuxPath(b->path);
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::u16string name = b->path;
  Spool_Destroy(b);
  EXPECT_FALSE(Exists(name.c_str()));
}

// The recorded job header carries credentials: a memory buffer's bytes do
// not outlive their use, also when the buffer keeps its storage.
TEST_F(Spool, EmptiedMemoryBuffersAreWiped) {
  SpoolBuffer* b = Spool_Create(1, kSpoolMemory);
  ASSERT_NE(b, nullptr);
  auto secret = Fill(70000, 5);
  ASSERT_EQ(Spool_WriteAt(b, 0, secret.data(), 70000), 1);
  Spool_Reset(b, true);
  ASSERT_EQ(b->blockCount, 2);
  for (uint16_t k = 0; k < 2; ++k)
    EXPECT_EQ(std::count(b->blocks[k], b->blocks[k] + kSpoolBlock, 0), static_cast<long>(kSpoolBlock)) << k;
  Spool_Destroy(b);
}

// A recorded job may grow past 2 GiB: file offsets are unsigned.  (The
// file is sparse: only the bytes written take room.)
TEST_F(Spool, FileOffsetsBeyondTwoGiB) {
  SpoolBuffer* b = Spool_Create(0x88, kSpoolFile);
  ASSERT_NE(b, nullptr);
  const uint32_t far = 0x80000010u;
  auto data = Fill(32, 7);
  ASSERT_EQ(Spool_WriteAt(b, far, data.data(), 32), 1);
  EXPECT_EQ(b->highWater, far + 32);
  std::vector<uint8_t> back(32);
  uint32_t got = 0;
  ASSERT_EQ(Spool_ReadAt(b, far, back.data(), 32, &got), 1);
  EXPECT_EQ(got, 32u);
  EXPECT_EQ(back, data);
  Spool_Destroy(b);
}

TEST_F(Spool, RefusedInput) {
  SpoolBuffer* b = Spool_Create(1, kSpoolMemory);
  ASSERT_NE(b, nullptr);
  uint8_t byte = 1;
  uint32_t got = 7;
  EXPECT_EQ(Spool_WriteAt(b, 0, nullptr, 1), 0);
  EXPECT_EQ(Spool_WriteAt(b, 0, &byte, 0), 0);
  EXPECT_EQ(Spool_WriteAt(b, 0xFFFFFFFF, &byte, 2), 0);  // beyond 32 bits
  EXPECT_EQ(Spool_ReadAt(b, 0, &byte, 1, &got), 0);      // nothing written yet
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(Spool_WriteAt(nullptr, 0, &byte, 1), 0);
  Spool_Destroy(b);
}

TEST_F(Spool, PageRecordsMoveTheirBytesToTheJobsStore) {
  SpoolBuffer* page = Spool_Create(1, kSpoolMemory);
  SpoolBuffer* store = Spool_Create(0x77, kSpoolFile);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(store, nullptr);
  SpooledPageRecord* records = nullptr;
  uint32_t count = 0;
  std::vector<std::vector<uint8_t>> pages = {Fill(300, 1), Fill(70000, 2), Fill(5, 3)};
  for (size_t i = 0; i < pages.size(); ++i) {
    ASSERT_EQ(Spool_WriteAt(page, 0, pages[i].data(), static_cast<uint32_t>(pages[i].size())), 1);
    SpooledPageRecord r{};
    uint8_t settings[520] = {static_cast<uint8_t>(i + 1)};
    Spool_InitPageRecord(&r, static_cast<int32_t>(i + 1), page, settings);
    SpooledPageRecord* grown = Spool_AppendPageRecord(records, count, &r, store, static_cast<int32_t>(10 + i));
    ASSERT_NE(grown, nullptr);
    records = grown;
    ++count;
    Spool_Reset(page, true);
  }
  for (uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(records[i].kind, static_cast<int32_t>(i + 1));
    EXPECT_EQ(records[i].value, static_cast<int32_t>(10 + i));
    EXPECT_EQ(records[i].buffer, store);
    EXPECT_EQ(records[i].pageSettings[0], i + 1);
    std::vector<uint8_t> back(records[i].length);
    uint32_t got = 0;
    ASSERT_EQ(Spool_ReadAt(store, records[i].start, back.data(), records[i].length, &got), 1);
    EXPECT_EQ(back, pages[i]) << i;
  }
  // An array without a count (or the reverse) is refused; a clone without a
  // destination shares the bytes.
  EXPECT_EQ(Spool_AppendPageRecord(records, 0, &records[0], nullptr, 0), nullptr);
  EXPECT_EQ(Spool_AppendPageRecord(nullptr, 2, &records[0], nullptr, 0), nullptr);
  SpooledPageRecord* clone = Spool_ClonePageRecord(&records[1], nullptr, 5);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->buffer, store);
  EXPECT_EQ(clone->start, records[1].start);
  EXPECT_EQ(clone->value, 5);
  std::free(clone);
  std::free(records);
  Spool_Destroy(page);
  Spool_Destroy(store);
}

}  // namespace
}  // namespace vx::render
