// The model compiler: texts survive a dump, nodes the dump cannot read by
// kind still come back byte for byte, and source errors name their line.
#include <gtest/gtest.h>

#include <string>

#include "qmdc/qmdc.h"

namespace {

// Dumps a file and compiles the dump again. The layout has to be passed because the bytes alone do
// not always show it.
qmdc::Bytes RoundTrip(const qmdc::Bytes& file, qmdc::Layout layout) {
  return qmdc::CompileText(qmdc::Dump(file, layout), "dump");
}

TEST(Qmdc, TextsAndRawFieldsSurviveADump) {
  const qmdc::Bytes file = qmdc::CompileText(
      "layout nodes\nleading\n"
      "  node \"T\" default=#1\n"
      "    item key=\"q\\\"b\\\\s\\x01\\xff\" text=\"日本語 \\u{d800} \\u{1} 😀\" atext=\"\"\n"
      "    item key=\"k\" text=\"\" @4:atext=\"a\"\n"
      "  end\n"
      "  node \"OutputTray\"\n"
      "    option keyword=\"x\" value=-5 extra=\"e\" @144=hex:ff00ee\n"
      "  end\n"
      "end\n");
  const std::string dump = qmdc::Dump(file, qmdc::Layout::kNodes);
  EXPECT_NE(dump.find("日本語"), std::string::npos);
  // A lone surrogate is no character UTF-8 can carry, so the dump must show it as an escape while
  // the Japanese text stands as itself.
  EXPECT_NE(dump.find("\\u{d800}"), std::string::npos);
  // Comparing the bytes covers the fields that the two searches above do not look at.
  EXPECT_EQ(qmdc::CompileText(dump), file);
}

TEST(Qmdc, NodesTheDumpCannotReadByKindComeBackRaw) {
  // A range node given entries, and an item list whose first item is not
  // the header's: neither reads as its kind.
  const qmdc::Bytes file = qmdc::CompileText(
      "layout nodes\nleading\n"
      "  node \"Copies\"\n    inline range min=1 max=2\n    item key=\"odd\"\n  end\n"
      "  node \"Chain\"\n    item key=\"a\" next=#1\n    item key=\"b\" next=#0\n  end\n"
      // Inline data of a node the node table does not list as a range node.
      "  node \"Zoom\"\n    inline range min=25 max=400 default=100\n  end\n"
      "end\n"
      "model \"M\" tag=0x1234\n  node \"X\"\n    item key=\"x\"\n  end\nend\n");
  // Equal bytes are the whole test here; how the dump writes these nodes is left open.
  EXPECT_EQ(RoundTrip(file, qmdc::Layout::kNodes), file);
}

TEST(Qmdc, ConstraintAndOlderLayoutsRoundTrip) {
  // Gives a rule both of its halves and one line of each kind, so the condition, token and action
  // lists all hold something.
  const qmdc::Bytes cst = qmdc::CompileText(
      "layout constraints\nleading\nend\nmodel \"A\"\n  constraints version=\"2.0\" tag=\"Ver_Cst\"\n"
      "  rule type=1025 keyword=\"K\" option=\"O\" compare=1005 keyword2=\"K2\" option2=\"O2\" compare2=1006\n"
      "    if keyword=\"C\" option=\"D\" compare=1014\n    tokens 0 1017\n    action code=1032 argument=9\n"
      "  end\nend\n");
  EXPECT_EQ(RoundTrip(cst, qmdc::Layout::kConstraints), cst);
  const qmdc::Bytes old = qmdc::CompileText(
      "layout old-nodes\nleading\n  node \"Version\"\n    item key=\"Ver_Command\" text=\"7\"\n  end\nend\n");
  EXPECT_EQ(RoundTrip(old, qmdc::Layout::kOldNodes), old);
}

TEST(Qmdc, RecordsThatOwnListsRoundTrip) {
  // Covers a list with two children, an owner without any, and an owner with children followed by
  // one without, where the '-' lines must stay with the right entry.
  const qmdc::Bytes file = qmdc::CompileText(
      "layout nodes\nleading\n"
      "  node \"FeatureSetting\"\n    pairtable\n      - pair key=\"Staple\" value=\"Enable\"\n"
      "      - pair key=\"HolePunch\" value=\"Disable\"\n  end\n"
      "  node \"DevInfo\"\n    pairtable\n  end\n"
      "  node \"MachineInfo\"\n    machine name=\"Finisher\"\n      - machine-value key=\"PrintableWidth\" text=\"2970\"\n"
      "    machine name=\"None\"\n  end\n"
      "  node \"Country\"\n    country language=0x411\n  end\n"
      "end\n");
  EXPECT_EQ(RoundTrip(file, qmdc::Layout::kNodes), file);
  // The pair table: the node's one entry counts and points at 64-byte pairs.
  auto u32 = [&](size_t at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t{file[at + 3]} << 24; };
  // The first node starts at 8. Its word at 60 leads to the table, and the table's first word to
  // the entry.
  const uint32_t node = 8, table = u32(node + 60), entry = u32(table);
  EXPECT_EQ(u32(node + 52), 1u);
  // Two pairs, counted in the entry's first word; the word at 8 points at them.
  EXPECT_EQ(u32(entry), 2u);
  // 64 is the start of the second pair, and 96 its value, 32 bytes further on.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[u32(entry + 8) + 64])), "HolePunch");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[u32(entry + 8) + 96])), "Disable");
  const qmdc::Bytes old = qmdc::CompileText(
      "layout old-nodes\nleading\n  node \"PJL_Encryption\"\n    keytable\n      - pair key=\"EncKeyID\" value=\"2\"\n"
      "  end\nend\n");
  EXPECT_EQ(RoundTrip(old, qmdc::Layout::kOldNodes), old);
}

TEST(Qmdc, CommandListsInTheOlderLayout) {
  // Entry {name, item count, first item}; items {name, value length with its
  // terminator, value offset, next item}, chained in order.
  const qmdc::Bytes file = qmdc::CompileText(
      "layout old-nodes\nleading\n  node \"PJL_EndCommand\"\n    command name=\"Trailer\"\n"
      "      - command-item name=\"EndJob\" value=\"\\\"EOJ\\\"\"\n      - command-item name=\"B\" value=\"\"\n"
      "  end\nend\n");
  EXPECT_EQ(RoundTrip(file, qmdc::Layout::kOldNodes), file);
  auto u32 = [&](size_t at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t{file[at + 3]} << 24; };
  // In this layout the entry count is at 40 and the table at 44, not at 52 and 60 as in the newer
  // one.
  const uint32_t node = 8, table = u32(node + 44), entry = u32(table);
  EXPECT_EQ(u32(node + 40), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[entry])), "Trailer");
  EXPECT_EQ(u32(entry + 32), 2u);
  // The entry holds its first item at 36, and an item holds the next one at 40.
  const uint32_t first = u32(entry + 36), second = u32(first + 40);
  // The value is "EOJ" with its quotes, five characters, and the terminator makes six.
  EXPECT_EQ(u32(first + 32), 6u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[u32(first + 36)])), "\"EOJ\"");
  // Items are 44 bytes long and lie back to back, so the link must equal the end of the first
  // item.
  EXPECT_EQ(second, first + 44);
  // An empty value still counts its terminator.
  EXPECT_EQ(u32(second + 32), 1u);
  // Zero ends the chain.
  EXPECT_EQ(u32(second + 40), 0u);
}

// Blocks share the parts of a node that they have in common: a node put
// together from groups is the node written out whole.
TEST(Qmdc, ANodeTakesEntriesFromGroupsInPlace) {
  // Three commands with one item each; the different names make a wrong order or a lost child show
  // in the bytes.
  const std::string a = "    command name=\"A\"\n      - command-item name=\"A1\" value=\"\\\"a\\\"\"\n";
  const std::string b = "    command name=\"B\"\n      - command-item name=\"B1\" value=\"\\\"b\\\"\"\n";
  const std::string c = "    command name=\"C\"\n      - command-item name=\"C1\" value=\"\\\"c\\\"\"\n";
  const qmdc::Bytes whole = qmdc::CompileText("layout old-nodes\nleading\n  node \"PJL_StartCommand\"\n" + a + b + c +
                                              "  end\nend\n");
  // The head group also has a node "Other" holding B. Just A may come from it, B follows from the
  // node's own lines and C from the tail group, which gives the order A, B, C.
  const qmdc::Bytes parts = qmdc::CompileText(
      "layout old-nodes\ngroup head\n  node \"PJL_StartCommand\"\n" + a + "  end\n  node \"Other\"\n" + b +
      "  end\nend\ngroup tail\n  node \"PJL_StartCommand\"\n" + c + "  end\nend\n"
      "leading\n  node \"PJL_StartCommand\"\n    use head\n" + b + "    use tail\n  end\nend\n");
  EXPECT_EQ(parts, whole);
  // A group without that node, or whose node holds other records, is an error.
  const std::string groups[] = {"  node \"Else\"\n" + a, "  node \"PJL_StartCommand\"\n    item key=\"x\"\n"};
  for (const std::string& group : groups) {
    try {
      // The node has an entry of its own before the 'use', so the second group gets as far as the
      // comparison of record kinds.
      qmdc::CompileText("layout old-nodes\ngroup g\n" + group + "  end\nend\nleading\n  node \"PJL_StartCommand\"\n" +
                            a + "    use g\n  end\nend\n",
                        "src");
      ADD_FAILURE() << group;
    } catch (const qmdc::Error& e) {
      // Both messages start with the group's name right after the line number, so one search fits
      // the two cases.
      EXPECT_NE(std::string(e.what()).find(": group 'g'"), std::string::npos) << e.what();
    }
  }
}

TEST(Qmdc, EditFieldLimitsRoundTrip) {
  // Sets the text lists and the number arrays of the record together, with the double-byte list
  // given as raw bytes, which a field takes in place of its usual form.
  const qmdc::Bytes file = qmdc::CompileText(
      "layout nodes\nleading\n"
      "  node \"SecurePrintId\"\n    inline editlimit length-type=102 max-length=8 min=0x80000000 max=0x80000000"
      " letters-mode=108 letters=\"xyz\" digits-mode=107 digits=\"0123456789\" symbols-mode=107 symbols=\"-_€\""
      " dbcs-mode=108 dbcs=hex:82a0 check=113,20,21,22,23 length-check=114,20,24,25\n  end\n"
      // Also read as a plain range.
      "  node \"Copies\"\n    inline range min=1 max=9999 default=1\n  end\n"
      "end\n");
  EXPECT_EQ(RoundTrip(file, qmdc::Layout::kNodes), file);
  const std::string dump = qmdc::Dump(file, qmdc::Layout::kNodes);
  // The euro sign must come out as a character and not as an escape.
  EXPECT_NE(dump.find("symbols=\"-_€\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("inline range min=1"), std::string::npos) << dump;
  // The tail right behind the range record: letters {108, 3, "xyz"}.
  auto u32 = [&](size_t at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t{file[at + 3]} << 24; };
  // The record starts at 8 + 64 = 72 and its tail 48 bytes later: mode at 120, count at 124, first
  // letter at 128.
  EXPECT_EQ(u32(8 + 64 + 48), 108u);
  EXPECT_EQ(u32(8 + 64 + 52), 3u);
  EXPECT_EQ(file[8 + 64 + 56], 'x');
}

TEST(Qmdc, SourceErrorsNameTheirLine) {
  // Each message is a part of the expected error. Where it starts with a line number, that number
  // is checked too; a node left open is reported at its head line, 3, and not at the end of the
  // source.
  struct Case {
    std::string source;
    std::string message;
  } cases[] = {
      {"leading\nend\n", "'layout' comes first"},
      {"layout nodes\nleading\n  node \"A\"\n    bogus x=1\n  end\nend\n", ":4: unknown record kind"},
      {"layout nodes\nleading\n  node \"A\"\n    option nope=1\n  end\nend\n", ":4: a option record has no field"},
      {"layout nodes\nleading\n  node \"A\" default=\"Z\"\n    option keyword=\"Y\"\n  end\nend\n", "names no entry"},
      {"layout nodes\nleading\n  node \"A\"\n    option keyword=\"unterminated\n  end\nend\n", ":4: unterminated"},
      {"layout nodes\nleading\n  node \"A\"\n", ":3: node without 'end'"},
      {"layout nodes\nleading\n  use missing\nend\n", ":3: no group 'missing'"},
      {"layout nodes\nleading\n  node \"A\"\n    option extra=\"" + std::string(129, 'x') + "\"\n  end\nend\n",
       "longer than its field"},
      {"layout constraints\nleading\n  node \"A\"\n  end\nend\n", ":3: a constraint file has no nodes"},
      {"layout nodes\nleading\n  node \"A\"\n    - pair key=\"k\"\n  end\nend\n", ":4: '-' lines follow"},
      {"layout nodes\nleading\n  node \"A\"\n    pairtable\n    - machine name=\"k\"\n  end\nend\n",
       ":5: a pairtable owns pair records"},
  };
  // A failed case is recorded without stopping, so one run shows the result for the remaining
  // sources as well.
  for (const Case& c : cases) {
    try {
      qmdc::CompileText(c.source, "src");
      ADD_FAILURE() << "no error for: " << c.message;
    } catch (const qmdc::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
