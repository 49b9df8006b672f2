// Favourite files: export, and the checks an imported file passes or fails,
// with the message each refusal shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "easyset/easyset_file.h"
#include "model_texts/model_texts.h"
#include "model_texts/system_texts.h"
#include "page_framework/msg_box.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "transfer/easyset_record.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"

namespace {

std::u16string Msg(int number) {
  WCHAR text[290];
  MsgText_Load(number, text, 290);
  return text;
}

template <size_t N>
void Put(WCHAR (&field)[N], std::u16string_view text) {
  // Clears the whole field first, so a shorter text leaves nothing of the old one behind. A text
  // of N or more characters is cut to N and fills the field with no terminator.
  std::fill(field, field + N, 0);
  text.substr(0, N).copy(field, N);
}

// Provides a parent window with a list box of existing favourites, which the import check searches
// for names already in use. Tests add rows with AddRow and pass parent_ as the window that holds
// the list.
class EasySetFile : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    parent_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    list_ = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD, 0, 0, 100, 100, parent_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdEasyFileList)), nullptr, nullptr);
    ASSERT_TRUE(list_);
  }
  void TearDown() override {
    DestroyWindow(parent_);
    vx::ui::ResetScript();
  }
  // A header every check passes for `target`.
  static SettingsHeader Good(const EasySetImportTarget &t) {
    SettingsHeader h{};
    memcpy(h.magic, "QVES", 4);
    h.versionnum = 1;
    Put(h.model, t.driverName);
    Put(h.system, t.environment);
    Put(h.version, t.driverVersion);
    Put(h.language, t.language);
    return h;
  }
  void AddRow(const std::u16string &name, bool personal) {
    EasySetRecord prefix{};
    prefix.isPersonal = personal ? 1 : 0;
    Put(prefix.header.name, name);
    records_.emplace_back(EasySet_NewRecord(prefix, u"x", 2));
    // Each item is allocated on its own because the list box keeps its raw address. Items stored
    // directly in the vector would move when it grows, and earlier rows would point to freed
    // memory.
    items_.push_back(std::make_unique<EasySetEditItem>());
    items_.back()->record = records_.back().get();
    const LRESULT at = SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // Uses the index LB_ADDSTRING returned, so the data lands on the right row wherever the list
    // box put it.
    SendMessageW(list_, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(items_.back().get()));
  }

  struct RecordFree {
    // Records come from EasySet_NewRecord and have to go back through EasySet_FreeBlob, so the
    // default delete would be wrong here.
    void operator()(EasySetRecord *r) const { EasySet_FreeBlob(r); }
  };
  vx::test::SampleModel sample_;
  HWND parent_ = nullptr, list_ = nullptr;
  // The vectors own what the rows point to. TearDown destroys the windows first, and the records
  // and items are freed later with the fixture.
  std::vector<std::unique_ptr<EasySetRecord, RecordFree>> records_;
  std::vector<std::unique_ptr<EasySetEditItem>> items_;
};

// Each row changes one thing of a good header (or of the target) and names
// the message the import shows, 0 for a file that is taken without one.
TEST_F(EasySetFile, AcceptanceTable) {
  // One favourite of each kind, so the last two rows can show that a personal name is refused
  // while the same clash with a shared name is accepted.
  AddRow(u"Mine", true);
  AddRow(u"Shared", false);
  const EasySetImportTarget colour{u"VX-C4030", false, u"EN-US", u"Windows NT x64", u"1.2.6"};
  // The mono target accepts a header with its own name less " Mono": "VX-C4030" passes without a
  // message, while "VX-C3020" is still refused with message 256.
  const EasySetImportTarget mono{u"VX-C4030 Mono", true, u"EN-US", u"Windows NT x64", u"1.2.6"};
  struct Case {
    const char *what;
    EasySetImportTarget target;
    std::function<void(SettingsHeader &)> change;
    std::u16string name;
    // 0 scripts no answer, for rows in which no question may appear.
    int answer;  // the answer to the question, if one is asked
    int message;
    int result;
  } cases[] = {
      {"all equal", colour, [](SettingsHeader &) {}, u"Office", 0, 0, 0},
      {"language in other case", colour, [](SettingsHeader &h) { Put(h.language, u"en-us"); }, u"Office", 0, 0, 0},
      {"other language", colour, [](SettingsHeader &h) { Put(h.language, u"JA"); }, u"Office", 0, 89, 1},
      {"versionnum 2", colour, [](SettingsHeader &h) { h.versionnum = 2; }, u"Office", 0, 89, 1},
      {"no header keys", colour, [](SettingsHeader &h) { h = SettingsHeader{}; }, u"Office", 0, 89, 1},
      {"other model", colour, [](SettingsHeader &h) { Put(h.model, u"VX-C3020"); }, u"Office", 0, 256, 1},
      {"colour file on the mono driver", mono, [](SettingsHeader &h) { Put(h.model, u"VX-C4030"); }, u"Office", 0, 0,
       0},
      {"other model on the mono driver", mono, [](SettingsHeader &h) { Put(h.model, u"VX-C3020"); }, u"Office", 0,
       256, 1},
      {"other system", colour, [](SettingsHeader &h) { Put(h.system, u"Windows NT x86"); }, u"Office", 0, 87, 1},
      {"other version, No", colour, [](SettingsHeader &h) { Put(h.version, u"1.0.0"); }, u"Office", IDNO, 88, 1},
      {"other version, Yes", colour, [](SettingsHeader &h) { Put(h.version, u"1.0.0"); }, u"Office", IDYES, 88, 0},
      {"empty name", colour, [](SettingsHeader &) {}, u"", 0, 30, 1},
      {"name of an own favourite", colour, [](SettingsHeader &) {}, u"Mine", 0, 31, 1},
      {"name of a shared favourite", colour, [](SettingsHeader &) {}, u"Shared", 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the boxes of the row before, so the count of one below belongs to this row alone.
    vx::ui::ResetScript();
    if (c.answer) vx::ui::AnswerMessageBox(c.answer);
    SettingsHeader h = Good(c.target);
    c.change(h);
    EXPECT_EQ(EasySetFile_CheckHeader(parent_, u"Import", &h, c.name.c_str(), parent_, c.target), c.result);
    const auto &boxes = vx::ui::MessageBoxes();
    if (!c.message) {
      EXPECT_TRUE(boxes.empty());
      // A row without a message has nothing more to compare; its result was checked above.
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Import");
    // Messages 256, 88 and 87 have values filled in, so they are searched for those values. The
    // other messages are compared whole with the loaded text.
    if (c.message == 256) {
      // Both models have to be named: the file's VX-C3020 and the one the driver expects.
      EXPECT_NE(boxes[0].text.find(u"VX-C3020"), std::u16string::npos);
      EXPECT_NE(boxes[0].text.find(c.target.driverName), std::u16string::npos);
    } else if (c.message == 88) {
      // MB_DEFBUTTON2 makes No the default, so pressing Enter without reading does not import a
      // file of another version.
      EXPECT_EQ(boxes[0].type, UINT{MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2});
      EXPECT_NE(boxes[0].text.find(u"1.0.0"), std::u16string::npos);
    } else if (c.message == 87) {
      EXPECT_NE(boxes[0].text.find(u"Windows NT x86"), std::u16string::npos);
    } else {
      EXPECT_EQ(boxes[0].text, Msg(c.message));
    }
  }
}

// A model text with conversions the check does not supply is shown as it
// stands, and a header whose fields are filled to their size stays within
// them.
TEST_F(EasySetFile, FullFieldsStayInBounds) {
  const EasySetImportTarget t{u"VX-C4030", false, u"EN-US", u"Windows NT x64", u"1.2.6"};
  SettingsHeader h = Good(t);
  // Overwrites the terminators too, so code that read these fields as ordinary strings would run
  // on into the next field.
  std::fill(std::begin(h.model), std::end(h.model), u'M');
  std::fill(std::begin(h.system), std::end(h.system), u'S');
  // Both fields are wrong, yet one box is expected: the check stops at its first refusal, here the
  // model. No list window is given, so no existing names can be compared.
  EXPECT_EQ(EasySetFile_CheckHeader(parent_, u"Import", &h, u"Office", nullptr, t), 1);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  // A long run of the letter has to reach the message, which shows that the full field is still
  // reported and not dropped.
  EXPECT_NE(vx::ui::MessageBoxes()[0].text.find(std::u16string(37, u'M')), std::u16string::npos);
}

// A favourite exported from the sample printer imports on it; a truncated or
// binary copy of the file is refused with text 89.
TEST_F(EasySetFile, ExportThenImport) {
  vx::test::SampleSheet sheet;
  ASSERT_TRUE(sheet.Init(sample_.printer, false));
  RestoreItems all{};
  EasySetRecord *record = EasySet_BuildBlob(u"Office", u"For letters", all, 0, 0, 0, sample_.printer,
                                            Sheet_GetPrivateDevMode(&sheet.context));
  ASSERT_TRUE(record);
  const std::filesystem::path dir = std::filesystem::path(vx::SysRootDir()) / "easyfiles";
  std::filesystem::create_directories(dir);
  // The file is written under the system root, and the Z: prefix turns its host path into one the
  // Windows calls accept. The streams below open the same file by its host path.
  const std::u16string path = u"Z:" + (dir / "office.qze").u16string();
  ASSERT_TRUE(EasySetFile_Export(record, path.c_str()));
  EasySet_FreeBlob(record);

  // Takes the printer instead of a ready target, so the values the export wrote are compared with
  // those derived from the same printer.
  EXPECT_EQ(EasySetFile_CheckImport(parent_, u"Import", path.c_str(), u"Letters", parent_, sample_.printer), 0);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
  // The comment is passed as null here, and the import is still expected to succeed with the new
  // name.
  EasySetRecord *imported = EasySet_ImportFile(path.c_str(), u"Letters", nullptr);
  ASSERT_TRUE(imported);
  EXPECT_EQ(std::u16string(imported->header.name), u"Letters");
  EasySet_FreeBlob(imported);

  std::ifstream in(dir / "office.qze", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Makes sure that the 30-byte copy made below is really a cut one.
  ASSERT_GT(whole.size(), 40u);
  std::string binary(512, '\0');
  // Gives 7, 138, 13 and so on. Because 131 is odd, each run of 256 bytes holds every value once,
  // zeros included, and the content is the same on every run.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  for (const auto &[name, bytes] : {std::pair<std::string, std::string>{"cut.qze", whole.substr(0, 30)},
                                    std::pair<std::string, std::string>{"binary.qze", binary}}) {
    SCOPED_TRACE(name);
    vx::ui::ResetScript();
    std::ofstream(dir / name, std::ios::binary) << bytes;
    const std::u16string damaged = u"Z:" + (dir / name).u16string();
    // The name "Letters" is valid and not in use, so the damaged content is the only reason left
    // for a refusal.
    EXPECT_EQ(EasySetFile_CheckImport(parent_, u"Import", damaged.c_str(), u"Letters", parent_, sample_.printer), 1);
    ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
    EXPECT_EQ(vx::ui::MessageBoxes()[0].text, Msg(89));
  }
}

TEST(EasySetFileFilter, BarsBecomeNuls) {
  WCHAR text[32] = {};
  std::u16string(u"Easy Set (*.qze)|*.qze|").copy(text, 31);
  // The bars are at 16 and 22 and the text is 23 characters long. The limit of 260 is larger than
  // the buffer, so the function has to stop at the terminator, and the result is the length it
  // covered.
  EXPECT_EQ(FileFilter_SplitBars(text, 260), 23);
  EXPECT_EQ(std::u16string(text), u"Easy Set (*.qze)");
  EXPECT_EQ(std::u16string(text + 17), u"*.qze");
  EXPECT_EQ(text[22], 0);
  // Together with the zero before it, this ends the list with two zeros, as the filter of a common
  // file dialog requires.
  EXPECT_EQ(text[23], 0);
  WCHAR cut[8] = {};
  std::u16string(u"a|b|c").copy(cut, 5);
  // Of "a|b|c" only the indexes 0 and 1 are within the limit, so the bar at 1 is replaced and the
  // one at 3 stays.
  EXPECT_EQ(FileFilter_SplitBars(cut, 2), 2);  // only within the limit
  EXPECT_EQ(cut[3], u'|');
}

}  // namespace
