// Per-page settings in the job header: output page ranges of the entries
// (tab sheets the driver prints take page numbers), the words of each
// entry's command, the chapter pages, and the commands in a job header of
// the sample model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "jobcmd_fixture.h"
#include "jobcmd/params/param_per_page.h"
#include "jobcmd/templates.h"
#include "page/features/per_page_job.h"

namespace {

using namespace vx::render;

// One per-page entry in readable form; Entries turns it into the packed bytes. The defaults
// describe an entry that asks for nothing of its own: the source 0x7FFF follows the job's default
// source.
struct EntrySpec {
  std::u16string pages;
  int32_t printType;
  bool tab = false;              // uses tab paper
  std::u16string text = u"";     // tab text
  int32_t source = 0x7FFF;
  int16_t staple = 0;
  int16_t punch = 0;
  int32_t stapleEnd = 0;
};

// Copies at most chars - 1 UTF-16 units and writes no terminator, so the target must be zeroed
// beforehand, as Entries and List do. Longer texts are cut.
void PutWide(uint8_t* at, size_t chars, const std::u16string& s) {
  std::memcpy(at, s.data(), std::min(chars - 1, s.size()) * 2);
}

std::vector<uint8_t> Entries(const std::vector<EntrySpec>& specs) {
  std::vector<uint8_t> bytes(specs.size() * kPpsEntrySize, 0);
  for (size_t i = 0; i < specs.size(); ++i) {
    uint8_t* e = bytes.data() + i * kPpsEntrySize;
    const EntrySpec& s = specs[i];
    // The page text takes 33 units, 66 bytes, so the print type begins at offset 66. The fields
    // behind it are packed without padding and 66 is no multiple of 4, which is why they are
    // copied with memcpy and not stored through typed pointers.
    PutWide(e, 33, s.pages);
    const int32_t useTab = s.tab ? 1 : 0;
    std::memcpy(e + 66, &s.printType, 4);
    std::memcpy(e + 70, &s.source, 4);
    std::memcpy(e + 74, &s.staple, 2);
    std::memcpy(e + 76, &s.punch, 2);
    std::memcpy(e + 78, &s.stapleEnd, 4);
    std::memcpy(e + 82, &useTab, 4);
    PutWide(e + 86, 193, s.text);
  }
  return bytes;
}

// A whole list as the escape installs it: header, then the entries.
std::vector<uint8_t> List(const std::vector<EntrySpec>& specs, uint32_t tabs = 5) {
  // Header fields used here: the entry count at 34, the address of the first entry at 38 and the
  // number of tabs at 62.
  std::vector<uint8_t> list(kPpsHeaderSize, 0);
  const uint32_t n = static_cast<uint32_t>(specs.size());
  std::memcpy(list.data() + 34, &n, 4);
  std::memcpy(list.data() + 62, &tabs, 4);
  const std::vector<uint8_t> e = Entries(specs);
  list.insert(list.end(), e.begin(), e.end());
  // The address is taken only after the insert, which may move the buffer. It points into the
  // vector's own block, so returning or moving the vector keeps it valid, while a copy would still
  // point at the entries of the original.
  uint8_t* entries = list.data() + kPpsHeaderSize;
  std::memcpy(list.data() + 38, &entries, sizeof entries);
  return list;
}

struct Built {
  std::vector<std::string> texts;
  std::vector<uint32_t> kinds;
  std::vector<std::u16string> order;  // page texts in emission order
};

// Runs the range builder over a fresh set of entries with one text slot of kPpsRangeTextSize per
// entry. Texts and kinds come back in emission order, which can differ from the order of specs:
// entries for page 4 and for a sheet at the front come back as "F", "4".
Built Build(const std::vector<EntrySpec>& specs, int32_t mode) {
  std::vector<uint8_t> entries = Entries(specs);
  const uint32_t n = static_cast<uint32_t>(specs.size());
  std::vector<std::vector<char>> slots(n, std::vector<char>(kPpsRangeTextSize, 0));
  std::vector<char*> texts(n);
  for (uint32_t i = 0; i < n; ++i) texts[i] = slots[i].data();
  Built b;
  // 99 is none of the kinds the cases expect, so a kind left unwritten shows up in the comparison.
  b.kinds.assign(n, 99);
  Pps_BuildRangeTexts(entries.data(), n, texts.data(), b.kinds.data(), mode);
  for (uint32_t i = 0; i < n; ++i) {
    b.texts.emplace_back(texts[i]);
    b.order.push_back(Pps_ReadEntry(entries.data() + size_t{i} * kPpsEntrySize).pageNumber);
  }
  return b;
}

// Covers how tab sheets shift the page numbers. A blank tab sheet after page 5 becomes output page
// 6, so the entry 6-8 turns into 7-9. In mode 1 a blank sheet needs tab text to count; in mode 2
// tab paper alone is enough, so 3 becomes 4 and 4-5 becomes 5-6. An inserted sheet without tab is
// named by the page before it: 3-4 gives 2-3, and 1 gives "F" for the front.
TEST(PerPageRanges, OutputPageNumbers) {
  struct Case {
    const char* name;
    int32_t mode;
    std::vector<EntrySpec> entries;
    std::vector<std::string> texts;  // in emission order
    std::vector<uint32_t> kinds;
  };
  // One piece of this length voids the whole text, even with a good "1" in front of it: the range
  // comes back empty with kind 0.
  const std::u16string tooLong = u"123456789012345678901";  // 21 characters
  const Case cases[] = {
      {"plain range", 1, {{u"1-3", kPpsSimplex}}, {"1-3"}, {1}},
      {"ranges keep their text order", 1, {{u"1,,3-4,", kPpsDuplex}}, {"1,3-4"}, {2}},
      {"blank tab sheet takes the next page", 1,
       {{u"5", kPpsBlank, true, u"Tab"}, {u"6-8", kPpsSimplex}}, {"6", "7-9"}, {1, 1}},
      {"blank sheet without text takes none", 1,
       {{u"5", kPpsBlank, true}, {u"6-8", kPpsSimplex}}, {"5", "6-8"}, {0, 1}},
      {"inserted sheet at the front", 1, {{u"1", kPpsInsertSheet}}, {"F"}, {4}},
      {"inserted sheets before later pages", 1, {{u"3-4", kPpsInsertSheet}}, {"2-3"}, {4}},
      {"inserted tab sheet at the front", 1, {{u"1", kPpsInsertSheet, true, u"A"}}, {"F"}, {1}},
      {"inserted tab sheet later", 1, {{u"3", kPpsInsertSheet, true, u"A"}}, {"3"}, {1}},
      {"inserted tab sheet moves the pages behind it", 1,
       {{u"3", kPpsInsertSheet, true, u"A"}, {u"3-5", kPpsSimplex}}, {"3", "4-6"}, {1, 1}},
      {"front entries are emitted first", 1,
       {{u"4", kPpsSimplex}, {u"1", kPpsInsertSheet}}, {"F", "4"}, {4, 1}},
      {"piece of 21 characters", 1, {{u"1," + tooLong, kPpsSimplex}}, {""}, {0}},
      {"text of 11 characters without a comma", 1, {{u"12345678901", kPpsSimplex}}, {""}, {0}},
      {"mode 2: blank tab sheet", 2,
       {{u"3", kPpsBlank, true}, {u"4-5", kPpsSimplex}}, {"4", "5-6"}, {1, 1}},
      {"mode 2: inserted sheet without tab", 2, {{u"1", kPpsInsertSheet}, {u"2", kPpsSimplex}}, {"F", "2"}, {4, 1}},
      {"mode 2: inserted tab sheet", 2,
       {{u"2", kPpsInsertSheet, true}, {u"2-3", kPpsSimplex}}, {"2", "3-4"}, {1, 1}},
      {"huge page numbers stay bounded", 1,
       {{u"1,99999999999999999999", kPpsBlank, true, u"A"}}, {"2,1000000002"}, {1}},
  };
  // The last case shows the bound: the result 1000000002 is 1000000000 plus one for the sheet's
  // own place and one for the tab sheet after page 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Built b = Build(c.entries, c.mode);
    EXPECT_EQ(b.texts, c.texts);
    EXPECT_EQ(b.kinds, c.kinds);
  }
}

TEST(PerPageRanges, ManyRangesFitTheirSlot) {
  // The longest page text: sixteen ranges, every one moved by tab sheets.
  std::vector<EntrySpec> specs{{u"1,2,3,4,5,6,7,8,9,10,11,12,13,1", kPpsSimplex}};
  // Twenty tab sheets after page 1 leave page 1 alone and move page 2 to 22, page 3 to 23 and so
  // on. The numbers gain digits, so the output is longer than the text it came from and tests the
  // slot size.
  for (int i = 0; i < 20; ++i) specs.push_back({u"1", kPpsBlank, true, u"A"});
  const Built b = Build(specs, 1);
  // An empty text would pass the size check below, so it is ruled out first.
  ASSERT_FALSE(b.texts.front().empty());
  EXPECT_LT(b.texts.front().size(), kPpsRangeTextSize);
  EXPECT_EQ(b.texts.front().substr(0, 6), "1,22,2");
}

TEST(PerPageRanges, ChapterPages) {
  // The tab sheet after page 2 takes output page 3. Chapter page 5 therefore becomes 6, while page
  // 1 lies before the sheet and stays.
  const std::vector<uint8_t> tabAfter2 = Entries({{u"2", kPpsBlank, true, u"A"}});
  struct Case {
    const char* name;
    const std::vector<uint8_t>* entries;
    std::u16string pages;
    uint32_t outSize;
    std::string expected;
  };
  const Case cases[] = {
      {"tab sheet moves a later chapter", &tabAfter2, u"1,5", 64, "1,6"},
      {"chapter on the tab sheet's page", &tabAfter2, u"3", 64, ""},
      {"no list: pages as written", nullptr, u"2-4,7", 64, "2,3,4,7"},
      {"empty text leaves the output", nullptr, u"", 64, "unchanged"},
      {"text outside the ANSI code page", nullptr, u"1,\u4E00", 64, "unchanged"},
      {"output ends at its size", nullptr, u"1-5", 5, "1,2"},
      {"a huge range needs no page map", nullptr, u"1-99999999", 12, "1,2,3,4,5,6"},
      {"page 0 is not a page", nullptr, u"0-2", 64, "1,2"},
  };
  // The size cases count the terminator: "1,2,3" would need 6 bytes, so a size of 5 ends at "1,2",
  // and a size of 12 holds exactly the 11 characters of "1,2,3,4,5,6". A number is written whole
  // or not at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer has at least 16 bytes even when the size passed on is 5, so a text running past
    // the stated size stays in memory the test owns and fails the comparison.
    std::string out(std::max<uint32_t>(c.outSize, 16), '\0');
    // "unchanged" takes 10 bytes with its terminator, so it is preset only where the stated size
    // has room for it. It reveals whether a rejected text left the output alone.
    if (c.outSize >= 10) std::strcpy(out.data(), "unchanged");
    const uint32_t n = c.entries ? static_cast<uint32_t>(c.entries->size() / kPpsEntrySize) : 0;
    Pps_AdjustChapterPages(c.entries ? c.entries->data() : nullptr, n, c.pages.c_str(), out.data(), c.outSize, 1);
    EXPECT_EQ(std::string(out.c_str()), c.expected);
  }
}

TEST(PerPageRanges, ListHasTabText) {
  EXPECT_EQ(Job_HasPerPageText(nullptr), 0);
  EXPECT_EQ(Job_HasPerPageText(List({}).data()), 0);
  // Tab text and tab paper have to meet in the same entry: here one entry has only the text and
  // the other only the paper, so the answer is 0.
  EXPECT_EQ(Job_HasPerPageText(List({{u"1", kPpsSimplex, false, u"A"}, {u"2", kPpsSimplex, true}}).data()), 0);
  EXPECT_EQ(Job_HasPerPageText(List({{u"1", kPpsSimplex}, {u"2", kPpsBlank, true, u"A"}}).data()), 1);
}

// ---- The commands in the job header of the sample model.

class PerPageHeader : public jobcmd_test::SampleJob {
 protected:
  // The device keeps a bare pointer to the bytes in list_. Assigning list_ can replace its block,
  // so the pointer is set again with each new list. The switch is needed as well: either one alone
  // writes no per-page commands.
  void Install(const std::vector<EntrySpec>& specs, uint32_t tabs = 5) {
    list_ = List(specs, tabs);
    pdev()->perPageList = list_.data();
    oem().CoverMFP.bUsePerPageSet = 1;
  }
  void TearDown() override {
    // The list belongs to the fixture's vector, so the device lets go of it before the base class
    // takes the job down.
    pdev()->perPageList = nullptr;
    SampleJob::TearDown();
  }
  // The PPSParam2 words of entry i as the emission sees them.
  std::vector<std::string> Words(uint32_t i, uint32_t kind, const char* ranges = "1", bool older = false) {
    // Sets up by hand the state the emission keeps on the device: current list, range texts, kinds
    // and entry index. All entries share one slot and one kind, which is enough because a single
    // entry is asked for.
    std::vector<char> slot(kPpsRangeTextSize, 0);
    std::strcpy(slot.data(), ranges);
    std::vector<char*> texts(Pps_EntryCount(list_.data()), slot.data());
    std::vector<uint32_t> kinds(texts.size(), kind);
    pdev()->pPpsCurrentList = list_.data();
    pdev()->ppPpsRangeText = texts.data();
    pdev()->pPpsKind = kinds.data();
    pdev()->nPpsCurrentEntry = static_cast<uint16_t>(i);
    std::string text;
    const bool ok = older ? Pps_ParamText(pdev(), &text) : Pps_Param2Text(pdev(), &text);
    // These fields point at local vectors, so they are cleared before any return, including the
    // one for a failed call.
    pdev()->pPpsCurrentList = nullptr;
    pdev()->ppPpsRangeText = nullptr;
    pdev()->pPpsKind = nullptr;
    std::vector<std::string> words;
    if (!ok) return words;
    size_t at = 0;
    // Splits at the first 12 commas only. The thirteenth word is the page ranges, which may
    // contain commas themselves and so is kept in one piece.
    for (size_t comma; (comma = text.find(',', at)) != std::string::npos && words.size() < 12; at = comma + 1)
      words.push_back(text.substr(at, comma - at));
    words.push_back(text.substr(at));
    return words;
  }
  std::vector<uint8_t> list_;
};

TEST_F(PerPageHeader, OneCommandPerEntryWithOutputRanges) {
  // The tab sheet after page 5 is output page 6 and moves 6-8 to 7-9. TAB5 comes from the default
  // tab count of Install.
  Install({{u"1-3", kPpsSimplex}, {u"5", kPpsBlank, true, u"Chapter 2"}, {u"6-8", kPpsAsJob}});
  const std::string h = Header();
  EXPECT_NE(h.find("@PJL SET PERPAGESET1=\"PRINT,LEFT,OFF,"), std::string::npos) << h;
  EXPECT_NE(h.find(",OFF,NONE,OFF,OFF,CONT,1-3\"\r\n@PJL SET PERPAGEPREPRINTED1=OFF\r\n"), std::string::npos) << h;
  EXPECT_NE(h.find("@PJL SET PERPAGESET2=\"PRINT,"), std::string::npos) << h;
  EXPECT_NE(h.find(",TAB5,OFF,OFF,CONT,6\""), std::string::npos) << h;
  EXPECT_NE(h.find(",CONT,7-9\""), std::string::npos) << h;
  EXPECT_EQ(h.find("PERPAGESET4"), std::string::npos);
  // The emission leaves nothing behind.
  EXPECT_EQ(pdev()->ppPpsRangeText, nullptr);
  EXPECT_EQ(pdev()->pPpsKind, nullptr);
  EXPECT_EQ(pdev()->pPpsCurrentList, nullptr);
}

// The header of the sample model with two entries, byte for byte from the
// command before the per-page ones to the one after them.
TEST_F(PerPageHeader, GoldenWithTwoEntries) {
  Install({{u"1-2", kPpsSimplex}, {u"3", kPpsBlank, true, u"Tab"}});
  const std::string h = Header();
  const size_t from = h.find("@PJL SET OUTPUTORDER="), to = h.find("@PJL SET DRIVERVERSION");
  // Both positions are asserted because substr would throw on a start of npos.
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(h.substr(from, to - from),
            "@PJL SET OUTPUTORDER=FACEDOWN\r\n"
            "@PJL SET FOLD=OFF\r\n@PJL SET TRIM=OFF\r\n@PJL SET JOBOFFSET=OFF\r\n"
            "@PJL SET PILEMODE=OFF\r\n@PJL SET CENTERERASE=OFF\r\n@PJL SET TANDEM=OFF\r\n@PJL SET ARRANGE=OFF\r\n"
            "@PJL SET FRONTCOVER=OFF\r\n@PJL SET BACKCOVER=OFF\r\n@PJL SET PIFRONTCOVER=OFF\r\n"
            "@PJL SET PIBACKCOVER=OFF\r\n@PJL SET OHPINTERLEAVE=OFF\r\n@PJL SET PERFECTBIND=OFF\r\n"
            "@PJL SET DATETIME=OFF\r\n@PJL SET HEADERFOOTER=OFF\r\n@PJL SET PAGESTAMP=OFF\r\n@PJL SET COPYPROTECT=OFF\r\n"
            "@PJL SET PERPAGESET1=\"PRINT,LEFT,OFF,InTrayAuto,PAPER,NORMAL,NONE,OFF,NONE,OFF,OFF,CONT,1-2\"\r\n"
            "@PJL SET PERPAGEPREPRINTED1=OFF\r\n"
            "@PJL SET PERPAGESET2=\"PRINT,LEFT,OFF,InTrayAuto,TAB,NORMAL,NONE,OFF,TAB5,OFF,OFF,CONT,4\"\r\n"
            "@PJL SET PERPAGEPREPRINTED2=OFF\r\n"
            "@PJL SET OSTYPE=64BIT\r\n");
}

TEST_F(PerPageHeader, NothingWithoutTheSwitchOrAList) {
  Install({{u"1-3", kPpsSimplex}});
  oem().CoverMFP.bUsePerPageSet = 0;
  EXPECT_EQ(Header().find("PERPAGESET"), std::string::npos);
  // The switch goes back on before the list is removed, so each condition is tested by itself.
  oem().CoverMFP.bUsePerPageSet = 1;
  pdev()->perPageList = nullptr;
  EXPECT_EQ(Header().find("PERPAGESET"), std::string::npos);
}

TEST_F(PerPageHeader, MalformedEntryIsStillEmittedBlank) {
  // The first piece has 21 characters, which voids the range text although the second piece is
  // fine. The entry still gets its numbered command, with BLANK as print word and nothing after
  // CONT.
  Install({{u"123456789012345678901,2", kPpsSimplex}});
  const std::string h = Header();
  EXPECT_NE(h.find("PERPAGESET1=\"BLANK,"), std::string::npos) << h;
  EXPECT_NE(h.find(",CONT,\"\r\n"), std::string::npos) << h;
}

TEST_F(PerPageHeader, EmbeddedEntrySlots) {
  Install({{u"2", kPpsSimplex}});
  JobCommandState* s = JobCmd_State(pdev());
  ASSERT_NE(s, nullptr);
  JobCommandEntry* entry = nullptr;
  // The command list ends at an entry with an empty name.
  for (JobCommandEntry* e = s->startCommands; e && e->szName[0]; ++e)
    if (std::strcmp(e->szName, "Embeded_1") == 0) entry = e;
  ASSERT_NE(entry, nullptr);
  const struct {
    const char* name;
    bool writes;
  } cases[] = {{"Embeded_1", true}, {"Embeded_2", true}, {"Embeded_258", true}, {"Embeded_3", false},
               {"Embeded_10", false}, {"Embeded_0", false}, {"Embeded_11", false}, {"Embeded1", false},
               {"embeded_1", false}};
  // The entry is renamed in place, so each header is built from the same list with just this name
  // changed. Case and underscore have to match exactly, and 258 writes where 3, 10 and 11 do not;
  // 258 is 256 + 2, equal to 2 in its low byte.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::strcpy(entry->szName, c.name);
    EXPECT_EQ(Header().find("PERPAGESET1=") != std::string::npos, c.writes);
  }
  // Puts the original name back, since the list belongs to the job and not to this test.
  std::strcpy(entry->szName, "Embeded_1");
}

TEST_F(PerPageHeader, Param2Words) {
  Install({{u"1", kPpsSimplex, true},
           {u"1", kPpsSimplex, false, u"", 0x7FFF, 0x10A},
           {u"1", kPpsSimplex, false, u"", 0x7FFF, 1, 0, 1},
           {u"1", kPpsSimplex, false, u"", 258}},
          7);
  oem().nDefaultSource = 257;
  oem().nStapleMode = 8;
  oem().nDuplex = 1;
  // Word positions: 0 print, 2 duplex, 3 tray, 4 paper, 8 tab, 9 staple, 11 end.
  auto w0 = Words(0, 1);
  ASSERT_EQ(w0.size(), 13u);
  EXPECT_EQ(w0[8], "TAB7");
  EXPECT_EQ(w0[3], "InTray1");  // 0x7FFF follows the job's default source
  auto w1 = Words(1, 3);
  EXPECT_EQ(w1[0], "PRINT");
  EXPECT_EQ(w1[2], "OFF");  // as the job: one-sided
  EXPECT_EQ(w1[8], "NONE");
  EXPECT_EQ(w1[9], "CENTER");
  auto w2 = Words(2, 2);
  // Entry 2 has staple 1, which takes the job's staple mode; entry 1 names its own with 0x10A and
  // gets CENTER whatever the job says.
  EXPECT_EQ(w2[2], "ON");
  EXPECT_EQ(w2[9], "OFF");  // staple mode 8 has no word
  EXPECT_EQ(w2[11], "END");
  EXPECT_EQ(w2[12], "1");
  EXPECT_EQ(Words(3, 0)[0], "BLANK");
  EXPECT_EQ(Words(3, 0)[3], "InTray2");

  // The tab word has a number only above one tab: 1 gives plain TAB, 15 is the highest count
  // written here, and 0 and 16 fall back to NONE.
  for (const auto& [tabs, word] : std::vector<std::pair<uint32_t, std::string>>{{1, "TAB"}, {15, "TAB15"},
                                                                               {16, "NONE"}, {0, "NONE"}}) {
    Install({{u"1", kPpsSimplex, true}}, tabs);
    EXPECT_EQ(Words(0, 1)[8], word) << tabs;
  }
  // Outside the emission there is no entry.
  std::string text;
  EXPECT_FALSE(Pps_Param2Text(pdev(), &text));
}

// The older form names the tray's own media settings and differs in the
// print word of tab sheets and two staple words.
TEST_F(PerPageHeader, OlderParamWords) {
  Install({{u"1", kPpsBlank, true, u"Tab"}, {u"1", kPpsSimplex, false, u"", 258, 0x10B}, {u"1", kPpsSimplex, false, u"", 266}});
  oem().nDefaultSource = 257;
  // Tray settings are found by nValue, so entry 1 with source 258 picks up this slot. Entry 2 asks
  // for 266, which matches none.
  PaperTypeInfo& t = oem().PTInfoEach[1];
  t.nValue = 258;
  t.nPaperPrePunched = 1;
  t.nPaperType2 = -12345;  // no such media type
  // A tab sheet of a model whose driver prints tabs is printed.
  EXPECT_EQ(Words(0, 0)[0], "BLANK");
  EXPECT_EQ(Words(0, 0, "1", true)[0], "PRINT");
  auto w1 = Words(1, 1, "1", true);
  ASSERT_EQ(w1.size(), 13u);
  EXPECT_EQ(w1[4], "NOSET");
  EXPECT_EQ(w1[7], "ON");   // pre-punched
  EXPECT_EQ(w1[9], "OFF");  // the entry's staple 0x10B
  // The same staple code 0x10B has a word in the newer form and reads OFF in the older one.
  EXPECT_EQ(Words(1, 1)[9], "LEFT1POINTZERO");
  // A tray without settings of its own: nothing is named.
  auto w2 = Words(2, 1, "1", true);
  EXPECT_EQ(w2[4], "NOSET");
  EXPECT_EQ(w2[5], "NOSET");
  EXPECT_EQ(w2[6], "NOSET");
  EXPECT_EQ(w2[7], "OFF");
}

// The PPSIndex family counts on from the entry being written.
TEST_F(PerPageHeader, IndexFamily) {
  struct Case {
    uint16_t entry;
    const char* param;
    const char* value;
  } cases[] = {{0, "PPSIndex", "1"},  {0, "PPSIndex3", "3"}, {0, "PPSIndex0", "1"},
               {2, "PPSIndex", "3"},  {2, "PPSIndex2", "4"}, {2, "PPSIndex0", "3"}};
  // The value is the zero-based entry plus the suffix, where no suffix or 0 counts as 1. At entry
  // 2, PPSIndex2 gives 2 + 2 = 4 and PPSIndex0 gives 3.
  for (const Case& c : cases) {
    pdev()->nPpsCurrentEntry = c.entry;
    const std::string text = std::string("%s{SET(") + c.param + "),5,,}";
    char value[64] = {};
    uint32_t length = 0;
    uint8_t cipher = 0;
    ASSERT_EQ(Tpl_ExpandParam(pdev(), text.c_str(), value, sizeof value, &length, &cipher), 1) << c.param;
    EXPECT_STREQ(value, c.value) << c.param << " at entry " << c.entry;
  }
  pdev()->nPpsCurrentEntry = 0;
}

TEST_F(PerPageHeader, ChapterPagesFollowTheList) {
  Install({{u"2", kPpsBlank, true, u"Part"}});
  oem().bChapterMode = 1;
  SetWide(oem().szChapterPage, u"1,5");
  char out[64] = {};
  // The shift depends on the current list, not on the installed one: once this pointer is cleared
  // below, the same pages come out as written although perPageList is still set.
  pdev()->pPpsCurrentList = list_.data();
  ASSERT_EQ(Tpl_ChapterPages(pdev(), false, false, 0, out, sizeof out - 1), 1);
  // The sample model prints its tab texts itself (mode 2): the blank tab
  // sheet after page 2 takes page 3.
  EXPECT_STREQ(out, "1,6");
  pdev()->pPpsCurrentList = nullptr;
  ASSERT_EQ(Tpl_ChapterPages(pdev(), false, false, 0, out, sizeof out - 1), 1);
  EXPECT_STREQ(out, "1,5");
}

}  // namespace
