// The model database reader over files built by the model compiler.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "qmd/qmd_file.h"
#include "qmdc/qmdc.h"
#include "vx/paths.h"
#include "vx/text.h"

namespace {

struct CloseQmd {
  void operator()(QmdFile* f) const { Qmd_Close(f); }
};
using QmdPtr = std::unique_ptr<QmdFile, CloseQmd>;

QmdPtr OpenImage(const qmdc::Bytes& bytes, const char16_t* key = u"") {
  return QmdPtr(Qmd_OpenImage(bytes.data(), bytes.size(), key));
}

// A file on disk for the tests that go through the file system.
class DiskFile {
 public:
  explicit DiskFile(const qmdc::Bytes& bytes) {
    static int n = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("qmd_reader_test_" + std::to_string(::getpid()) + "_" + std::to_string(n++) + ".qmd");
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    wpath_ = vx::WindowsPath(path_.string());
  }
  ~DiskFile() { std::filesystem::remove(path_); }
  const char16_t* path() const { return wpath_.c_str(); }

 private:
  std::filesystem::path path_;
  std::u16string wpath_;
};

// A node whose name tells which block was selected.
std::string Marker(const char* name) { return std::string("  node \"") + name + "\"\n  end\n"; }

const std::string kContainer = "layout nodes\nleading\n" + Marker("Leading") + "end\n" +
                               "model \"\\\\drv\\\\VX-A\"\n" + Marker("ModelA") + "end\n" +
                               "model \"VX-B\" tag=0x4353\n" + Marker("ModelB") + "end\n";

std::string SelectedMarker(QmdFile* f) {
  for (const char* m : {"Leading", "ModelA", "ModelB"})
    if (Qmd_FindNode(f, m)) return m;
  return "?";
}

TEST(QmdSelect, ContainerKeysPickTheirBlockAndUnknownKeysTheLeadingOne) {
  const qmdc::Bytes file = qmdc::CompileText(kContainer);
  struct Case {
    const char16_t* key;
    const char* block;
  } cases[] = {
      {u"", "Leading"},
      {nullptr, "Leading"},
      {u"VX-Unknown", "Leading"},
      {u"VX-A", "ModelA"},
      {u"other\\path\\vx-a", "ModelA"},  // only the part after the last backslash counts, case ignored
      {u"VX-AB", "Leading"},
      {u"vx-b", "ModelB"},
  };
  for (const Case& c : cases) {
    QmdPtr f = OpenImage(file, c.key);
    ASSERT_TRUE(f) << c.block;
    EXPECT_EQ(SelectedMarker(f.get()), c.block) << (c.key ? vx::ToUtf8(c.key) : "(null)");
  }
}

TEST(QmdSelect, BlockBaseAndSizeFollowTheTag) {
  const qmdc::Bytes file = qmdc::CompileText(kContainer);
  QmdPtr leading = OpenImage(file);
  QmdPtr a = OpenImage(file, u"VX-A");
  QmdPtr b = OpenImage(file, u"VX-B");
  ASSERT_TRUE(leading && a && b);
  const DWORD h1 = leading->blockSize;
  EXPECT_EQ(leading->base, 0u);
  // Entry of A at h1, its plain block right behind: selected with its header,
  // whose size word is the end of its node chain.
  const DWORD blockA = h1 + QMD_ENTRY_SIZE;
  EXPECT_EQ(a->base, blockA);
  QmdFileHeader head{};
  ASSERT_TRUE(Qmd_ReadBytes(a.get(), 0, sizeof(head), &head));
  EXPECT_EQ(head.firstWord, qmdc::kPlainNodeTag);
  EXPECT_EQ(head.size, a->blockSize);
  // B's block carries the wrapped tag: served 8 bytes behind its header.
  const DWORD blockB = blockA + a->blockSize + QMD_ENTRY_SIZE;
  EXPECT_EQ(b->base, blockB + 8);
  EXPECT_EQ(b->base + b->blockSize, file.size());
}

TEST(QmdSelect, SingleBlockFilesAndBrokenContainers) {
  const std::string marker = Marker("Only");
  struct Case {
    std::string name, source;
    bool opens;
    DWORD blockSize;  // 0: the whole file
  } cases[] = {
      {"h1 equals the file size", "layout nodes\nleading\n" + marker + "end\n", true, 0},
      {"five bytes behind the block", "layout nodes\ntrailer hex:0102030405\nleading\n" + marker + "end\n", true,
       0xFFFFFFFF},
      {"constraint file of one model", "layout constraints\nleading\n  constraints version=\"1\"\nend\n", true, 0},
      {"entry word 2", "layout nodes\nleading\nend\nmodel \"X\" entry=2\n" + marker + "end\n", false, 0},
      {"entry word 0", "layout nodes\nleading\nend\nmodel \"X\" entry=0\n" + marker + "end\n", false, 0},
      // The tag must be exact; without it the header words do not describe a
      // container either.
      {"constraint tag in other case", "layout constraints\nleading\n  constraints tag=\"ver_cst\"\n"
                                       "  rule type=1023\n  end\nend\n", false, 0},
  };
  for (const Case& c : cases) {
    const qmdc::Bytes file = qmdc::CompileText(c.source);
    QmdPtr f = OpenImage(file, u"Any");
    EXPECT_EQ(static_cast<bool>(f), c.opens) << c.name;
    if (!f || !c.opens) continue;
    EXPECT_EQ(f->base, 0u) << c.name;
    const DWORD expected = c.blockSize == 0 ? file.size() : c.blockSize == 0xFFFFFFFF ? file.size() - 5 : c.blockSize;
    EXPECT_EQ(f->blockSize, expected) << c.name;
  }
}

TEST(QmdSelect, DirectoryThatDoesNotMoveForwardServesTheLeadingBlock) {
  // A block size of 0 would lead back to the same entry forever.
  const qmdc::Bytes file = qmdc::CompileText("layout nodes\nleading\n" + Marker("Leading") +
                                             "end\nmodel \"A\" size=0\nend\nmodel \"B\"\n" + Marker("ModelB") +
                                             "end\n");
  QmdPtr f = OpenImage(file, u"B");
  ASSERT_TRUE(f);
  EXPECT_EQ(SelectedMarker(f.get()), "Leading");
}

TEST(QmdSelect, LastDirectoryEntryCutShortServesTheLeadingBlock) {
  qmdc::Bytes file = qmdc::CompileText("layout nodes\nleading\n" + Marker("Leading") + "end\nmodel \"VX-A\"\n" +
                                       Marker("ModelA") + "end\n");
  // A further entry whose name is whole but whose 200 bytes the file does not
  // hold; its block would start behind it.
  const DWORD at = static_cast<DWORD>(file.size());
  qmdc::Bytes entry(72, 0);
  const DWORD words[2] = {1, at + QMD_ENTRY_SIZE};
  std::memcpy(entry.data(), words, sizeof words);
  for (char16_t c : std::u16string(u"VX-Z")) entry.push_back(static_cast<BYTE>(c)), entry.push_back(0);
  entry.insert(entry.end(), 2, 0);
  file.insert(file.end(), entry.begin(), entry.end());
  for (const char16_t* key : {u"VX-Z", u"Other"}) {
    QmdPtr f = OpenImage(file, key);
    ASSERT_TRUE(f) << "a short last entry is no failure";
    EXPECT_EQ(SelectedMarker(f.get()), "Leading");
  }
  QmdPtr a = OpenImage(file, u"VX-A");
  ASSERT_TRUE(a);
  EXPECT_EQ(SelectedMarker(a.get()), "ModelA");
  // Cut inside the entry's block offset: the same.
  file.resize(at + 6);
  QmdPtr cut = OpenImage(file, u"VX-Z");
  ASSERT_TRUE(cut);
  EXPECT_EQ(SelectedMarker(cut.get()), "Leading");
}

// A file shorter than the header tests opens (or fails) the same way whether
// it is read whole, read from disk piecewise, or handed over in memory.
TEST(QmdSelect, ShortFilesBehaveAlikeInEveryLoadMode) {
  const qmdc::Bytes single = qmdc::CompileText("layout nodes\nleading\nend\n");  // 8 bytes, h1 = 8
  ASSERT_EQ(single.size(), 8u);
  for (size_t cut : {size_t{0}, size_t{3}, size_t{8}}) {
    const qmdc::Bytes bytes(single.begin(), single.begin() + cut);
    DiskFile disk(bytes);
    QmdPtr whole(Qmd_OpenWith(disk.path(), u"", QmdLoad::kWholeFile));
    QmdPtr piecewise(Qmd_OpenWith(disk.path(), u"", QmdLoad::kFromFile));
    QmdPtr image = OpenImage(bytes);
    EXPECT_EQ(static_cast<bool>(whole), cut == 8) << cut;
    EXPECT_EQ(static_cast<bool>(piecewise), cut == 8) << cut;
    EXPECT_EQ(static_cast<bool>(image), cut == 8) << cut;
  }
}

TEST(QmdOpen, MissingFileAndPathsThroughTheFileSystem) {
  EXPECT_EQ(Qmd_OpenFile(u"Z:\\no\\such\\VORDEX_D.QMD", u"X"), nullptr);
  const qmdc::Bytes file = qmdc::CompileText(kContainer);
  DiskFile disk(file);
  for (QmdLoad load : {QmdLoad::kWholeFile, QmdLoad::kFromFile}) {
    QmdPtr f(Qmd_OpenWith(disk.path(), u"VX-B", load));
    ASSERT_TRUE(f);
    EXPECT_EQ(SelectedMarker(f.get()), "ModelB");
    EXPECT_EQ(f->image != nullptr, load == QmdLoad::kWholeFile);
  }
}

TEST(QmdRead, ReadsAreBoundedByTheSelectedBlock) {
  const qmdc::Bytes file = qmdc::CompileText(kContainer);
  DiskFile disk(file);
  for (QmdLoad load : {QmdLoad::kWholeFile, QmdLoad::kFromFile}) {
    QmdPtr a(Qmd_OpenWith(disk.path(), u"VX-A", load));
    ASSERT_TRUE(a);
    const DWORD size = a->blockSize;
    BYTE buf[16] = {};
    // Cut at the block's end even though the file (model B) goes on.
    EXPECT_EQ(Qmd_Read(a.get(), buf, 10, size - 4), 4u);
    EXPECT_EQ(Qmd_Read(a.get(), buf, 10, size), QMD_READ_FAILED);
    EXPECT_EQ(Qmd_Read(a.get(), buf, 4, 0xFFFFFFF0u), QMD_READ_FAILED);  // base + offset wraps
    // Whole-record readers need the whole record inside the block.
    std::memset(buf, 0xAB, sizeof(buf));
    EXPECT_FALSE(Qmd_ReadBytes(a.get(), size - 4, 10, buf));
    EXPECT_EQ(buf[0], 0xAB);
    QmdItem item{};
    EXPECT_FALSE(Qmd_ReadItem(a.get(), size - 8, &item));
    QmdNodeHeader header{};
    EXPECT_FALSE(Qmd_ReadNodeHeader(a.get(), 0, &header));  // 0 is "no node"
    EXPECT_TRUE(Qmd_ReadNodeHeader(a.get(), 8, &header));
  }
  // The last block of a file: a read 4 bytes before the end of the file.
  QmdPtr b = OpenImage(file, u"VX-B");
  BYTE buf[10];
  EXPECT_EQ(Qmd_Read(b.get(), buf, 10, b->blockSize - 4), 4u);
}

TEST(QmdFindNode, NamesMatchWholeAndWithoutCase) {
  const qmdc::Bytes file = qmdc::CompileText("layout nodes\nleading\n" + Marker("Message") +
                                             Marker("MessageStr2") + Marker("XMessageStr") + Marker("MessageStr") +
                                             "end\n");
  QmdPtr f = OpenImage(file);
  ASSERT_TRUE(f);
  const DWORD node = Qmd_FindNode(f.get(), "MESSAGESTR");
  ASSERT_NE(node, 0u);
  QmdNodeHeader h{};
  ASSERT_TRUE(Qmd_ReadNodeHeader(f.get(), node, &h));
  EXPECT_STREQ(h.name, "MessageStr");
  EXPECT_EQ(Qmd_FindNode(f.get(), "MessageStr"), node);
  EXPECT_EQ(Qmd_FindNode(f.get(), "Messag"), 0u);
  EXPECT_EQ(Qmd_FindNode(f.get(), ""), 0u);
  EXPECT_EQ(Qmd_FindNode(f.get(), (std::string(80, 'M') + "essageStr").c_str()), 0u);
}

TEST(QmdFindNode, ChainsThatDoNotMoveForwardEndAsNotFound) {
  struct Case {
    const char* name;
    std::string source;
  } cases[] = {
      {"points back", "layout nodes\nleading\n  node \"A\"\n  end\n  node \"B\" next=\"A\"\n  end\n"
                      "  node \"C\"\n  end\nend\n"},
      {"points at itself", "layout nodes\nleading\n  node \"A\"\n  end\n  node \"B\" next=\"B\"\n  end\n"
                           "  node \"C\"\n  end\nend\n"},
      {"points past the end", "layout nodes\nleading\n  node \"A\"\n  end\n  node \"B\" next=0x7fffffff\n  end\n"
                              "  node \"C\"\n  end\nend\n"},
  };
  for (const Case& c : cases) {
    QmdPtr f = OpenImage(qmdc::CompileText(c.source));
    ASSERT_TRUE(f) << c.name;
    EXPECT_NE(Qmd_FindNode(f.get(), "B"), 0u) << c.name;
    EXPECT_EQ(Qmd_FindNode(f.get(), "C"), 0u) << c.name;
  }
}

// Nodes chained in another order than the file holds them are all found.
TEST(QmdFindNode, ChainInAnotherOrderThanTheFileFindsEveryNode) {
  QmdPtr f = OpenImage(qmdc::CompileText("layout nodes\nleading\n  node \"A\" next=\"D\"\n  end\n"
                                         "  node \"B\" next=0x0\n  end\n  node \"C\" next=\"B\"\n  end\n"
                                         "  node \"D\" next=\"C\"\n  end\nend\n"));
  ASSERT_TRUE(f);
  for (const char* name : {"A", "B", "C", "D"}) EXPECT_NE(Qmd_FindNode(f.get(), name), 0u) << name;
}

TEST(QmdItems, WalksFollowTheChainAsWritten) {
  const qmdc::Bytes file = qmdc::CompileText(
      "layout nodes\nleading\n"
      "  node \"Good\"\n    item key=\"K0\"\n    item key=\"K1\"\n    item key=\"K2\"\n  end\n"
      // Items stored in another order than their chain: K0 -> K2 -> K1.
      "  node \"Shuffled\"\n    item key=\"K0\" next=#2\n    item key=\"K1\" next=0\n    item key=\"K2\" next=#1\n"
      "  end\n"
      // A chain that loops back: the count ends it.
      "  node \"Back\"\n    item key=\"K0\"\n    item key=\"K1\" next=#0\n    item key=\"K2\"\n  end\n"
      // A loop with a count far beyond the items the block can hold.
      "  node \"Loop\" count=4000000000\n    item key=\"L0\"\n    item key=\"L1\" next=#0\n  end\n"
      // A count far beyond the items there are.
      "  node \"Huge\" count=4000000000\n    item key=\"K0\"\n    item key=\"K1\"\n  end\n"
      // A count with no items: the first item is at offset 0.
      "  node \"Empty\" count=3\n  end\n"
      "end\n");
  QmdPtr f = OpenImage(file);
  ASSERT_TRUE(f);
  auto keys = [&](const char* node) {
    std::string out;
    Qmd_WalkItems(f.get(), Qmd_FindNode(f.get(), node), [&](DWORD, DWORD, const QmdItem& item) {
      CHAR key[32];
      if (Qmd_ReadTextA(f.get(), item.key, key, sizeof(key))) out += key;
      out += ";";
      return true;
    });
    return out;
  };
  EXPECT_EQ(keys("Good"), "K0;K1;K2;");
  EXPECT_EQ(keys("Shuffled"), "K0;K2;K1;");
  EXPECT_EQ(keys("Back"), "K0;K1;K0;");
  const DWORD loopSteps = Qmd_WalkItems(f.get(), Qmd_FindNode(f.get(), "Loop"),
                                        [](DWORD, DWORD, const QmdItem&) { return true; });
  EXPECT_GT(loopSteps, 2u);
  EXPECT_LE(loopSteps, f->blockSize / sizeof(QmdItem));
  // The last item links to 0, which ends the walk whatever the count says.
  EXPECT_EQ(keys("Huge"), "K0;K1;");
  EXPECT_EQ(keys("Missing"), "");
  EXPECT_EQ(keys("Empty"), "");
  DWORD entries = Qmd_WalkEntries(f.get(), Qmd_FindNode(f.get(), "Huge"), [](DWORD, DWORD) { return true; });
  EXPECT_LT(entries, 4000000000u);
}

TEST(QmdText, LimitsAndCapacities) {
  const std::string t290(290, 'a'), t291(291, 'b');
  const qmdc::Bytes file = qmdc::CompileText("layout nodes\nleading\n  node \"T\"\n"
                                             "    item key=\"" + t290 + "\" text=\"" + t290 + "\"\n"
                                             "    item key=\"" + t291 + "\" text=\"" + t291 + "\"\n"
                                             "    item key=\"\" text=\"\"\n"
                                             "  end\n"
                                             // The block ends in four bytes of 'A' and no NUL.
                                             "  node \"Last\"\n    inline range default=0x41414141\n  end\nend\n");
  // Texts are read in place from a file held whole and through a copy when
  // the file is read piece by piece: both answer alike.
  DiskFile disk(file);
  for (QmdLoad load : {QmdLoad::kWholeFile, QmdLoad::kFromFile}) {
    SCOPED_TRACE(load == QmdLoad::kWholeFile ? "whole file" : "piecewise");
    QmdPtr f(Qmd_OpenWith(disk.path(), u"", load));
    ASSERT_TRUE(f);
    std::vector<QmdItem> items;
    Qmd_WalkItems(f.get(), Qmd_FindNode(f.get(), "T"), [&](DWORD, DWORD, const QmdItem& i) {
      items.push_back(i);
      return true;
    });
    ASSERT_EQ(items.size(), 3u);
    CHAR a[400];
    WCHAR w[400];
    EXPECT_TRUE(Qmd_ReadTextA(f.get(), items[0].key, a, sizeof(a)));
    EXPECT_EQ(std::strlen(a), 290u);
    EXPECT_FALSE(Qmd_ReadTextA(f.get(), items[1].key, a, sizeof(a)));
    EXPECT_TRUE(Qmd_ReadTextA(f.get(), items[2].key, a, sizeof(a)));  // an empty ANSI text is a text
    EXPECT_STREQ(a, "");
    EXPECT_TRUE(Qmd_ReadTextW(f.get(), items[0].textW, w, 400));
    EXPECT_EQ(vx::WLen(w), 290u);
    EXPECT_FALSE(Qmd_ReadTextW(f.get(), items[1].textW, w, 400));
    EXPECT_FALSE(Qmd_ReadTextW(f.get(), items[2].textW, w, 400));
    // Cut to the destination, never written past it.
    CHAR small[8];
    std::memset(small, 'z', sizeof(small));
    EXPECT_TRUE(Qmd_ReadTextA(f.get(), items[0].key, small, 5));
    EXPECT_STREQ(small, "aaaa");
    EXPECT_EQ(small[5], 'z');
    WCHAR wsmall[8];
    std::fill(std::begin(wsmall), std::end(wsmall), u'z');
    EXPECT_TRUE(Qmd_ReadTextW(f.get(), items[0].textW, wsmall, 3));
    EXPECT_EQ(std::u16string(wsmall), u"aa");
    EXPECT_EQ(wsmall[3], u'z');
    Qmd_ReadStringA(f.get(), items[1].key, small, sizeof(small));
    EXPECT_STREQ(small, "bbbbbbb");
    // A text that runs into the end of the block without its NUL: the ANSI
    // reader refuses it, the wide reader ends it there; nothing past the block
    // is read, not even half a unit.
    EXPECT_FALSE(Qmd_ReadTextA(f.get(), f->blockSize - 4, a, sizeof(a)));
    std::fill(std::begin(w), std::end(w), u'z');
    EXPECT_TRUE(Qmd_ReadTextW(f.get(), f->blockSize - 4, w, 400));
    EXPECT_EQ(std::u16string(w), u"\x4141\x4141");
    EXPECT_TRUE(Qmd_ReadTextW(f.get(), f->blockSize - 3, w, 400));
    EXPECT_EQ(std::u16string(w), u"\x4141");
    EXPECT_FALSE(Qmd_ReadTextW(f.get(), f->blockSize - 1, w, 400)) << "half a unit is no text";
    EXPECT_FALSE(Qmd_ReadTextW(f.get(), f->blockSize, w, 400));
  }
}

TEST(QmdText, NodeStringOfTheDefaultRecord) {
  const std::string k126(126, 'k'), k127(127, 'k');
  const qmdc::Bytes file = qmdc::CompileText("layout nodes\nleading\n"
                                             "  node \"P\" default=\"B4\"\n    option keyword=\"A4\"\n"
                                             "    option keyword=\"B4\"\n  end\n"
                                             "  node \"K126\" default=#0\n    item key=\"" + k126 + "\"\n  end\n"
                                             "  node \"K127\" default=#0\n    item key=\"" + k127 + "\"\n  end\n"
                                             "  node \"NoDefault\"\n    item key=\"x\"\n  end\nend\n");
  QmdPtr f = OpenImage(file);
  ASSERT_TRUE(f);
  CHAR out[128];
  EXPECT_TRUE(Qmd_GetNodeString(f.get(), "P", out, sizeof(out)));
  EXPECT_STREQ(out, "B4");
  EXPECT_TRUE(Qmd_GetNodeString(f.get(), "K126", out, sizeof(out)));
  EXPECT_EQ(std::strlen(out), 126u);
  EXPECT_FALSE(Qmd_GetNodeString(f.get(), "K127", out, sizeof(out)));
  EXPECT_FALSE(Qmd_GetNodeString(f.get(), "P", out, 3));  // "B4" needs 3 bytes with room to spare
  // No default record (offset 0) or no node: failure, not an empty success.
  EXPECT_FALSE(Qmd_GetNodeString(f.get(), "NoDefault", out, sizeof(out)));
  EXPECT_FALSE(Qmd_GetNodeString(f.get(), "Missing", out, sizeof(out)));
}

TEST(QmdRecords, TypedRecordsRangesAndTheOlderNodeLayout) {
  const qmdc::Bytes file = qmdc::CompileText(
      "layout nodes\nleading\n"
      "  node \"Copies\"\n    inline range min=1 max=9999 default=2\n  end\n"
      "  node \"Resolution\" default=\"600\"\n    resolution keyword=\"600\" text=\"600 dpi\" x=600 y=600\n  end\n"
      "end\n");
  QmdPtr f = OpenImage(file);
  ASSERT_TRUE(f);
  LONG range[3] = {};
  ASSERT_TRUE(Qmd_ReadRange(f.get(), Qmd_FindNode(f.get(), "Copies") + QMD_INLINE_AT, range));
  EXPECT_EQ(range[0], 9999);
  EXPECT_EQ(range[1], 1);
  EXPECT_EQ(range[2], 2);
  DWORD found = 0;
  Qmd_WalkEntries(f.get(), Qmd_FindNode(f.get(), "Resolution"), [&](DWORD, DWORD at) {
    QmdResolutionRecord r{};
    EXPECT_TRUE(Qmd_ReadResolutionRecord(f.get(), at, &r));
    WCHAR text[48];
    EXPECT_TRUE(Qmd_ReadTextW(f.get(), r.display, text, 48));
    EXPECT_EQ(std::u16string(text), u"600 dpi");
    found = r.values[0];
    return true;
  });
  EXPECT_EQ(found, 600u);

  const qmdc::Bytes old = qmdc::CompileText("layout old-nodes\nleading\n  node \"PJL_StartCommand\"\n  end\n"
                                            "  node \"version\"\n    item key=\"Ver_Command\" text=\"6\"\n  end\n"
                                            "end\n");
  QmdPtr m = OpenImage(old);
  ASSERT_TRUE(m);
  const DWORD node = Qmd_FindOldNode(m.get(), "Version");
  ASSERT_NE(node, 0u);
  std::u16string value;
  Qmd_WalkOldItems(m.get(), node, [&](DWORD, DWORD, const QmdItem& item) {
    WCHAR w[32];
    Qmd_ReadStringW(m.get(), item.textW, w, 32);
    value = w;
    return true;
  });
  EXPECT_EQ(value, u"6");
}

TEST(QmdNumbers, ParsingOfNumbersInTexts) {
  struct Case {
    const char* text;
    LONG atoi, first;
  } cases[] = {
      {"  42x", 42, 42},   {"-17", -17, 17},  {"+5", 5, 5},         {"key-12b", 0, 12},
      {"none", 0, 0},      {"\t7", 0, 7},     {"4294967297", 1, 1}, {"9\xb0" "1", 9, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Qmd_AtoI(c.text), c.atoi) << c.text;
    EXPECT_EQ(Qmd_FirstNumber(c.text), c.first) << c.text;
  }
  EXPECT_EQ(Qmd_AtoI(nullptr), 0);
  struct Two {
    const char* text;
    SHORT first, second;
  } twos[] = {{"2.1", 2, 1}, {"12.1", 12, 1}, {"PCL 6", 6, -1}, {"v10.20", 10, 20}, {"", -1, -1}};
  for (const Two& t : twos) {
    SHORT a = -1, b = -1;
    Qmd_ParseTwoNumbers(t.text, &a, &b);
    EXPECT_EQ(a, t.first) << t.text;
    EXPECT_EQ(b, t.second) << t.text;
  }
}

}  // namespace
