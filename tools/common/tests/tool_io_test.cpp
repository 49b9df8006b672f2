// Input files read into bytes mapped in one go: the same bounds and refusals
// as a read into a string, the bytes whole whatever the file's size.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "temp_sysroot.h"
#include "tool_io.h"

namespace {

TEST(ToolIo, MappedInputHoldsTheFileWithinItsBound) {
  vx::test::TempSysRoot dir;
  struct Case {
    size_t size, max;
    bool ok;
  } cases[] = {{0, 10, true}, {1, 10, true}, {4096, 4096, true}, {3 * 4096 + 17, 1 << 20, true}, {11, 10, false}};
  for (const Case& c : cases) {
    const std::string path = dir.path() + "/in.bin";
    std::string bytes(c.size, '\0');
    for (size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
    std::string why;
    ASSERT_TRUE(vx::tool::WriteOutputFile(path, bytes, &why)) << why;
    vx::tool::InputBytes mapped;
    std::string read;
    EXPECT_EQ(vx::tool::ReadInputFile(path, c.max, &mapped, &why), c.ok) << c.size;
    EXPECT_EQ(vx::tool::ReadInputFile(path, c.max, &read, &why), c.ok) << c.size;
    if (!c.ok) {
      EXPECT_EQ(why, "is larger than " + std::to_string(c.max) + " bytes");
      EXPECT_TRUE(mapped.empty());
      continue;
    }
    ASSERT_EQ(mapped.size(), c.size);
    EXPECT_EQ(std::string(mapped.data(), mapped.size()), bytes);
    EXPECT_EQ(read, bytes);
    // Moved, the bytes go with the new owner.
    vx::tool::InputBytes moved = std::move(mapped);
    EXPECT_EQ(moved.size(), c.size);
    EXPECT_EQ(mapped.size(), 0u);
  }
  vx::tool::InputBytes mapped;
  std::string why;
  EXPECT_FALSE(vx::tool::ReadInputFile(dir.path(), 1 << 20, &mapped, &why));
  EXPECT_EQ(why, "is a directory");
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(vx::tool::ReadInputFile(fifo, 1 << 20, &mapped, &why));
  EXPECT_EQ(why, "is not a regular file");
  EXPECT_FALSE(vx::tool::ReadInputFile(dir.path() + "/missing", 1 << 20, &mapped, &why));
}

// Growing keeps what was read and zeroes the rest.
TEST(ToolIo, MappedBytesGrowKeepingTheirContent) {
  vx::tool::InputBytes b;
  b.resize(5);
  std::memcpy(b.data(), "hello", 5);
  b.resize(3 * 4096);
  ASSERT_EQ(b.size(), 3u * 4096);
  EXPECT_EQ(std::string(b.data(), 5), "hello");
  EXPECT_EQ(b.data()[3 * 4096 - 1], 0);
  b.resize(2);
  EXPECT_EQ(std::string(b.data(), b.size()), "he");
  // Growing again within what is held zeroes what the shrink left.
  b.resize(5);
  EXPECT_EQ(std::string(b.data(), 5), std::string("he\0\0\0", 5));
}

}  // namespace
