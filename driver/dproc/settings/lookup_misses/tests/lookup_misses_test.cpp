// The record of lookups that found nothing, through the text-block reader
// the pages use.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "lookup_misses/lookup_misses.h"
#include "text_blocks/text_block.h"
#include "windows.h"

namespace {

// An empty entry of a block filled from a node is a miss of that node at the
// asking line, noted each time and written to the shared list once; a text that is
// there, a text only asked about and a block of no node are not misses.
TEST(LookupMisses, EmptyEntriesOfNamedBlocksAreNotedWithTheirPlace) {
  const std::string file = testing::TempDir() + "/lookup-misses-" + std::to_string(getpid());
  std::filesystem::remove(file);
  setenv("VX_LOOKUP_MISSES", file.c_str(), 1);
  HGLOBAL named = nullptr, unnamed = nullptr;
  ASSERT_NE(Ctx_AllocHintText(&named), nullptr);
  ASSERT_NE(Ctx_AllocHintText(&unnamed), nullptr);
  Lookup_NameTextBlock(named, "HintStr");
  auto* block = static_cast<WCHAR*>(GlobalLock(named));
  auto* other = static_cast<WCHAR*>(GlobalLock(unnamed));
  const std::u16string text = u"given";
  std::copy(text.begin(), text.end(), Ctx_TextEntrySlot(block, 5));

  const size_t before = Lookup_Misses().size();
  EXPECT_EQ(std::u16string(Ctx_TextEntry(block, 5)), u"given");
  EXPECT_EQ(std::u16string(Ctx_TextEntryIfAny(block, 8)), u"");
  EXPECT_EQ(std::u16string(Ctx_TextEntry(other, 9)), u"");
  const int line = __LINE__ + 2;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(std::u16string(Ctx_TextEntry(block, 7)), u"");
  }
  const std::vector<LookupMiss> misses = Lookup_Misses();
  ASSERT_EQ(misses.size(), before + 2);
  EXPECT_EQ(misses[before].place, misses.back().place);
  EXPECT_EQ(misses.back().node, "HintStr");
  EXPECT_EQ(misses.back().key, "7");
  EXPECT_EQ(misses.back().place, "tests/lookup_misses_test.cpp:" + std::to_string(line));
  std::ifstream in(file);
  std::string written;
  std::getline(in, written);
  EXPECT_EQ(written, "HintStr\t7\ttests/lookup_misses_test.cpp:" + std::to_string(line) + "\t");

  // A freed block is forgotten with its node.
  GlobalUnlock(named);
  GlobalUnlock(unnamed);
  HGLOBAL kept = named;
  Ctx_FreeHintText(&named);
  EXPECT_EQ(Lookup_TextBlockNode(kept), nullptr);
  Ctx_FreeHintText(&unnamed);
  unsetenv("VX_LOOKUP_MISSES");
  std::filesystem::remove(file);
}

// A miss seen earlier in the process that happens again is found among the
// misses after the step that repeated it, and written to the list once.
TEST(LookupMisses, MissRepeatedLaterIsFoundAfterTheLaterStep) {
  const std::string file = testing::TempDir() + "/lookup-misses-again-" + std::to_string(getpid());
  std::filesystem::remove(file);
  setenv("VX_LOOKUP_MISSES", file.c_str(), 1);
  const auto miss = [](const char* key) { Lookup_Miss("Again", key); };
  miss("first");
  miss("second");
  const size_t before = Lookup_Misses().size();
  miss("first");
  const std::vector<LookupMiss> after = Lookup_Misses();
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_EQ(after.back().key, "first");
  std::ifstream in(file);
  const std::string written((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2) << written;
  unsetenv("VX_LOOKUP_MISSES");
  std::filesystem::remove(file);
}

}  // namespace
