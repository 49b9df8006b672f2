// Documents mapped from their files: what is refused, and a file cut short
// under its mapping.
#include "mapped_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using vx::pdf::MappedDocument;

// The folder is made once per process, with the process id in its name so that runs side by side
// don't share files.
std::string Folder() {
  static const std::string dir = [] {
    const std::string d = std::filesystem::temp_directory_path() / ("vxmapped." + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// The unnamed stream closes at the end of its statement, so the bytes are in the file before the
// caller maps it.
std::string FileOf(const std::string& name, const std::string& bytes) {
  const std::string path = Folder() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(MappedDocument, MapsRegularFilesWithinTheirBound) {
  const std::string text = "%PDF-1.4 the document's bytes";
  MappedDocument doc;
  std::string why;
  ASSERT_TRUE(doc.Open(FileOf("a.pdf", text), 1000, &why)) << why;
  EXPECT_EQ(std::string(static_cast<const char*>(doc.data()), doc.size()), text);
  EXPECT_FALSE(doc.Cut());
  // An empty file is a case of its own, as mmap refuses a length of zero.
  ASSERT_TRUE(doc.Open(FileOf("empty.pdf", ""), 1000, &why)) << why;
  EXPECT_EQ(doc.size(), 0u);
  struct Case {
    std::string path;
    const char* why;
  } refused[] = {
      {Folder(), "is a directory"},
      {FileOf("big.pdf", std::string(1001, 'x')), "is larger than 1000 bytes"},
      {Folder() + "/missing.pdf", "No such file or directory"},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(doc.Open(c.path, 1000, &why)) << c.path;
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(doc.size(), 0u);
  }
}

std::atomic<int> g_told{0};
void Told() { g_told.fetch_add(1); }

TEST(MappedDocument, FileCutShortUnderItReadsAsZerosAndSaysSo) {
  // 12388 bytes: three pages of 4096 and a fourth holding 100 bytes.
  const std::string path = FileOf("cut.pdf", std::string(3 * 4096 + 100, 'x'));
  MappedDocument doc;
  std::string why;
  ASSERT_TRUE(doc.Open(path, size_t(1) << 20, &why, Told)) << why;
  // Volatile, so that each read below really touches the mapping.
  const auto* bytes = static_cast<const volatile char*>(doc.data());
  EXPECT_EQ(bytes[5000], 'x');
  // With 4096-byte pages only the first still has file behind it; offsets 8199 and 12387 fall in
  // the third and fourth.
  std::filesystem::resize_file(path, 10);
  // Past the file's new end: zeros instead of a bus error.
  EXPECT_EQ(bytes[2 * 4096 + 7], 0);
  EXPECT_EQ(bytes[3 * 4096 + 99], 0);
  EXPECT_TRUE(doc.Cut());
  // Two lost pages are read, so more than one call is accepted.
  EXPECT_GE(g_told.load(), 1);
  // A new document starts whole.
  ASSERT_TRUE(doc.Open(FileOf("next.pdf", "%PDF"), 1000, &why)) << why;
  EXPECT_FALSE(doc.Cut());
  std::filesystem::remove_all(Folder());
}

}  // namespace
