// Loading the command lists, the job-command key settings, the key choice
// by machine code and the model's custom-size and server-number rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "jobcmd/params/param_support.h"
#include "jobcmd_fixture.h"
#include "qmdc/qmdc.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"

namespace jobcmd_test {
namespace {

// Fixture for the command lists. The base class supplies the sample model's lists, and LoadFrom()
// replaces them with lists compiled from a short source text, so a test can state exactly what the
// file holds.
class Lists : public SampleJob {
 protected:
  // Loads the lists from a command-list file written in the compiler's source form.
  void LoadFrom(const std::string& nodes) {
    // The layout line and the closing "end" are added here; callers pass whole nodes. The compiled
    // bytes are kept in a member, so the image outlives the call.
    bytes_ = qmdc::CompileText("layout old-nodes\nleading\n" + nodes + "end\n");
    QmdFile* file = Qmd_OpenImage(bytes_.data(), bytes_.size(), u"");
    ASSERT_NE(file, nullptr);
    // The old lists go first, so a list that the new file lacks is seen as null and not as a
    // leftover.
    Job_FreeCommandLists(pdev());
    // Known starting values: a file without usable key settings must leave 1 and 0 in place.
    ctx()->renderEncKeyId = 1;
    ctx()->renderEncModelId = 0;
    Job_LoadCommandListsFromFile(pdev(), file);
    Qmd_Close(file);
  }
  JobCommandState* state() { return JobCmd_State(pdev()); }
  qmdc::Bytes bytes_;
};

// Walks the list to the entry with an empty name, which ends it. A null list gives null, so
// callers can pass a list that was not loaded. Upper and lower case must agree.
const JobCommandEntry* Find(const JobCommandEntry* list, const char* name) {
  for (; list && list->szName[0]; ++list)
    if (std::strcmp(list->szName, name) == 0) return list;
  return nullptr;
}

TEST_F(Lists, SampleCarriesEveryProfile) {
  const JobCommandState* s = state();
  ASSERT_NE(s->startCommands, nullptr);
  for (const char* name : {"NonUI1", "NonUI2", "JobName", "Collate", "OutputMethod", "UserAuthentication",
                           "AccountTrack", "CustomPaper", "Duplex", "Staple", "HolePunch", "Nup", "ColorSetting",
                           "ColAdj_Brightness", "ColAdj_Smoothing", "QualityAdjustMode"})
    EXPECT_NE(Find(s->startCommands, name), nullptr) << name;
  // The language switch is the header's last command.
  size_t n = 0;
  while (s->startCommands[n].szName[0]) ++n;
  // n counts the entries before the closing empty one, so n - 1 is the last real command.
  EXPECT_STREQ(s->startCommands[n - 1].szName, "NonUI2");
  const JobCommandEntry* trailer = Find(s->endCommands, "Trailer");
  ASSERT_NE(trailer, nullptr);
  // pRecords is untyped and its type depends on the list: the start and end lists hold
  // CommandRecord, the begin-page list BeginPageOptionRecord. The cast must fit the list the entry
  // came from.
  EXPECT_STREQ(static_cast<const CommandRecord*>(trailer->pRecords)[0].szName, "EndJob");
  const JobCommandEntry* tray = Find(s->beginPage, "BP_InTray");
  ASSERT_NE(tray, nullptr);
  EXPECT_STREQ(static_cast<const BeginPageOptionRecord*>(tray->pRecords)[0].szValue, "eAutoSelect");
  EXPECT_NE(Find(s->colorSettings, "Color_Photo"), nullptr);
  // These values come from the sample's own file, as no LoadFrom() has run.
  EXPECT_EQ(ctx()->renderEncKeyId, 7);
  EXPECT_EQ(ctx()->renderEncModelId, 0);
}

TEST_F(Lists, ModuleFindsItsListsBesideItself) {
  // The module's own file names the folder of VORDEX_M.QMD and VORDEX_D.QMD.
  Job_FreeCommandLists(pdev());
  // Without an instance the module's path is that of the executable, which the next line points
  // into the test folder. Only the folder of that path counts, not the file name.
  const HINSTANCE saved = Module_SetInstance(nullptr);
  vx::SetExecutableWindowsPath(vx::WindowsPath(vx::test::ModuleDir() + "/VORDEX_X.DLL"));
  Job_LoadCommandLists(pdev());
  // The colour settings are loaded by a call of their own, so both calls are needed for the two
  // checks below.
  Job_LoadColorSettingList(pdev());
  // Path and instance are put back before the checks, so a failed one leaves nothing changed for
  // later tests.
  vx::SetExecutableWindowsPath(u"");
  Module_SetInstance(saved);
  EXPECT_NE(Find(state()->startCommands, "NonUI1"), nullptr);
  EXPECT_NE(Find(state()->colorSettings, "Color_Auto"), nullptr);
}

TEST_F(Lists, NamesAndValuesAreCutToTheirFields) {
  // Both are longer than their fields. Of a 32-character name 31 characters are kept, and of the
  // 1500-character value 1023, which leaves one place for the terminating zero.
  const std::string longName(40, 'N'), longValue(1500, 'v');
  LoadFrom("  node \"pjl_startcommand\"\n"  // node names ignore case
           "    command name=\"" + longName.substr(0, 32) + "\"\n"
           "      - command-item name=\"" + longName.substr(0, 32) + "\" value=\"" + longValue + "\"\n"
           "      - command-item name=\"Empty\" length=0 value=\"ignored\"\n"
           "      - command-item name=\"Short\" length=3 value=\"abcdef\"\n"
           "  end\n");
  const JobCommandEntry* list = state()->startCommands;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::string(list[0].szName), longName.substr(0, 31));
  auto* r = static_cast<const CommandRecord*>(list[0].pRecords);
  EXPECT_EQ(std::string(r[0].szName), longName.substr(0, 31));
  EXPECT_EQ(std::string(r[0].szText), longValue.substr(0, 1023));
  EXPECT_STREQ(r[1].szText, "");
  // A stated length counts the terminating zero, so 3 keeps two characters of "abcdef", and 0
  // leaves the value empty.
  EXPECT_STREQ(r[2].szText, "ab");
  // The table is closed by a record with an empty name right after the last item.
  EXPECT_STREQ(r[3].szName, "");
  // The text has a start node only, so the other lists stay null.
  EXPECT_EQ(state()->beginPage, nullptr);
  EXPECT_EQ(state()->endCommands, nullptr);
}

TEST_F(Lists, CountsBeyondTheFileAreHeld) {
  // An entry that claims more items than it has, and a node that claims a
  // huge entry count: both stop at what the file holds.
  LoadFrom("  node \"PJL_StartCommand\" count=4000000000\n"
           "    command name=\"A\" @32:u32=4000000000\n"
           "      - command-item name=\"One\" value=\"x\"\n"
           "  end\n"
           "  node \"PJL_EndCommand\"\n"
           "    command name=\"Trailer\"\n"
           "      - command-item name=\"EndJob\" value=\"y\" next=0x7FFFFFF0\n"
           "      - command-item name=\"Lost\" value=\"z\"\n"
           "  end\n");
  const JobCommandEntry* list = state()->startCommands;
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list[0].szName, "A");
  EXPECT_STREQ(static_cast<const CommandRecord*>(list[0].pRecords)[0].szText, "x");
  // One item was read in spite of the claimed four thousand million, and the closing record
  // follows it at once.
  EXPECT_STREQ(static_cast<const CommandRecord*>(list[0].pRecords)[1].szName, "");
  const auto* trailer = static_cast<const CommandRecord*>(state()->endCommands[0].pRecords);
  EXPECT_STREQ(trailer[0].szText, "y");
  EXPECT_STREQ(trailer[1].szName, "");  // the chain left the block
}

TEST_F(Lists, JobCommandKeySettings) {
  struct Case {
    const char* pairs;
    int32_t keyId, modelId;
  } cases[] = {
      {"      - pair key=\"EncKeyID\" value=\"12\"\n      - pair key=\"modelid\" value=\" 3\"\n", 12, 3},
      {"      - pair key=\"EncKeyID\" value=\"0\"\n      - pair key=\"ModelID\" value=\"-4\"\n", 1, 0},
      {"      - pair key=\"Other\" value=\"9\"\n", 1, 0},
  };
  // Key names ignore case and a leading space in a number is skipped, so "modelid" with " 3" gives
  // 3. Key 0 and model -4 are not taken, and the starting values 1 and 0 stay, as they do when
  // neither key is present.
  for (const Case& c : cases) {
    LoadFrom(std::string("  node \"PJL_Encryption\"\n    keytable\n") + c.pairs + "  end\n");
    EXPECT_EQ(ctx()->renderEncKeyId, c.keyId) << c.pairs;
    EXPECT_EQ(ctx()->renderEncModelId, c.modelId) << c.pairs;
  }
  // A file with neither key settings nor commands still loads; it changes no key and yields no
  // list.
  LoadFrom("  node \"Version\"\n    item key=\"Ver_Command\" text=\"7\"\n  end\n");
  EXPECT_EQ(ctx()->renderEncKeyId, 1);
  EXPECT_EQ(state()->startCommands, nullptr);
}

TEST_F(Lists, MissingFileLeavesEverythingAbsent) {
  // The sample's lists are freed first, otherwise the null check below would see them and not the
  // result of the failed load.
  Job_FreeCommandLists(pdev());
  Job_LoadCommandListsFrom(pdev(), u"Z:\\no\\such\\VORDEX_M.QMD");
  EXPECT_EQ(state()->startCommands, nullptr);
  // A lookup in an absent list gives zero, so callers need no null check of their own.
  EXPECT_EQ(Tpl_FindCommandRecord(nullptr, "x"), 0u);
}

TEST_F(Lists, KeyChoiceByMachineCode) {
  // The sample's machines: "Standard" and "Fast"; the first entry that agrees
  // over the shorter length wins, and a machine may alias another code.
  int32_t k = 0, s = 0;
  Select("OpMachine", "Standard");
  Tpl_KeyIndexByModelCode(&devOption(), static_cast<const DeviceOptionEntry*>(ctx()->deviceOptionTable), &k, &s);
  EXPECT_EQ(k, 7);
  Select("OpMachine", "Fast");
  Tpl_KeyIndexByModelCode(&devOption(), static_cast<const DeviceOptionEntry*>(ctx()->deviceOptionTable), &k, &s);
  EXPECT_EQ(k, 12);
  // The second variant looks for a different kind of key entry and falls back when the machine has
  // none.
  Tpl_KeyIndexByModelCode2(&devOption(), static_cast<const DeviceOptionEntry*>(ctx()->deviceOptionTable), &k, &s);
  EXPECT_EQ(k, ctx()->renderEncKeyId);  // no DES entry for it: the model's job-command key
  // Alias through the machine information.
  CmnDevCap* cap = ctx()->devCap;
  MachineInfoValue alias[2] = {};
  // The alias replaces the machine's own code in the lookup, so "Fast" now gives key 3 where it
  // gave 12 before.
  std::strcpy(alias[0].key, "EncryptionKeyCode");
  std::strcpy(alias[0].text, "VXC3020X");
  MachineInfoEntry entry{};
  std::strcpy(entry.name, "Fa");  // agrees with "Fast" over two characters
  entry.valueCount = 2;
  entry.values = alias;
  // The capabilities will point at an entry on this function's stack, so the old pointer and count
  // are kept and put back before the test ends.
  MachineInfoEntry* savedInfo = cap->pMachineInfo;
  const int32_t savedCount = cap->nMachineInfoCount;
  cap->pMachineInfo = &entry;
  cap->nMachineInfoCount = 1;
  Tpl_KeyIndexByModelCode(&devOption(), static_cast<const DeviceOptionEntry*>(ctx()->deviceOptionTable), &k, &s);
  EXPECT_EQ(k, 3);
  cap->pMachineInfo = savedInfo;
  cap->nMachineInfoCount = savedCount;
  // Without the option table: the job-command key.
  Tpl_KeyIndexByModelCode(&devOption(), nullptr, &k, &s);
  EXPECT_EQ(k, ctx()->renderEncKeyId);
}

TEST_F(Lists, CustomSizeClasses) {
  // Limits in tenths of a millimetre: overall, ordinary user paper, long paper and large paper.
  // The ranges overlap on purpose, so the cases can show which class is preferred.
  CmnDevCap c{};
  c.nUserPaperWidthMin = 900, c.nUserPaperWidthMax = 3300, c.nUserPaperLengthMin = 1400, c.nUserPaperLengthMax = 12000;
  c.wUserPaperWidthMin = 900, c.wUserPaperWidthMax = 2970, c.wUserPaperLengthMin = 1400, c.wUserPaperLengthMax = 4320;
  c.wUserLongLengthPaperWidthMin = 2100, c.wUserLongLengthPaperWidthMax = 2970;
  c.wUserLongLengthPaperLengthMin = 4000, c.wUserLongLengthPaperLengthMax = 12000;
  c.wUserLargePaperWidthMin = 1000, c.wUserLargePaperWidthMax = 3300;
  c.wUserLargePaperLengthMin = 1480, c.wUserLargePaperLengthMax = 4830;
  c.bCapUseLongLengthPaper = 1;
  c.bCapUseLargeCustomPaper = 1;
  struct Case {
    int32_t w, l, expected;
  } cases[] = {
      {2100, 2970, 1},  // user paper
      {2500, 4200, 2},  // user and long paper: long
      {3100, 2000, 3},  // large paper only
      {3100, 4500, 3},
      {800, 2000, 0},   // outside the overall limits
      {2500, 12000, 2},
  };
  for (const Case& k : cases) EXPECT_EQ(Job_ClassifyCustomSize(&c, k.w, k.l), k.expected) << k.w << "x" << k.l;
  // Without long paper the same 2500 x 4200 falls back to the user class.
  c.bCapUseLongLengthPaper = 0;
  EXPECT_EQ(Job_ClassifyCustomSize(&c, 2500, 4200), 1);
  CustomSizePair lo{}, hi{};
  // The greatest length follows the long-paper switch, 4320 without it and 12000 with it. The
  // width stays at 2970, although large paper, which is also on, would reach 3300.
  Tpl_CustomPaperLimits(&c, &lo, &hi);
  EXPECT_EQ(hi.length, 4320);
  c.bCapUseLongLengthPaper = 1;
  Tpl_CustomPaperLimits(&c, &lo, &hi);
  EXPECT_EQ(hi.length, 12000);
  EXPECT_EQ(hi.width, 2970);
  EXPECT_EQ(lo.width, 900);
}

TEST_F(Lists, ServerNumberIsKeptOnlyForARegisteredUserOfAGeneralServer) {
  Select("DevUserAuthentication", "DevUserAuthentic_GeneralSV");
  CmnDevCap* cap = ctx()->devCap;
  // The number is passed in and out: a result of 1 goes with a number put back to 1, and a result
  // of 0 leaves it as it was.
  int16_t s = 21;
  EXPECT_EQ(Tpl_CheckAuthServerNumber(cap, &devOption(), 0, true, &s), 1);  // 21 only with the engine switch
  EXPECT_EQ(s, 1);
  s = 20;
  EXPECT_EQ(Tpl_CheckAuthServerNumber(cap, &devOption(), 0, true, &s), 0);
  EXPECT_EQ(s, 20);
  // The same number 20 that was just accepted is turned down when the user is not a registered
  // one.
  EXPECT_EQ(Tpl_CheckAuthServerNumber(cap, &devOption(), 0, false, &s), 1);  // the public user
  cap->bCapUserAuthentic_UseEngine = 1;
  cap->nCapUserAuthentic_UseEngineType = 0;
  s = 21;
  EXPECT_EQ(Tpl_CheckAuthServerNumber(cap, &devOption(), 0, true, &s), 0);
  EXPECT_EQ(s, 21);
  // Number 21 was accepted a moment ago, so the choice of authentication at the device is what
  // turns it down now.
  Select("DevUserAuthentication", "DevUserAuthentic_Engin");
  EXPECT_EQ(Tpl_CheckAuthServerNumber(cap, &devOption(), 0, true, &s), 1);
}

}  // namespace
}  // namespace jobcmd_test
