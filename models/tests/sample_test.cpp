// The compiled sample series: every file dumps to a source that compiles back
// to the same bytes, each model's block reads as that model, and no text of
// a node is given twice (the later one would silently replace the other).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "constraint_data/constraint_data.h"
#include "model_data/node_texts.h"
#include "model_defaults/model_defaults.h"
#include "qmd/qmd_file.h"
#include "qmdc/qmdc.h"
#include "temp_sysroot.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

qmdc::Bytes Built(const std::string& name) {
  const std::string data = ReadFile(vx::test::ModuleDir() + "/" + name);
  return qmdc::Bytes(data.begin(), data.end());
}

TEST(SampleModel, DumpCompilesBackToTheSameBytes) {
  for (const char* name : {"VORDEX_D", "VORDEX__", "VORDEX_M", "VORDEX_C"}) {
    const qmdc::Bytes built = Built(std::string(name) + ".QMD");
    ASSERT_FALSE(built.empty()) << name;
    // The build compiled exactly the committed source.
    EXPECT_EQ(qmdc::CompileText(ReadFile(std::string(VX_SAMPLE_SERIES) + "/" + name + ".qmds")), built) << name;
    const std::string dump = qmdc::Dump(built, qmdc::LayoutOfFileName(std::string(name) + ".QMD"));
    EXPECT_EQ(qmdc::CompileText(dump, name), built) << name;
  }
}

// Fuzzing of each model database reader starts from the compiled sample
// files that reader reads.
TEST(SampleModel, SeedsTheFuzzCorporaOfItsReaders) {
  struct Case {
    const char* target;
    const char* file;
  };
  for (Case c : {Case{"qmd_reader", "VORDEX_D.QMD"}, Case{"qmd_reader", "VORDEX__.QMD"},
                 Case{"qmd_reader", "VORDEX_M.QMD"}, Case{"qmd_reader", "VORDEX_C.QMD"},
                 Case{"constraint_data", "VORDEX_C.QMD"}, Case{"devcap", "VORDEX_D.QMD"},
                 Case{"model_data", "VORDEX_D.QMD"}}) {
    const qmdc::Bytes seed = [&] {
      const std::string data = ReadFile(std::string(VX_FUZZ_CORPUS) + "/" + c.target + "/" + c.file);
      return qmdc::Bytes(data.begin(), data.end());
    }();
    EXPECT_FALSE(seed.empty()) << c.target << "/" << c.file;
    EXPECT_EQ(seed, Built(c.file)) << c.target << "/" << c.file;
  }
}

// The series gives one driver version: the Version dialog's (node "Version"
// of VORDEX__), the one every job reports and the one its presets carry.
TEST(SampleModel, GivesOneDriverVersion) {
  const std::string series = VX_SAMPLE_SERIES;
  auto between = [](const std::string& text, const std::string& before, const std::string& after) {
    const size_t from = text.find(before);
    if (from == std::string::npos) return std::string("(missing)");
    const size_t start = from + before.size(), end = text.find(after, start);
    return end == std::string::npos ? std::string("(missing)") : text.substr(start, end - start);
  };
  const std::string version = between(ReadFile(series + "/VORDEX__.qmds"), "key=\"Ver_driver\" text=\"", "\"");
  ASSERT_NE(version, "(missing)");
  EXPECT_EQ(between(ReadFile(series + "/VORDEX_M.qmds"), "DRIVERVERSION=\\\\\\\"", "\\\\\\\""), version);
  for (const char* preset : {"VXPRESET_OFFICE.QZE", "VXPRESET_ECO.QZE"})
    EXPECT_EQ(between(ReadFile(series + "/presets/" + preset), "\nversion=\"", "\""), version) << preset;
}

// Every page caption of the series fits the 47 characters a sheet's tab
// shows, so no tab is cut in the middle of a word.
TEST(SampleModel, PageCaptionsFitTheirTabs) {
  std::istringstream source(ReadFile(std::string(VX_SAMPLE_SERIES) + "/VORDEX_D.qmds"));
  int captions = 0;
  for (std::string line; std::getline(source, line);) {
    const size_t key = line.find("item key=\"Prop_");
    if (key == std::string::npos) continue;
    const size_t from = line.find("text=\"", key);
    ASSERT_NE(from, std::string::npos) << line;
    const size_t to = line.find('"', from + 6);
    ASSERT_NE(to, std::string::npos) << line;
    EXPECT_LE(to - from - 6, 47u) << line;
    ++captions;
  }
  EXPECT_GT(captions, 8);
}

TEST(SampleModel, EachModelReadsItsOwnBlock) {
  const qmdc::Bytes d = Built("VORDEX_D.QMD");
  struct Case {
    const char16_t* key;
    size_t trays;
  } cases[] = {{u"VX-C3020", 5}, {u"VX-C4030", 7}, {u"VX-Unknown", 5}};
  for (const Case& c : cases) {
    QmdFile* f = Qmd_OpenImage(d.data(), d.size(), c.key);
    ASSERT_NE(f, nullptr);
    size_t trays = 0;
    Qmd_WalkEntries(f, Qmd_FindNode(f, "InTray"), [&](DWORD, DWORD at) {
      QmdRecord156 r{};
      trays += Qmd_ReadRecord156(f, at, &r) && r.keyword;
      return true;
    });
    EXPECT_EQ(trays, c.trays);
    CHAR paper[128];
    EXPECT_TRUE(Qmd_GetNodeString(f, "PaperSize", paper, sizeof(paper)));
    EXPECT_STREQ(paper, "A4");
    Qmd_Close(f);
  }
  const qmdc::Bytes c = Built("VORDEX_C.QMD");
  ConstraintData rules{};
  Cst_LoadConstraintDataFromFile(Qmd_OpenImage(c.data(), c.size(), u"VX-C4030"), &rules);
  EXPECT_EQ(rules.header.recordCount, 53);
  EXPECT_EQ(rules.records[1].conditionCount, 4);  // finished output, where the finisher is
  Cst_FreeConstraintData(&rules);
}

// Every text a rule of a model names is in that model's texts: a refusal
// or change notice without one tells the user nothing, a hint-panel rule
// without one shows no hint and an information icon an empty tooltip.  The
// parameters of a hint-panel rule's actions all name hint texts (0 ends the
// panel's list); an icon action names a tooltip text.
TEST(SampleModel, EachRuleMessageHasItsText) {
  const qmdc::Bytes c = Built("VORDEX_C.QMD"), d = Built("VORDEX_D.QMD");
  int seen = 0;
  for (const char16_t* model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"}) {
    ConstraintData rules{};
    Cst_LoadConstraintDataFromFile(Qmd_OpenImage(c.data(), c.size(), model), &rules);
    QmdFile* texts = Qmd_OpenImage(d.data(), d.size(), model);
    ASSERT_NE(texts, nullptr);
    std::map<std::string, std::u16string> blocks;
    for (const char* node : {"ChgMessageStr", "CstMessageStr", "ToolChipStr", "HintStr"}) {
      std::u16string& block = blocks[node];
      block.assign(1000 * 290, u'\0');
      Qmd_LoadNumberedStrings(texts, node, block.data(), 290);
    }
    Qmd_Close(texts);
    for (LONG r = 0; r < rules.header.recordCount; ++r) {
      const ConstraintRecord& rule = rules.records[r];
      for (int a = 0; a < rule.actionCount; ++a) {
        const ConstraintAction& action = rule.actions[a];
        const char* node = rule.recordType == 1024 ? "HintStr"
                           : action.code == 1029  ? "ChgMessageStr"
                           : action.code == 1030  ? "CstMessageStr"
                           : action.code == 1031  ? "ToolChipStr"
                           : action.code == 1032  ? "HintStr"
                                                  : nullptr;
        if (!node || (action.argument == 0 && rule.recordType == 1024)) continue;
        ASSERT_LT(action.argument, 1000u);
        EXPECT_NE(blocks[node][action.argument * 290], u'\0')
            << std::string(model, model + 8) << ": rule " << r << " (type " << rule.recordType << ") names " << node
            << " " << action.argument << ", which is missing or empty";
        ++seen;
      }
    }
    Cst_FreeConstraintData(&rules);
  }
  EXPECT_GT(seen, 60);
}

// Two texts under one key of a node: the dialogs would show whichever the
// loader read last, as when two messages were given one number.
TEST(SampleModel, EachNodeGivesAKeyOnce) {
  for (const char* name : {"VORDEX_D", "VORDEX__", "VORDEX_M", "VORDEX_C"}) {
    std::istringstream source(ReadFile(std::string(VX_SAMPLE_SERIES) + "/" + name + ".qmds"));
    std::string line, node;
    std::map<std::string, int> seen;
    int number = 0;
    while (std::getline(source, line)) {
      ++number;
      const size_t text = line.find_first_not_of(' ');
      if (text == std::string::npos) continue;
      const std::string_view rest = std::string_view(line).substr(text);
      if (rest.starts_with("node \"")) {
        node = std::string(rest);
        seen.clear();
      } else if (rest.starts_with("item key=\"")) {
        const std::string_view key = rest.substr(10, rest.find('"', 10) - 10);
        const auto [at, fresh] = seen.emplace(std::string(key), number);
        EXPECT_TRUE(fresh) << name << " " << node << ": key " << key << " at lines " << at->second << " and " << number;
      }
    }
  }
}

// A text the code fills with numbers names each number for what the code
// passes there, on every model: the watermark hint gets the size it prints
// at and then the resolution.
TEST(SampleModel, FormattedTextsNameTheirNumbersInTheCodesOrder) {
  struct Case {
    const char *node, *key;
    unsigned a, b;
    std::u16string saysA, saysB;
  } cases[] = {{"ToolChipStr", "TIP_164", 72, 1200, u"72 points", u"1200 dpi"}};
  const qmdc::Bytes d = Built("VORDEX_D.QMD");
  for (const char16_t* model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      QmdFile* f = Qmd_OpenImage(d.data(), d.size(), model);
      ASSERT_NE(f, nullptr);
      WCHAR text[300] = {};
      ASSERT_TRUE(Qmd_GetItemTextW(f, c.node, c.key, text, 300));
      Qmd_Close(f);
      std::u16string filled(text);
      for (unsigned v : {c.a, c.b}) {
        const size_t at = filled.find(u"%u");
        ASSERT_NE(at, std::u16string::npos);
        const std::string n = std::to_string(v);
        filled.replace(at, 2, std::u16string(n.begin(), n.end()));
      }
      EXPECT_NE(filled.find(c.saysA), std::u16string::npos) << std::string(filled.begin(), filled.end());
      EXPECT_NE(filled.find(c.saysB), std::u16string::npos) << std::string(filled.begin(), filled.end());
    }
}

}  // namespace
