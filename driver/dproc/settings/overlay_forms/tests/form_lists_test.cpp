// The user's form lists in the registry and on disk, device registrations,
// and the print-start check of a job's stored form.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "overlay_forms/overlay_forms.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "text_blocks/text_block.h"
#include "vx/paths.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

// Together these pick the one registry key that the fixture's helpers and the lists under test
// share, so each sees what the other stored.
const char16_t* kVendor = u"Vordex";
const char16_t* kDriver = u"VX Test";
const char16_t* kPrinter = u"Office";

// A form file: "VFM1", a version, the header size it states (by default
// its version's: 96 for 1, else 224), and `bytes` bytes in all.
void WriteForm(const std::string& path, uint16_t version, size_t bytes, uint8_t mark = 0, uint16_t headerSize = 0) {
  std::vector<uint8_t> data(bytes, mark);
  // Zero selects the version's own size, so a file that states a header size of 0 cannot be made
  // through this parameter.
  if (!headerSize) headerSize = version == 1 ? 96 : 224;
  // Each field is written only when the file is long enough for it, which lets a test ask for an
  // empty or a cut file. Version and size go in low byte first: 224 becomes E0 00.
  if (bytes >= 4) std::memcpy(data.data(), "VFM1", 4);
  if (bytes >= 6) data[4] = static_cast<uint8_t>(version), data[5] = static_cast<uint8_t>(version >> 8);
  if (bytes >= 8) data[6] = static_cast<uint8_t>(headerSize), data[7] = static_cast<uint8_t>(headerSize >> 8);
  // The temporary stream closes at the end of the statement, so the file is complete on disk when
  // the function returns.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
}

// Gives each test a form folder, a driver and a printer below a temporary root. The helpers read
// and write registry values directly instead of through the list functions, so loading is tested
// against values the test chose and saving against what really reached the key.
class FormLists : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = root_.path() + "/forms";
    std::filesystem::create_directories(dir_);
    // Zeroed options mean that the shared folder is off and its path empty; a test sets the fields
    // it needs. Tests that copy a path in without a terminator rely on these zeros.
    std::memset(&opt_, 0, sizeof opt_);
    vx::test::AddTestDriver(root_.path() + "/drv", kDriver);
    printer_ = vx::test::AddTestPrinter(kPrinter, kDriver);
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    // Clears scripted answers and recorded boxes, so that a test that failed halfway leaves none
    // to the next.
    vx::ui::ResetScript();
  }
  std::u16string Win(const std::string& name) { return vx::WindowsPath(dir_ + "/" + name); }
  // Makes a file that consists of its header alone, the shortest that counts as a form file, and
  // returns its Windows path.
  std::u16string Form(const std::string& name, uint16_t version = 1) {
    WriteForm(dir_ + "/" + name, version, version == 2 ? 224 : 96);
    return Win(name);
  }
  // Creates the key when it is missing, so the reading helpers work before anything was stored.
  // The caller closes it.
  HKEY Key() {
    HKEY k = nullptr;
    EXPECT_EQ(Form_OpenKey(kVendor, kPrinter, kDriver, true, &k), ERROR_SUCCESS);
    return k;
  }
  void SetText(const std::u16string& name, const std::u16string& text) {
    HKEY k = Key();
    // The size is in bytes and includes the terminator: four characters take 10.
    RegSetValueExW(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * 2));
    RegCloseKey(k);
  }
  void SetCount(const char16_t* name, DWORD v) {
    HKEY k = Key();
    RegSetValueExW(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    RegCloseKey(k);
  }
  std::u16string Text(const std::u16string& name) {
    HKEY k = Key();
    char16_t text[600] = {};
    // Keeps the last character of the zeroed buffer out of reach, so the text ends even if the
    // value was stored without a terminator.
    DWORD type = 0, size = sizeof text - 2;
    const bool got = RegQueryValueExW(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == 0;
    RegCloseKey(k);
    return got ? std::u16string(text) : u"<none>";
  }
  DWORD Count(const char16_t* name) {
    HKEY k = Key();
    // 99 stays when the value is missing, so tests can tell "not stored" from a stored 0.
    DWORD v = 99, type = 0, size = 4;
    RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(k);
    return v;
  }
  // Writes paths as Form1, Form2 and so on; the name takes a single digit, so nine paths are the
  // limit. FormCount is the total, and the first `shared` paths are the shared ones. Values left
  // from an earlier, longer call are not deleted.
  void Store(const std::vector<std::u16string>& paths, DWORD shared) {
    for (size_t i = 0; i < paths.size(); ++i) SetText(u"Form" + std::u16string(1, char16_t(u'1' + i)), paths[i]);
    SetCount(u"FormCount", static_cast<DWORD>(paths.size()));
    SetCount(u"SharedFormCount", shared);
  }
  static std::vector<std::u16string> Paths(const FormEntry* e) {
    std::vector<std::u16string> out;
    for (; e; e = e->next) out.push_back(e->path);
    return out;
  }

  vx::test::TempSysRoot root_;
  std::string dir_;
  DevOption opt_;
  HANDLE printer_ = nullptr;
};

// A header whose size is not its version's would not print: the reader
// takes it no more than the renderer does.
TEST_F(FormLists, HeaderReaderTakesVersionsOneAndTwoOnly) {
  // A row passes only when the stated size belongs to the version and the file holds the whole
  // header. "v2short.vfm" has 200 of 224 bytes and "short.vfm" 95 of 96, while "v2of96.vfm" is
  // long enough but states version 1's size.
  struct Case {
    const char* file;
    uint16_t version;
    size_t bytes;
    int ok;
    uint16_t headerSize = 0;
  } cases[] = {
      {"v1.vfm", 1, 96, 1},          {"v2.vfm", 2, 224, 1},         {"v2short.vfm", 2, 200, 0},
      {"v3.vfm", 3, 224, 0},         {"short.vfm", 1, 95, 0},       {"empty.vfm", 1, 0, 0},
      {"v2of96.vfm", 2, 224, 0, 96}, {"v1of224.vfm", 1, 224, 0, 224}, {"v2of0.vfm", 2, 224, 0, 0x5A5A},
  };
  for (const Case& c : cases) {
    WriteForm(dir_ + "/" + c.file, c.version, c.bytes, 0x5A, c.headerSize);
    uint8_t header[kFormHeaderBytes];
    // The fill differs from both expected values, 0x5A and 0. If the reader left bytes 96 to 223
    // untouched for a version 1 file, the checks below would find 0xEE.
    std::memset(header, 0xEE, sizeof header);
    EXPECT_EQ(Form_ReadFileHeader(Win(c.file).c_str(), header), c.ok) << c.file;
    if (!c.ok) continue;
    EXPECT_EQ(header[96], c.version == 2 ? 0x5A : 0) << "the version 2 part is read or cleared";
    EXPECT_EQ(header[223], c.version == 2 ? 0x5A : 0);
  }
  // Long enough for either header, so its length is no reason to refuse it.
  std::ofstream(dir_ + "/magic.vfm") << std::string(224, 'x');
  uint8_t header[kFormHeaderBytes];
  EXPECT_EQ(Form_ReadFileHeader(Win("magic.vfm").c_str(), header), 0);
  EXPECT_EQ(Form_ReadFileHeader(Win("missing.vfm").c_str(), header), 0);
  EXPECT_EQ(Form_ReadFileHeader(nullptr, header), 0);
}

TEST_F(FormLists, OpenLoadsTheOwnFormsThatAreStillFormFiles) {
  const std::u16string a = Form("a.vfm"), b = Form("b.vfm", 2);
  WriteForm(dir_ + "/v3.vfm", 3, 224);
  WriteForm(dir_ + "/v2of96.vfm", 2, 224, 0, 96);  // a header the renderer would refuse
  // With one shared form, Form1 is the shared one and Form2 to Form6 are the user's own. Of these
  // five, a missing file, a version 3 file and one with the wrong header size drop out, which
  // leaves a and b.
  Store({u"\\\\srv\\share\\s.vfm", a, Win("gone.vfm"), Win("v3.vfm"), Win("v2of96.vfm"), b}, 1);
  FormList* list = Form_OpenList(kVendor, kPrinter, kDriver, &opt_);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Paths(Form_FirstEntry(list)), (std::vector<std::u16string>{a, b}));
  EXPECT_EQ(Form_FirstSharedEntry(list), nullptr) << "shared forms come from the folder, not the store";
  // Saving drops what was not loaded and numbers the rest from Form1.
  ASSERT_EQ(Form_SaveList(list), 1);
  // The total falls from 6 to 2. Form1, which held the share's path, now holds a, because the
  // shared list is empty and own forms are numbered right after it.
  EXPECT_EQ(Count(u"FormCount"), 2u);
  EXPECT_EQ(Count(u"SharedFormCount"), 0u);
  EXPECT_EQ(Text(u"Form1"), a);
  EXPECT_EQ(Text(u"Form2"), b);
  EXPECT_EQ(Text(u"Form3"), u"<none>");
  EXPECT_EQ(Text(u"Form5"), u"<none>");
  Form_CloseList(list);
}

TEST_F(FormLists, SharedCountAboveTheTotalLoadsNothing) {
  // The total includes the shared forms, so 3 shared of 1 leaves no own positions. Plain
  // subtraction would give -2, or a huge number if unsigned.
  Store({Form("a.vfm")}, 3);
  FormList* list = Form_OpenList(kVendor, kPrinter, kDriver, &opt_);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Form_FirstEntry(list), nullptr);
  Form_CloseList(list);
}

// An empty list where none was stored stays unstored (a missing count reads
// as none); once stored, emptying it is stored.
TEST_F(FormLists, AnEmptyListStoresNothingNew) {
  FormList* list = Form_OpenList(kVendor, kPrinter, kDriver, &opt_);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Form_SaveSharedEntries(list), 0);
  EXPECT_EQ(Form_SaveList(list), 1);
  EXPECT_EQ(Count(u"FormCount"), 99u) << "not stored";
  EXPECT_EQ(Count(u"SharedFormCount"), 99u) << "not stored";
  const std::u16string a = Form("a.vfm");
  FormEntry* e = Form_AddEntry(list, a.c_str());
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(Form_SaveList(list), 1);
  EXPECT_EQ(Count(u"FormCount"), 1u);
  Form_RemoveEntry(list, e);
  ASSERT_EQ(Form_SaveList(list), 1);
  // The count of 1 from the previous save has to be overwritten here; left in place, it would
  // still announce a form.
  EXPECT_EQ(Count(u"FormCount"), 0u);
  EXPECT_EQ(Text(u"Form1"), u"<none>");
  Form_CloseList(list);
}

TEST_F(FormLists, AddRemoveAndSaveRenumber) {
  FormList* list = Form_OpenList(kVendor, kPrinter, kDriver, &opt_);
  ASSERT_NE(list, nullptr);
  const std::u16string a = Form("a.vfm"), b = Form("b.vfm"), c = Form("c.vfm");
  ASSERT_NE(Form_AddEntry(list, a.c_str()), nullptr);
  FormEntry* middle = Form_AddEntry(list, b.c_str());
  ASSERT_NE(Form_AddEntry(list, c.c_str()), nullptr);
  // A refused file must leave the list as it was, which the count of 3 after the save confirms.
  EXPECT_EQ(Form_AddEntry(list, Win("none.vfm").c_str()), nullptr);
  ASSERT_EQ(Form_SaveList(list), 1);
  EXPECT_EQ(Count(u"FormCount"), 3u);
  EXPECT_EQ(Form_RemoveEntry(list, middle), 1);
  EXPECT_EQ(Form_RemoveEntry(list, nullptr), 0);
  ASSERT_EQ(Form_SaveList(list), 1);
  EXPECT_EQ(Count(u"FormCount"), 2u);
  // c moves from Form3 to Form2 when b goes, and the old Form3 is deleted so that c is not stored
  // twice.
  EXPECT_EQ(Text(u"Form2"), c);
  EXPECT_EQ(Text(u"Form3"), u"<none>");
  // Removing the first and the last keeps the chain whole.
  Form_RemoveEntry(list, Form_FirstEntry(list));
  EXPECT_EQ(Paths(Form_FirstEntry(list)), std::vector<std::u16string>{c});
  // Takes the entry from the list's own end pointer, which must still name c after the removals
  // before it.
  Form_RemoveEntry(list, list->lastLocal);
  EXPECT_EQ(Form_FirstEntry(list), nullptr);
  EXPECT_EQ(list->lastLocal, nullptr);
  Form_CloseList(list);
}

TEST_F(FormLists, SharedFolderScanAndSave) {
  const std::string shared = dir_ + "/shared";
  // A folder whose name fits the "*.VFM" pattern, which must not be taken for a form.
  std::filesystem::create_directories(shared + "/sub.vfm");
  WriteForm(shared + "/one.vfm", 1, 96);
  WriteForm(shared + "/TWO.VFM", 2, 224);
  WriteForm(shared + "/bad.vfm", 7, 224);
  std::ofstream(shared + "/note.txt") << "x";
  const std::u16string folder = vx::WindowsPath(shared);
  FormList* list = Form_OpenList(kVendor, kPrinter, kDriver, &opt_);
  ASSERT_NE(list, nullptr);
  const std::u16string own = Form("own.vfm");
  Form_AddEntry(list, own.c_str());
  // A file the user also has in the own list is not listed twice.
  Form_AddEntry(list, (folder + u"\\one.vfm").c_str());
  // Of the five names in the folder, TWO.VFM alone counts: one.vfm is in the own list, bad.vfm has
  // version 7, note.txt does not fit the pattern and sub.vfm is a folder.
  EXPECT_EQ(Form_ScanSharedFolder(list, folder.c_str()), 1);
  ASSERT_NE(Form_FirstSharedEntry(list), nullptr);
  EXPECT_EQ(Form_FirstSharedEntry(list)->shared, 1u);
  EXPECT_EQ(Form_ScanSharedFolder(list, u""), 0);
  EXPECT_NE(Form_FirstSharedEntry(list), nullptr) << "an empty folder path changes nothing";
  ASSERT_EQ(Form_SaveList(list), 1);
  EXPECT_EQ(Count(u"SharedFormCount"), 1u);
  // The shared form takes Form1 and the two own forms follow as Form2 and Form3, so the total is
  // 3.
  EXPECT_EQ(Count(u"FormCount"), 3u);
  EXPECT_EQ(Text(u"Form1"), folder + u"\\TWO.VFM");
  EXPECT_EQ(Text(u"Form2"), own);
  Form_ClearSharedList(list);
  // 0 is the result both for no shared forms and for a failure, so the stored count is checked as
  // well.
  EXPECT_EQ(Form_SaveSharedEntries(list), 0);
  EXPECT_EQ(Count(u"SharedFormCount"), 0u);
  Form_CloseList(list);
}

TEST_F(FormLists, SharedFolderMembership) {
  const std::u16string folder = u"\\\\srv\\Forms";
  std::memcpy(opt_.szSharedFormFolder, folder.c_str(), folder.size() * 2);
  // The rows show that case is ignored, that a file in a subfolder or in the parent folder does
  // not count, that a bare file name has no folder to match, and that nothing matches while
  // sharing is off.
  struct Case {
    short on;
    const char16_t* path;
    int in;
  } cases[] = {
      {1, u"\\\\SRV\\forms\\a.vfm", 1}, {1, u"\\\\srv\\Forms\\sub\\a.vfm", 0}, {1, u"\\\\srv\\a.vfm", 0},
      {0, u"\\\\srv\\Forms\\a.vfm", 0}, {1, u"a.vfm", 0},
  };
  for (const Case& c : cases) {
    opt_.Overlay_Shared = c.on;
    EXPECT_EQ(Form_IsInSharedFolder(&opt_, c.path), c.in) << std::string(c.path, c.path + 8);
  }
  // A drive folder never matches: the directory part holds no drive.
  const std::u16string drive = u"C:\\Forms\\";
  // The new path is shorter than the old one and copied without a terminator. Without clearing,
  // the last two characters of the old path would stay and give "C:\\Forms\\ms".
  std::memset(opt_.szSharedFormFolder, 0, sizeof opt_.szSharedFormFolder);
  std::memcpy(opt_.szSharedFormFolder, drive.c_str(), drive.size() * 2);
  opt_.Overlay_Shared = 1;
  EXPECT_EQ(Form_IsInSharedFolder(&opt_, u"C:\\Forms\\a.vfm"), 0);
  // While the folder is on, a stored own form inside it is not loaded.
  std::memset(opt_.szSharedFormFolder, 0, sizeof opt_.szSharedFormFolder);
  std::memcpy(opt_.szSharedFormFolder, folder.c_str(), folder.size() * 2);
  Store({u"\\\\srv\\Forms\\x.vfm"}, 0);
  FormList* list = Form_OpenList(kVendor, kPrinter, kDriver, &opt_);
  EXPECT_EQ(Form_FirstEntry(list), nullptr);
  Form_CloseList(list);
}

TEST_F(FormLists, InitialFolder) {
  WCHAR buffer[260];
  // Nothing is stored for this printer, so the drive root comes back.
  Form_GetInitialDir(kVendor, u"Nobody", kDriver, buffer, 260);
  EXPECT_EQ(std::u16string(buffer), u"C:\\");
  Form_SetInitialDir(kVendor, kPrinter, kDriver, u"D:\\Forms");
  Form_GetInitialDir(kVendor, kPrinter, kDriver, buffer, 260);
  EXPECT_EQ(std::u16string(buffer), u"D:\\Forms");
  // A folder longer than the buffer is not cut to a different folder.
  Form_GetInitialDir(kVendor, kPrinter, kDriver, buffer, 4);
  // Four characters hold exactly the drive root and its terminator, while the stored folder needs
  // nine.
  EXPECT_EQ(std::u16string(buffer), u"C:\\");
}

TEST_F(FormLists, DeviceRegistrationsRoundTrip) {
  // The name ends at the first comma and the location starts after the last, so a comment keeps
  // its own commas: "Logo,Invoice, March, 2026,2" gives the comment "Invoice, March, 2026" and
  // location 2. With a single comma, the rest is the comment and the location is 0.
  struct Case {
    const char16_t* stored;
    const char* name;
    const char* comment;
    int32_t location;
  } cases[] = {
      {u"Logo,Letterhead,2", "Logo", "Letterhead", 2},
      {u"Plain", "Plain", "", 0},
      {u"A,,7", "A", "", 7},
      {u"B,c,HDD", "B", "c", 0},
      {u"C,c,-3", "C", "c", -3},
      {u"", "", "", 0},
      {u"Logo,Invoice, March, 2026,2", "Logo", "Invoice, March, 2026", 2},
      {u"Logo,only a comment", "Logo", "only a comment", 0},
  };
  for (const Case& c : cases) {
    char name[41], comment[64];
    // Starts at a value no row expects, so a row with location 0 proves that the function wrote
    // it.
    int32_t location = 99;
    DevOvl_ParseRegistration(c.stored, name, comment, &location);
    EXPECT_STREQ(name, c.name);
    EXPECT_STREQ(comment, c.comment);
    EXPECT_EQ(location, c.location);
  }
  WCHAR field[260];
  EXPECT_EQ(DevOvl_SplitField(u"abc,def", field), 3u);
  EXPECT_EQ(std::u16string(field), u"abc");
  const std::u16string longField(300, u'x');
  // The full length of 300 comes back although 259 characters are copied; a caller that adds it to
  // its position lands behind the whole field, not inside it.
  EXPECT_EQ(DevOvl_SplitField(longField.c_str(), field), 300u);
  EXPECT_EQ(std::u16string(field).size(), 259u);

  // Device registrations use the same Form1.. values as host forms, so the same helper stores
  // them. The second repeats the first in name and location and is dropped, keeping the first
  // one's comment; the third differs in location and stays.
  Store({u"Logo,Letterhead,2", u"logo,again,2", u"Logo,other place,3", u"Plain"}, 0);
  DevOvlList* list = DevOvl_OpenList(kVendor, kPrinter, kDriver);
  ASSERT_NE(list, nullptr);
  std::vector<std::string> names;
  for (DevOvlEntry* e = DevOvl_FirstEntry(list); e; e = e->next) {
    names.push_back(std::string(e->name) + "/" + e->comment + "/" + std::to_string(e->location));
    EXPECT_EQ(e->registered, 1u);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Logo/Letterhead/2", "Logo/other place/3", "Plain//0"}));
  // An entry the device reported but nobody registered is not stored.
  DevOvlEntry* seen = DevOvl_AddEntry(list, "Device only", 1);
  ASSERT_NE(seen, nullptr);
  seen->onDevice = 1;
  ASSERT_EQ(DevOvl_SaveList(list), 1);
  // Four registrations were stored and three remain, so Form4 has to go. "Plain" is written back
  // with all three fields, as "Plain,,0".
  EXPECT_EQ(Count(u"FormCount"), 3u);
  EXPECT_EQ(Text(u"Form2"), u"Logo,other place,3");
  EXPECT_EQ(Text(u"Form3"), u"Plain,,0");
  EXPECT_EQ(Text(u"Form4"), u"<none>");
  DevOvl_RemoveDeviceOnly(list);
  // The lookup ignores case, so this would find the entry if it were still in the list.
  EXPECT_EQ(DevOvl_FindEntry(list, "DEVICE ONLY", 1), nullptr);
  EXPECT_NE(DevOvl_FindEntry(list, "plain", 0), nullptr);
  EXPECT_EQ(DevOvl_FindEntry(list, "plain", 1), nullptr);
  DevOvl_CloseList(list);
}

TEST_F(FormLists, LongDeviceNamesAreCutBeforeTheDuplicateTest) {
  DevOvlList* list = DevOvl_OpenList(kVendor, kPrinter, kDriver);
  ASSERT_NE(list, nullptr);
  // Comparing the full 50 characters with the 40 kept in the entry would never match, and the same
  // form could be added again and again.
  const std::string longName(50, 'N');
  DevOvlEntry* e = DevOvl_AddEntry(list, longName.c_str(), 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::string(e->name), std::string(40, 'N'));
  EXPECT_EQ(DevOvl_AddEntry(list, longName.c_str(), 1), nullptr) << "the same form, registered again";
  EXPECT_EQ(DevOvl_AddEntry(nullptr, "x", 1), nullptr);
  DevOvl_CloseList(list);
}

// A current model with the shared-folder capability and overlay mode 1.
struct CurrentModel {
  ModelInstanceSlot slot{};
  void* block = nullptr;
  // The context points at this member, so the object must stay where it is while the model is
  // current.
  CmnDevCap cap{};
  CurrentModel(bool sharedFolder, bool questionTexts) {
    // The order matters: the context needs its memory before the defaults are filled in, and the
    // text block must exist before Set writes into it.
    block = CtxHeap_Alloc(Ctx_BlockBytes());
    slot.context = static_cast<ModelContext*>(block);
    Ctx_InitDefaults(&slot);
    Ctx_SetCurrent(slot.context);
    // Seven characters are the six of the name and its terminator.
    std::memcpy(slot.context->vendorKeyName, kVendor, 7 * 2);
    cap.nCapOverlay_DlgType = 1;
    cap.bCapOverlay_Shared = sharedFolder ? 1 : 0;
    slot.context->devCap = &cap;
    TextBlock_Alloc(&slot.context->messageStrBlock);
    Set(8, u"Overlay");
    Set(442, u"The form is in the shared folder. ");
    Set(443, u"Printing stops.");
    // Without these two texts the check cannot ask its question; the print-start test uses that to
    // reach the notice and the silent pass.
    if (questionTexts) Set(605, u"The form cannot be found. "), Set(603, u"Print anyway?");
  }
  ~CurrentModel() {
    TextBlock_Free(&slot.context->messageStrBlock);
    // The capabilities belong to this object and not to the context's heap, so they are detached
    // before the context is released. The current model is reset before its memory is freed.
    slot.context->devCap = nullptr;
    Ctx_SetCurrent(nullptr);
    Ctx_Release(&slot);
    CtxHeap_Free(block);
  }
  void Set(DWORD n, const std::u16string& text) {
    auto* b = static_cast<LPWSTR>(GlobalLock(slot.context->messageStrBlock));
    LPWSTR e = Ctx_TextEntrySlot(b, n);
    // Clears the whole slot first, because the text is copied without its terminator. A text may
    // have at most 289 characters.
    std::memset(e, 0, 290 * 2);
    std::memcpy(e, text.data(), text.size() * 2);
    GlobalUnlock(slot.context->messageStrBlock);
  }
};

TEST_F(FormLists, PrintStartCheckOfTheStoredForm) {
  const std::u16string good = Form("good.vfm");
  // Position 0 is the shared form, 1 an own form whose file is missing and 2 a good own form; the
  // rows choose among them with `front`.
  Store({good, Win("gone.vfm"), good}, 1);
  // With question texts, a missing form or no form leads to the question, and the answer decides.
  // Without them, a model with the shared-folder capability stops with the notice, while a plain
  // model prints. A shared form while sharing is off gets the notice at once, even when its file
  // is good.
  struct Case {
    const char* what;
    bool sharedCap, texts;
    short sharedOn;
    uint8_t overlay;
    short front;
    int answer;  // the user's answer to a question, 0 for none expected
    int result;
    const char* box;  // the text of the box shown, "" for none
  } cases[] = {
      {"a good own form", true, true, 1, 1, 2, 0, 1, ""},
      {"no form: asked, Yes", true, true, 1, 1, -1, IDYES, 1, "The form cannot be found. Print anyway?"},
      {"no form: asked, No", true, true, 1, 1, -1, IDNO, 0, "The form cannot be found. Print anyway?"},
      {"a missing file: asked", false, true, 0, 1, 1, IDNO, 0, "The form cannot be found. Print anyway?"},
      {"no question texts, shared model: notice", true, false, 1, 1, 1, 0, 0, "The form is in the shared folder. Printing stops."},
      {"no question texts, plain model: prints", false, false, 1, 1, 1, 0, 1, ""},
      {"a shared form with sharing off: notice", true, true, 0, 1, 0, 0, 0, "The form is in the shared folder. Printing stops."},
      {"a shared form with sharing on", true, true, 1, 1, 0, 0, 1, ""},
      {"no overlay: nothing checked", true, true, 0, 0, -1, 0, 1, ""},
      {"no form, sharing off, no texts: notice", true, false, 0, 1, -1, 0, 0, "The form is in the shared folder. Printing stops."},
  };
  for (const Case& c : cases) {
    CurrentModel model(c.sharedCap, c.texts);
    // Forgets the boxes of the row before, which would otherwise count towards this one.
    vx::ui::ResetScript();
    if (c.answer) vx::ui::AnswerMessageBox(c.answer);
    OEMDEV dev{};
    dev.bOverlay = c.overlay;
    dev.nFormListPos = c.front;
    // No form for the other pages, so the front form alone decides the result.
    dev.nFormListPos2p = -1;
    opt_.Overlay_Shared = c.sharedOn;
    EXPECT_EQ(Form_CheckJobForms(printer_, &dev, &opt_), c.result) << c.what;
    const auto& boxes = vx::ui::MessageBoxes();
    if (*c.box) {
      // Ends the test when no box was shown, before the first one is read.
      ASSERT_EQ(boxes.size(), 1u) << c.what;
      EXPECT_EQ(boxes[0].text, std::u16string(c.box, c.box + std::strlen(c.box))) << c.what;
      EXPECT_EQ(boxes[0].caption, u"Overlay");
    } else {
      EXPECT_TRUE(boxes.empty()) << c.what;
    }
    // An answer left over would mean that the expected question was never asked.
    EXPECT_EQ(vx::ui::PendingMessageBoxAnswers(), 0u) << c.what;
  }
}

TEST_F(FormLists, StoredPositions) {
  CurrentModel model(true, true);
  // One of the two is shared: position 0 lies below the shared count of 1, position 1 does not.
  Store({Form("a.vfm"), Form("b.vfm")}, 1);
  EXPECT_EQ(Form_IsSharedIndex(printer_, -1), 0) << "no form is never a shared one";
  EXPECT_EQ(Form_IsSharedIndex(printer_, 0), 1);
  EXPECT_EQ(Form_IsSharedIndex(printer_, 1), 0);
  // A form outside the shared folder is checked all the same.
  opt_.Overlay_Shared = 1;
  const std::u16string folder = u"\\\\srv\\Forms";
  std::memcpy(opt_.szSharedFormFolder, folder.c_str(), folder.size() * 2);
  std::filesystem::remove(dir_ + "/b.vfm");
  EXPECT_EQ(Form_CheckStoredEntry(&opt_, printer_, 0), 1);
  // Position 1 fails because its file was just removed, position 2 because only two forms are
  // stored, and -1 because it names no form.
  EXPECT_EQ(Form_CheckStoredEntry(&opt_, printer_, 1), 0);
  EXPECT_EQ(Form_CheckStoredEntry(&opt_, printer_, 2), 0);
  EXPECT_EQ(Form_CheckStoredEntry(&opt_, printer_, -1), 0);
}

}  // namespace
