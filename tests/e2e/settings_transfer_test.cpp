// Settings moved between two printers of the sample model through the
// exports of the UI module, as the installer and the support tools call
// them: export, import, the result codes of files that do not suit, and an
// import by a user who may not administer the printer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <filesystem>
#include <regex>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "../../platform/sysroot/sysdb.h"
#include "cipher/cipher.h"
#include "context/model_context.h"
#include "model_defaults/model_defaults.h"
#include "model_variant.h"
#include "records/devmode.h"
#include "records/oemdev.h"
#include "sample_driver.h"
#include "sample_printer.h"
#include "transfer/document/settings_doc.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "windows.h"
#include "winreg.h"
#include "winspool.h"

namespace {

typedef int(WINAPI* TransferFn)(LPCSTR, LPCSTR);
typedef LPCSTR(WINAPI* MessageFn)(int);

std::string A(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 128 ? char(c) : '?');
  return out;
}
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A document as section -> key -> raw value.
using DocMap = std::map<std::string, std::map<std::string, std::string>>;

DocMap Read(const std::string& winPath) {
  DocMap out;
  SettingsDoc* doc = SetDoc_Load(U(winPath).c_str());
  if (!doc) return out;
  for (const SettingsSection* s = doc->first; s; s = s->next)
    for (const SettingsEntry* e = s->first; e; e = e->next)
      if (e->kind == kSetDocKeyValue)
        out[A(std::u16string(s->name, s->nameLen))][A(std::u16string(e->key, e->keyLen))] =
            A(std::u16string(e->value, e->valueLen));
  SetDoc_Free(doc);
  return out;
}

// The lines of a document's first public watermark row, but its key, as
// row `to` of `section`: a whole row to change as the tests need.
std::vector<std::array<std::string, 3>> WatermarkRow(const DocMap& doc, const std::string& section, int to) {
  std::vector<std::array<std::string, 3>> row;
  const std::string from = "WMInfo1.";
  for (const auto& [key, value] : doc.at("Watermark_Public"))
    if (key.rfind(from, 0) == 0 && key != from + "szKey") row.push_back({section, "WMInfo" + std::to_string(to) + "." + key.substr(from.size()), value});
  return row;
}

// Sets key=value (raw) in a settings file.
void Edit(const std::string& winPath, const std::vector<std::array<std::string, 3>>& edits) {
  SettingsDoc* doc = SetDoc_Load(U(winPath).c_str());
  ASSERT_NE(doc, nullptr);
  for (const auto& e : edits)
    ASSERT_TRUE(SetDoc_SetRaw(doc, U(e[0]).c_str(), U(e[1]).c_str(), U(e[2]).c_str())) << e[1];
  ASSERT_TRUE(SetDoc_Save(doc, U(winPath).c_str()));
  SetDoc_Free(doc);
}

// A per-user value of a printer of the sample driver (the model's vendor
// key is the built-in one) as 32-bit entries.
std::vector<int32_t> UserValue(const char16_t* printer, const char16_t* subkey, const char16_t* value) {
  std::u16string path = std::u16string(u"Software\\QUENTAR VELISSO\\VX-C Series\\") + printer;
  if (*subkey) path += std::u16string(u"\\") + subkey;
  HKEY key = nullptr;
  std::vector<int32_t> out;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, value, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size) {
    std::vector<BYTE> bytes(size);
    RegQueryValueExW(key, value, nullptr, &type, bytes.data(), &size);
    out.resize((size + 3) / 4);
    memcpy(out.data(), bytes.data(), size);
  }
  RegCloseKey(key);
  return out;
}

// A printer-data value of a printer as a quoted hexadecimal text.
std::string PrinterDataHex(const char16_t* printer, const char16_t* name) {
  HANDLE h = nullptr;
  std::string hex = "\"";
  if (!OpenPrinterW(const_cast<LPWSTR>(printer), &h, nullptr)) return hex;
  BYTE data[128] = {};
  DWORD type = 0, need = 0;
  if (GetPrinterDataW(h, const_cast<LPWSTR>(name), &type, data, sizeof data, &need) == ERROR_SUCCESS)
    for (DWORD i = 0; i < need && i < sizeof data; ++i) {
      char two[3];
      std::snprintf(two, sizeof two, "%02X", data[i]);
      hex += two;
    }
  ClosePrinter(h);
  return hex;
}

// The public part of the user's stored DEVMODE of a printer, as stored.
DEVMODEW StoredUserDevMode(const char16_t* printer) {
  DEVMODEW out{};
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printer), &h, nullptr)) return out;
  DWORD need = 0;
  GetPrinterW(h, 9, nullptr, 0, &need);
  std::vector<BYTE> buf(need ? need : 1);
  if (need && GetPrinterW(h, 9, buf.data(), need, &need))
    if (const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_9W*>(buf.data())->pDevMode) out = *dm;
  ClosePrinter(h);
  return out;
}

class SettingsTransfer : public ::testing::Test {
 protected:
  void SetUp() override { Start(nullptr); }
  // Two printers of the sample driver; `beforeInstall` may place a variant
  // of the model in the driver folder.
  void Start(const std::function<void(const std::u16string&)>& beforeInstall, const char16_t* model = u"VX-C4030") {
    env_ = std::make_unique<vx::test::SamplePrinters>(model, beforeInstall);
    ASSERT_TRUE(env_->installed()) << GetLastError();
    ASSERT_NE(env_->Add(u"Office A"), nullptr);
    ASSERT_NE(env_->Add(u"Office B"), nullptr);
    module_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_U.DLL").c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    export_ = Bind<TransferFn>("ZUDEROV_SettingExport");
    import_ = Bind<TransferFn>("ZUDEROV_SettingImport");
    message_ = Bind<MessageFn>("ZUDEROV_GetErrorMsg");
    dir_ = env_->root().path() + "/files";
    mkdir(dir_.c_str(), 0755);
  }
  void TearDown() override {
    vx::SetSysSetting("spooler.admins", "*");
    if (module_) FreeLibrary(module_);
    env_.reset();
  }
  template <typename F>
  F Bind(const char* name) {
    F f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  std::string File(const std::string& name) { return A(vx::WindowsPath(dir_ + "/" + name)); }
  // A stored password (a 162-byte field) deciphered with the sample model's
  // key (VX-C4030: AES, key id 7); empty when it does not decipher.
  std::u16string Deciphered(const BYTE* stored, WORD length) {
    auto model = std::make_unique<ModelContext>();
    model->encryptionType = CipherType_Aes;
    model->encKeyId = 7;
    Ctx_SetCurrent(model.get());
    const std::u16string keys = env_->DriverDir() + u"\\VORDEX_K.DAT";
    CipherKeys_SetFile(keys.c_str());
    BYTE field[162];
    memcpy(field, stored, sizeof field);
    const int32_t n = Cipher_DecryptPassword(nullptr, field, length, sizeof field);
    std::u16string text(n > 0 ? static_cast<size_t>(n) / 2 : 0, u'\0');
    memcpy(text.data(), field, text.size() * 2);
    Cipher_Wipe(field, sizeof field);
    CipherKeys_SetFile(nullptr);
    Ctx_SetCurrent(nullptr);
    return text;
  }

  // `text` enciphered with the sample model's key, as the dialogs store it
  // in the printer's data (a value of at most `field` bytes), in the file's
  // hexadecimal form.
  std::string EncipheredHex(const std::string& text, DWORD field = 73) {
    auto model = std::make_unique<ModelContext>();
    model->encryptionType = CipherType_Aes;
    model->encKeyId = 7;
    Ctx_SetCurrent(model.get());
    const std::u16string keys = env_->DriverDir() + u"\\VORDEX_K.DAT";
    CipherKeys_SetFile(keys.c_str());
    BYTE bytes[96] = {};
    memcpy(bytes, text.data(), text.size());
    const int32_t n = Cipher_EncryptPassword(nullptr, bytes, field);
    EXPECT_GT(n, 0) << text;
    CipherKeys_SetFile(nullptr);
    Ctx_SetCurrent(nullptr);
    std::string hex = "\"";
    for (int32_t i = 0; i < n; ++i) {
      char two[3];
      std::snprintf(two, sizeof two, "%02X", bytes[i]);
      hex += two;
    }
    return hex + "\"";
  }

  // Everything a printer's export carries, taken by exporting it.
  DocMap Snapshot(const char* printer) {
    const std::string f = File(std::string("snap-") + printer + ".txt");
    EXPECT_EQ(export_(printer, f.c_str()), 0);
    return Read(f);
  }

  // Imports into printer B the file `base` (in the test's folder) with
  // `edits` made: when `said` is given, the import must refuse it with code 7
  // and a message holding `said`, and store nothing; else it must take it.
  // True when the file was taken.
  bool ImportCase(const std::string& base, const std::vector<std::array<std::string, 3>>& edits, const char* said) {
    std::filesystem::copy_file(dir_ + "/" + base, dir_ + "/case.txt", std::filesystem::copy_options::overwrite_existing);
    const std::string f = File("case.txt");
    Edit(f, edits);
    const DocMap before = Snapshot("Office B");
    const int code = import_("Office B", f.c_str());
    if (said) {
      EXPECT_EQ(code, 7);
      EXPECT_NE(std::string(message_(code)).find(said), std::string::npos) << message_(code);
      EXPECT_TRUE(Snapshot("Office B") == before) << "a refused file stored something";
      return false;
    }
    EXPECT_EQ(code, 0) << message_(code);
    return code == 0;
  }

  // A file exported from printer A with settings of every kind changed.
  std::string ChangedFile() {
    const std::string f = File("changed.txt");
    EXPECT_EQ(export_("Office A", f.c_str()), 0);
    Edit(f, WatermarkRow(Read(f), "Watermark_Private", 1));
    Edit(f, {{"OEMDEV", "nCopies", "3"},
             {"OEMDEV", "nDuplex", "2"},
             {"InterSheet2", "InterSheetListName", "\"Chapters\""},
             {"InterSheet2", "ISPerPageNum", "1"},
             {"InterSheet2", "ISPerPage1.szPageNumber", "\"1,5-9\""},
             {"InterSheet2", "ISPerPage1.nPaperSource", "32767"},
             {"InterSheet2", "ISPerPage1.nPrintType", "1"},
             {"InterSheet2", "ISPerPage1.nStaple", "255"},
             {"InterSheet2", "TabPaper.nGap", "12"},
             {"Watermark_Private", "WMInfoCnt", "1"},
             {"Watermark_Private", "WMInfo1.szWmkTitle", "\"Mine\""},
             {"Watermark_Private", "WMInfo1.szWmkStr", "\"Private copy\""},
             {"Watermark_Private", "WMInfo1.nAngle", "-45"},
             {"Watermark_Public", "WMInfoCnt", "2"},
             {"Watermark_Public", "WMInfo1.szWmkTitle", "\"Draft\""},
             {"Watermark_Public", "WMInfo2.szKey", "\"WM_TOP\""},
             {"Watermark_Public", "WMInfo2.szWmkTitle", "\"Top secret\""},
             {"Watermark_Public", "WMInfo2.wSize", "72"},
             {"Watermark_Order", "WMOrderCnt", "2"},
             {"Watermark_Order", "WMOrder1.szKey", "\"\""},
             {"Watermark_Order", "WMOrder1.bPublic", "0"},
             {"Watermark_Order", "WMOrder1.szName", "\"Mine\""},
             {"Watermark_Order", "WMOrder2.szKey", "\"WM_TOP\""},
             {"Watermark_Order", "WMOrder2.bPublic", "1"},
             {"SourceTraySetting", "PaperSize3", "-1"},
             {"SourceTraySetting", "PaperPrePunched3", "1"},
             {"InitialSetting", "FixSecurePrint", "1"},
             {"CustomPaper", "PaperCount", "1"},
             {"CustomPaper", "name1", "\"Poster\""},
             {"CustomPaper", "width1", "210000"},
             {"CustomPaper", "length1", "297000"},
             {"CustomPaper", "image1.left", "4230"},
             {"CustomPaper", "image1.top", "4230"},
             {"CustomPaper", "image1.right", "205770"},
             {"CustomPaper", "image1.bottom", "292770"},
             {"CustomPaper", "paper1", "512"},
             {"CustomPaper", "unit1", "0"},
             {"CustomMedia", "name4", "\"Recycled blue\""},
             {"AuthUseEngine", "AuthUseEngine", "1"},
             {"WakeOnLanSetting", "MacAddress", "\"00163E0A0B0C\""},
             {"MyTab_Management", "MT_MngGuide", "0"},
             {"MyTab_Arrangement", "Is_MyTab_Arrangement", "1"},
             {"MyTab_Arrangement", "MyTab_Left01", "5"},
             {"MyTab_Arrangement", "MyTab_Left02", "12"},
             {"MyTab_Arrangement", "MyTab_Right01", "7"}});
    return f;
  }

  // `printer` imports a copy (`to`) of the file `from` with one number
  // changed; answers the code and its message.
  std::pair<int, std::string> ImportWith(const char* printer, const std::string& from, const std::string& to,
                                         const std::string& section, const std::string& key, long value) {
    {
      std::ifstream in(dir_ + "/" + from, std::ios::binary);
      std::ofstream(dir_ + "/" + to, std::ios::binary) << in.rdbuf();
    }
    const std::string f = File(to);
    Edit(f, {{section, key, std::to_string(value)}});
    const int code = import_(printer, f.c_str());
    return {code, std::string(code ? message_(code) : "")};
  }
  // A message refusing a number outside its range: key, value, range.
  const std::regex ranged_{R"(holds (\S+)=(-?\d+), which this printer does not take: it takes (-?\d+) to (-?\d+)\.)"};

  std::unique_ptr<vx::test::SamplePrinters> env_;
  HMODULE module_ = nullptr;
  TransferFn export_ = nullptr;
  TransferFn import_ = nullptr;
  MessageFn message_ = nullptr;
  std::string dir_;
};

TEST_F(SettingsTransfer, ExportThenImportRestoresEverySettingOnAnotherPrinter) {
  const std::string changed = ChangedFile();
  ASSERT_EQ(import_("Office A", changed.c_str()), 0) << message_(7);
  const DocMap a = Snapshot("Office A");
  // What the import stored comes back in the next export.
  EXPECT_EQ(a.at("OEMDEV").at("nCopies"), "3");
  EXPECT_EQ(a.at("InterSheet2").at("ISPerPage1.szPageNumber"), "\"1,5-9\"");
  EXPECT_EQ(a.at("Watermark_Private").at("WMInfo1.nAngle"), "-45");
  EXPECT_EQ(a.at("Watermark_Public").at("WMInfo2.szKey"), "\"WM_TOP\"");
  // The stored order names two; the public watermark it lacks follows them.
  EXPECT_EQ(a.at("Watermark_Order").at("WMOrderCnt"), "3");
  EXPECT_EQ(a.at("Watermark_Order").at("WMOrder1.szName"), "\"Mine\"");
  EXPECT_EQ(a.at("Watermark_Order").at("WMOrder2.szKey"), "\"WM_TOP\"");
  EXPECT_EQ(a.at("Watermark_Order").at("WMOrder3.szName"), "\"Draft\"");
  EXPECT_EQ(a.at("SourceTraySetting").at("PaperSize3"), "-1");
  EXPECT_EQ(a.at("CustomPaper").at("width1"), "210000");
  EXPECT_EQ(a.at("CustomMedia").at("name4"), "\"Recycled blue\"");
  EXPECT_EQ(a.at("AuthUseEngine").at("AuthUseEngine"), "1");
  EXPECT_EQ(a.at("WakeOnLanSetting").at("MacAddress"), "\"00163E0A0B0C\"");
  EXPECT_EQ(a.at("MyTab_Management").at("MT_MngGuide"), "0");
  EXPECT_EQ(a.at("MyTab_Management").at("Type"), "2");
  EXPECT_EQ(a.at("MyTab_Arrangement").at("MyTab_Left02"), "12");
  EXPECT_EQ(a.at("MyTab_Arrangement").at("MyTab_Right01"), "7");
  EXPECT_EQ(a.at("MyTab_Arrangement").count("MyTab_Left03"), 0u);
  // The user's arrangement as stored; the guide is switched off for the user.
  EXPECT_EQ(UserValue(u"Office A", u"", u"MyTabData"), (std::vector<int32_t>{5, 12, -1, 7, 0}));
  EXPECT_EQ(UserValue(u"Office A", u"", u"MyTabInfo"), (std::vector<int32_t>{1}));
  // The public fields of the stored DEVMODE follow the private part.
  EXPECT_EQ(StoredUserDevMode(u"Office A").dmCopies, 3);

  const DocMap before = Snapshot("Office B");
  EXPECT_NE(before, a);
  const std::string moved = File("moved.txt");
  ASSERT_EQ(export_("Office A", moved.c_str()), 0);
  ASSERT_EQ(import_("Office B", moved.c_str()), 0);
  const DocMap b = Snapshot("Office B");
  // Field by field, every section and key.
  for (const auto& [section, keys] : a) {
    ASSERT_TRUE(b.count(section)) << section;
    for (const auto& [key, value] : keys) EXPECT_EQ(b.at(section).count(key) ? b.at(section).at(key) : "<absent>", value)
        << section << "." << key;
  }
  EXPECT_EQ(b.size(), a.size());
}

// A fresh printer's export carries its ten per-page lists, each with the
// name the model gives it, and export, import and export again give the
// same file.  A file carries the language code favourites carry; a file of
// an earlier version, with the abbreviated name of the user's language, is
// still taken.
TEST_F(SettingsTransfer, ListsAndLanguageOfAFileStayAsTheyAre) {
  const DocMap first = Snapshot("Office A");
  for (int n = 1; n <= 10; ++n) {
    const std::string section = "InterSheet" + std::to_string(n);
    ASSERT_TRUE(first.count(section)) << section;
    ASSERT_TRUE(first.at(section).count("InterSheetListName")) << section;
    EXPECT_NE(first.at(section).at("InterSheetListName"), "\"\"") << section;
  }
  ASSERT_TRUE(first.count("DriverInfo"));
  EXPECT_EQ(first.at("DriverInfo").at("language"), "\"EN-US\"");
  const std::string f = File("round.txt");
  ASSERT_EQ(export_("Office A", f.c_str()), 0);
  ASSERT_EQ(import_("Office A", f.c_str()), 0);
  DocMap second = Snapshot("Office A");
  EXPECT_EQ(second.size(), first.size()) << "no section more or less";
  // The whole file comes back, but for the PowerPoint job control, which a
  // settings file's import always leaves off.
  EXPECT_EQ(second.at("OEMDEV").at("bPPTRmvWhiteBkg"), "0");
  second["OEMDEV"]["bPPTRmvWhiteBkg"] = first.at("OEMDEV").at("bPPTRmvWhiteBkg");
  for (const auto& [section, keys] : first)
    for (const auto& [key, value] : keys)
      EXPECT_EQ(second.count(section) && second.at(section).count(key) ? second.at(section).at(key) : "<absent>", value)
          << section << "." << key;
  for (int n = 1; n <= 10; ++n) {
    const std::string section = "InterSheet" + std::to_string(n);
    ASSERT_TRUE(second.count(section)) << section;
    EXPECT_EQ(second.at(section), first.at(section)) << section;
  }
  Edit(f, {{"DriverInfo", "language", "\"ENU\""}});
  EXPECT_EQ(import_("Office A", f.c_str()), 0);
}

TEST_F(SettingsTransfer, FilesThatDoNotSuitAnswerTheirCodeAndChangeNothing) {
  const std::string changed = ChangedFile();
  const DocMap before = Snapshot("Office B");
  struct Case {
    const char* name;
    std::vector<std::array<std::string, 3>> edits;
    int code;
  };
  const Case cases[] = {
      {"model", {{"DriverInfo", "model", "\"VX-M Series\""}}, 10},
      {"language", {{"DriverInfo", "language", "\"XYZ\""}}, 11},
      {"version", {{"DriverInfo", "versionnum", "2"}}, 13},
      {"damaged", {{"Watermark_Order", "WMOrder1.szKey", "\"0123456789012345678901234567890123456789\""}}, 7},
      // Copies the model does not take are refused, as the sheet refuses them
      // (the file's number kept to 16 bits would read as 65535 and 57599).
      {"copies -1", {{"OEMDEV", "nCopies", "-1"}}, 7},
      {"copies 99999999", {{"OEMDEV", "nCopies", "99999999"}}, 7},
      {"no copies", {{"OEMDEV", "nCopies", "0"}}, 7},
      // A watermark row holds what the watermark dialog takes.
      {"watermark size", {{"Watermark_Public", "WMInfo2.wSize", "65535"}}, 7},
      {"watermark angle", {{"Watermark_Private", "WMInfo1.nAngle", "32767"}}, 7},
      {"custom media base paper", {{"CustomMedia", "media4", "999"}}, 7},
      // A per-page entry holds in each column what the model's list offers.
      {"per-page tray", {{"InterSheet2", "ISPerPage1.nPaperSource", "12345"}}, 7},
      {"per-page staple", {{"InterSheet2", "ISPerPage1.nStaple", "300"}}, 7},
      {"per-page print type", {{"InterSheet2", "ISPerPage1.nPrintType", "99"}}, 7},
      // A line ended by a lone line feed would hide the key of the next.
      {"a lone line feed", {{"OEMDEV", "nCopies", "3\nnDuplex=2"}}, 7},
  };
  for (const Case& c : cases) {
    const std::string f = File(std::string("case-") + c.name + ".txt");
    std::ifstream in(dir_ + "/changed.txt", std::ios::binary);
    std::ofstream(dir_ + "/case-" + c.name + ".txt", std::ios::binary) << in.rdbuf();
    Edit(f, c.edits);
    EXPECT_EQ(import_("Office B", f.c_str()), c.code) << c.name;
  }
  EXPECT_EQ(import_("Office B", File("missing.txt").c_str()), 7);
  std::ofstream(dir_ + "/garbage.txt", std::ios::binary) << std::string("\xFF\xFE\x00\xD8", 4);
  EXPECT_EQ(import_("Office B", File("garbage.txt").c_str()) != 0, true);
  EXPECT_EQ(import_("Nobody", changed.c_str()), 1);
  EXPECT_EQ(export_("Nobody", File("x.txt").c_str()), 1);
  // A file that cannot be written: its folder is a file.
  EXPECT_EQ(export_("Office B", File("changed.txt/out.txt").c_str()), 8);
  EXPECT_EQ(Snapshot("Office B"), before);
  // Message texts of the sample model; unknown codes take the fallback.
  EXPECT_STREQ(message_(10), "The settings file was made for another model.");
  EXPECT_STREQ(message_(12), "The settings cannot be transferred.");
  for (int code : {16, -1, 1000}) EXPECT_STREQ(message_(code), "The settings cannot be transferred (unknown error).");
}

// What the Acquisition Setting dialog, the Configure page's option lists
// and the Carbon Copy dialog refuse, a file's import refuses with the
// dialog's words or names it; what they take comes in and goes back out as
// it stands.
TEST_F(SettingsTransfer, ValuesTheSheetsDialogsRefuseAreRefused) {
  ASSERT_EQ(export_("Office A", File("dialogs.txt").c_str()), 0);
  ASSERT_EQ(export_("Office B", File("dialogs-b.txt").c_str()), 0);
  struct Case {
    const char* name;
    std::vector<std::array<std::string, 3>> edits;
    const char* said;  // null: taken
  };
  const Case cases[] = {
      {"no address", {{"AcquistionSetting", "CustomAcquisition", "2"}, {"AcquistionSetting", "IPAddress", "\"\""}},
       "Nothing was entered. Enter the IP address or the name of the printer."},
      {"address with a path and a blank",
       {{"AcquistionSetting", "CustomAcquisition", "2"}, {"AcquistionSetting", "IPAddress", "\"evil.example/x?y=1 z\""}},
       "The address is not valid. Enter an IP address or a host name."},
      {"host name", {{"AcquistionSetting", "CustomAcquisition", "2"}, {"AcquistionSetting", "IPAddress", "\"mfp-3.example\""}},
       nullptr},
      {"address with a port",
       {{"AcquistionSetting", "CustomAcquisition", "2"}, {"AcquistionSetting", "IPAddress", "\"192.0.2.7:8080\""}}, nullptr},
      {"the port's device, no address", {{"AcquistionSetting", "CustomAcquisition", "0"}, {"AcquistionSetting", "IPAddress", "\"\""}},
       nullptr},
      {"a unit the option list does not name", {{"DeviceOption", "OpZFoldUnit", "\"OpZFoldUnit9\""}}, "OpZFoldUnit"},
      {"a unit the option list names", {{"DeviceOption", "OpZFoldUnit", "\"OpZFoldUnit4\""}}, nullptr},
      {"carbon copy from a tray the model does not take copies from",
       {{"OEMDEV", "CarbonCopyTBL.bCarbonCopy", "1"}, {"OEMDEV", "CarbonCopyTBL.bCopyTray4", "1"}}, "bCopyTray4"},
      {"carbon copy from a tray the model takes copies from",
       {{"OEMDEV", "CarbonCopyTBL.bCarbonCopy", "1"}, {"OEMDEV", "CarbonCopyTBL.bCopyTray2", "1"}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!ImportCase("dialogs.txt", c.edits, c.said)) continue;
    const DocMap after = Snapshot("Office B");
    for (const auto& [section, key, value] : c.edits)
      EXPECT_EQ(after.at(section).at(key), value) << section << "." << key;
    // The next case starts from the printer as it was.
    ASSERT_EQ(import_("Office B", File("dialogs-b.txt").c_str()), 0) << message_(7);
  }
}

// The colour settings are held to the colour setting dialog the model shows
// and to the profile page where the model has it: what that dialog or page
// stores comes in, what none of the model's sheets stores is refused by
// name.  The models' dialogs differ: VX-C6050's has three columns with edge
// boxes and a Graphics list of its own, VX-C4030's one common source whose
// Graphics settings copy the Image or the Text column, and only VX-C3020
// shows the profile page with its simulation list.
TEST_F(SettingsTransfer, ColourSettingsAreHeldToTheModelsColourDialog) {
  struct Case {
    const char* key;
    const char* value;
    bool taken;
  };
  struct Model {
    const char16_t* name;
    std::vector<Case> cases;
  };
  const Model models[] = {
      {u"VX-C6050",
       {{"bImageEdgeEnhance", "0", true},
        {"bGraphEdgeEnhance", "1", true},
        {"bImageEdgeEnhance", "2", false},
        // Its own Graphics list offers "Same as Text Setting".
        {"ColorGraphics.nScreen", "3", true},
        {"nSimProfileMode", "7", false}}},
      {u"VX-C4030",
       {{"bImageEdgeEnhance", "1", false},
        {"ColorGraphics.nScreen", "1", true},
        {"ColorGraphics.nScreen", "3", false},
        {"nColorGraphics", "0", true},
        {"nColorGraphics", "2", false},
        {"nDestProfileMode", "1", false}}},
      {u"VX-C3020",
       {{"nSimProfileMode", "7", true},
        // The model's plain simulation list has Japan Color; the page does not offer it.
        {"nSimProfileMode", "6", false},
        {"bGraphEdgeEnhance", "1", false}}},
  };
  std::string faults;
  for (const Model& m : models) {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    env_.reset();
    Start(nullptr, m.name);
    ASSERT_EQ(export_("Office A", File("colour.txt").c_str()), 0);
    for (const Case& c : m.cases) {
      const auto [code, said] = ImportWith("Office B", "colour.txt", "colour-edit.txt", "OEMDEV", c.key, std::stol(c.value));
      const std::string what = vx::ToUtf8(m.name) + " " + c.key + "=" + c.value;
      if (c.taken && code != 0) faults += "\n" + what + ": refused (" + said + ")";
      if (!c.taken && (code != 7 || said.find(std::string(c.key) + "=" + c.value) == std::string::npos))
        faults += "\n" + what + ": answered " + std::to_string(code) + " \"" + said + "\"";
    }
  }
  EXPECT_EQ(faults, "");
}

// The texts a file carries that the sheet's dialogs check as they are typed
// (the device's MAC address, SNMP community and the driver's own password,
// kept enciphered; the private part's texts within their fields) and the
// administrator's My Tab switches: what the dialogs refuse, the import
// refuses and names, and stores nothing; what they take comes in.
TEST_F(SettingsTransfer, TextsAndSwitchesTheDialogsRefuseAreRefusedByName) {
  ASSERT_EQ(export_("Office A", File("texts.txt").c_str()), 0);
  ASSERT_EQ(export_("Office B", File("texts-b.txt").c_str()), 0);
  struct Case {
    const char* name;
    std::vector<std::array<std::string, 3>> edits;
    const char* named;  // null: taken
  };
  const std::string longText = "\"" + std::string(40, 'x') + "\"";
  // A custom paper as the Custom Paper dialog makes it, with a name of
  // `chars` characters.
  auto paper = [](size_t chars) {
    return std::vector<std::array<std::string, 3>>{
        {"CustomPaper", "PaperCount", "1"},         {"CustomPaper", "name1", "\"" + std::string(chars, 'p') + "\""},
        {"CustomPaper", "width1", "210000"},        {"CustomPaper", "length1", "297000"},
        {"CustomPaper", "image1.left", "4230"},     {"CustomPaper", "image1.top", "4230"},
        {"CustomPaper", "image1.right", "205770"},  {"CustomPaper", "image1.bottom", "292770"},
        {"CustomPaper", "paper1", "512"},           {"CustomPaper", "unit1", "0"}};
  };
  const Case cases[] = {
      {"a typed MAC address", {{"WakeOnLanSetting", "MacAddress", EncipheredHex("<UI_>00-16-3E-0A-0B-0C")}}, nullptr},
      {"a MAC address the device reported", {{"WakeOnLanSetting", "MacAddress", EncipheredHex("<BDC>00163E0A0B0C")}},
       nullptr},
      {"a MAC address with a letter past F",
       {{"WakeOnLanSetting", "MacAddress", EncipheredHex("<UI_>00-16-3E-0A-0B-0G")}}, "MacAddress"},
      {"a MAC address too long", {{"WakeOnLanSetting", "MacAddress", EncipheredHex("<UI_>00-16-3E-0A-0B-0C-0D")}},
       "MacAddress"},
      {"a MAC address no dialog stored", {{"WakeOnLanSetting", "MacAddress", EncipheredHex("00-16-3E-0A-0B-0C")}},
       "MacAddress"},
      {"a community", {{"AcquistionSetting", "ReadCommunityName", EncipheredHex("public", 82)}}, nullptr},
      {"a community too long", {{"AcquistionSetting", "ReadCommunityName", EncipheredHex(std::string(64, 'c'), 82)}},
       "ReadCommunityName"},
      {"a driver password", {{"AcquistionSetting", "RelvaneDrvUserPass", EncipheredHex("s3cret")}}, nullptr},
      {"a driver password too long",
       {{"AcquistionSetting", "RelvaneDrvUserPass", EncipheredHex(std::string(32, 'p'))}}, "RelvaneDrvUserPass"},
      {"My Tab shared", {{"MyTab_Management", "MT_MngShare", "1"}}, nullptr},
      {"My Tab shared twice over", {{"MyTab_Management", "MT_MngShare", "2"}}, "MT_MngShare=2"},
      {"My Tab guide of a byte's wrap", {{"MyTab_Management", "MT_MngGuide", "300"}}, "MT_MngGuide=300"},
      {"a wide text past its field", {{"OEMDEV", "szCPText", longText}}, "szCPText"},
      {"an ANSI text past its field", {{"OEMDEV", "WmkInfo.szKey", longText}}, "WmkInfo.szKey"},
      {"a list's text past its field",
       {{"Watermark_Order", "WMOrderCnt", "1"}, {"Watermark_Order", "WMOrder1.szKey", longText}}, "WMOrder1.szKey"},
      {"a wide text that fills its field", {{"OEMDEV", "szCPText", "\"" + std::string(31, 'x') + "\""}}, nullptr},
      // The names and captions of the lists, as their dialogs take them.
      {"a list name", {{"InterSheet2", "InterSheetListName", "\"Chapters\""}}, nullptr},
      {"a list name of two lines", {{"InterSheet2", "InterSheetListName", "\"Chap\\nters\""}},
       "InterSheet2.InterSheetListName"},
      {"a custom media name", {{"CustomMedia", "name4", "\"Recycled blue\""}}, nullptr},
      {"a custom media name with a tab", {{"CustomMedia", "name4", "\"Recycled\tblue\""}}, "CustomMedia.name4"},
      {"a custom paper name", paper(31), nullptr},
      {"a custom paper name past its field", paper(32), "CustomPaper.name1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!ImportCase("texts.txt", c.edits, c.named)) continue;
    // A credential is stored but never exported: its printer data holds it.
    const DocMap after = Snapshot("Office B");
    const std::map<std::string, const char16_t*> credentials = {{"ReadCommunityName", u"SNMPReadCommunityName"},
                                                                {"RelvaneDrvUserPass", u"RelvaneDrvUserPass"}};
    for (const auto& [section, key, value] : c.edits) {
      if (credentials.count(key)) EXPECT_EQ(PrinterDataHex(u"Office B", credentials.at(key)).substr(0, value.size() - 1),
                                            value.substr(0, value.size() - 1)) << key;
      else EXPECT_EQ(after.at(section).at(key), value) << section << "." << key;
    }
    ASSERT_EQ(import_("Office B", File("texts-b.txt").c_str()), 0) << message_(7);
  }
}

// A file whose lines end in a line feed alone is no settings file of this
// driver (its lines end in CR LF): the import says so, whatever the header
// would say once read.
TEST_F(SettingsTransfer, AFileOfLineFeedsAloneIsRefusedForItsLineEnds) {
  const std::string f = File("lf.txt");
  ASSERT_EQ(export_("Office A", f.c_str()), 0);
  std::string text;
  {
    std::ifstream in(dir_ + "/lf.txt", std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_NE(text.find("\r\n"), std::string::npos);
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  std::ofstream(dir_ + "/lf.txt", std::ios::binary) << text;
  const DocMap before = Snapshot("Office B");
  EXPECT_EQ(import_("Office B", f.c_str()), 7);
  EXPECT_NE(std::string(message_(7)).find("lone line feed"), std::string::npos) << message_(7);
  EXPECT_TRUE(Snapshot("Office B") == before);
}

// A watermark colour picked in the colour chooser (its mark 0xFF000000
// with the colour below it) is one the colour list offers: a file holding
// it comes back in as it stands.
TEST_F(SettingsTransfer, AChosenWatermarkColourIsTaken) {
  const std::string f = File("colour.txt");
  ASSERT_EQ(export_("Office A", f.c_str()), 0);
  const std::string chosen = std::to_string(int32_t(0xFF123456u));
  Edit(f, {{"OEMDEV", "WmkInfo.crColor", chosen}});
  ASSERT_EQ(import_("Office B", f.c_str()), 0) << message_(7);
  EXPECT_EQ(Snapshot("Office B").at("OEMDEV").at("WmkInfo.crColor"), chosen);
}

// The watermark a file chose is a position in the watermark rows the file
// carries, whichever row it is (a private one the file adds too); only a
// position beyond them all goes back to the first.
TEST_F(SettingsTransfer, TheChosenWatermarkIsKeptWithinTheFilesOwnRows) {
  const std::string f = File("watermarks.txt");
  ASSERT_EQ(export_("Office A", f.c_str()), 0);
  const DocMap fresh = Read(f);
  const int rows = std::stoi(fresh.at("Watermark_Public").at("WMInfoCnt")) +
                   (fresh.count("Watermark_Private") ? std::stoi(fresh.at("Watermark_Private").at("WMInfoCnt")) : 0);
  ASSERT_GE(rows, 2);
  std::vector<std::array<std::string, 3>> seventh = WatermarkRow(fresh, "Watermark_Private", 1);
  seventh.push_back({"Watermark_Private", "WMInfoCnt", "1"});
  seventh.push_back({"Watermark_Private", "WMInfo1.szWmkTitle", "\"Mine\""});
  struct Case {
    std::string position;
    bool withPrivate;
    std::string kept;
  };
  const Case cases[] = {{"1", false, "1"},
                        {std::to_string(rows - 1), false, std::to_string(rows - 1)},
                        {std::to_string(rows), true, std::to_string(rows)},
                        {std::to_string(rows), false, "0"},
                        {"40", true, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position + (c.withPrivate ? " with a private row" : ""));
    ASSERT_EQ(export_("Office A", f.c_str()), 0);
    Edit(f, {{"OEMDEV", "bWmk", "1"}, {"OEMDEV", "wWmkListPos", c.position}});
    if (c.withPrivate) Edit(f, seventh);
    ASSERT_EQ(import_("Office B", f.c_str()), 0) << message_(7);
    EXPECT_EQ(Snapshot("Office B").at("OEMDEV").at("wWmkListPos"), c.kept);
  }
}

// Every number of the private part a settings file carries, at and past
// each end of what the printer's sheet takes.  The range comes from the
// import itself: a value no field holds is refused with the range its
// setting takes.  A range as wide as the field itself bounds nothing, so
// such a field must be one the sheet lets take any value (named below, with
// why).  At each end the value is kept exactly; one past it refuses the
// file with a message naming the key, the value and the range, and nothing
// is stored.
TEST_F(SettingsTransfer, EveryNumberIsKeptAtItsEndsAndRefusedPastThem) {
  ASSERT_NE(env_->Add(u"Office C"), nullptr);
  const std::string base = File("bounds.txt");
  ASSERT_EQ(export_("Office A", base.c_str()), 0);
  // Chapters turned on need a page list, as the Layout page asks for one.
  Edit(base, {{"OEMDEV", "szChapterPage", "\"1\""}});
  const DocMap fresh = Read(base);
  const DocMap untouched = Snapshot("Office B");
  // Positions in the lists the file carries with it: held against those
  // lists when they are stored, so any number is taken.
  const std::set<std::string> ownListPositions = {"wWmkListPos", "nFormListPos", "nFormListPos2p"};
  // The overlay is turned off where the file brings no form to print.
  const std::set<std::string> offWithoutForms = {"bOverlay"};
  // Fields the sheet sets to any value it works out: taken as they stand.
  const std::map<std::string, std::string> workedOut = {
      // Where the watermark's text starts, worked out from its text, size
      // and angle when it is drawn.
      {"WmkInfo.ptStrPOS.x", "drawn"},
      {"WmkInfo.ptStrPOS.y", "drawn"},
      // The output paper's size while the output size follows the paper:
      // the paper's own size takes its place when the file is read, and the
      // import's message names the value it replaced.
      {"sizOutPaper.cx", "copied"},
      {"sizOutPaper.cy", "copied"},
      // Cleared by every settings-file import.
      {"bPPTRmvWhiteBkg", "cleared"}};
  auto mayTakeAnyValue = [&](const std::string& key) { return ownListPositions.count(key) || workedOut.count(key); };
  const std::set<std::pair<long, long>> fieldRanges = {
      {0, 255}, {-128, 127}, {-32768, 32767}, {0, 65535}, {INT32_MIN, INT32_MAX}};
  auto with = [&](const char* printer, const std::string& key, long value) {
    return ImportWith(printer, "bounds.txt", "bound.txt", "OEMDEV", key, value);
  };
  std::string faults;
  int bounded = 0, listed = 0, free = 0;
  for (const auto& [key, value] : fresh.at("OEMDEV")) {
    if (value.empty() || value[0] == '"') continue;  // a text
    const auto [code, said] = with("Office C", key, INT32_MAX);
    std::smatch m;
    if (code != 0 && said.find("which no list of this printer offers") != std::string::npos) {
      ++listed;
      if (mayTakeAnyValue(key)) faults += "\n" + key + ": now held to its list";
      continue;
    }
    const bool hasRange = code == 7 && std::regex_search(said, m, ranged_) && m[1] == key;
    const long lo = hasRange ? std::stol(m[3]) : 0, hi = hasRange ? std::stol(m[4]) : 0;
    if (code != 0 && !hasRange) {
      faults += "\n" + key + ": refused as " + std::to_string(code) + " \"" + said + "\"";
      continue;
    }
    if (code == 0 || fieldRanges.count({lo, hi})) {
      ++free;
      if (!mayTakeAnyValue(key)) faults += "\n" + key + ": takes any value of its field";
      continue;
    }
    ++bounded;
    if (mayTakeAnyValue(key)) faults += "\n" + key + ": now held to its range";
    for (long end : {lo, hi}) {
      const auto [kept, why] = with("Office C", key, end);
      const DocMap now = kept == 0 ? Snapshot("Office C") : DocMap{};
      const std::string back = now.count("OEMDEV") && now.at("OEMDEV").count(key) ? now.at("OEMDEV").at(key) : "?";
      const bool ruled = offWithoutForms.count(key) && back == "0";
      if (kept != 0 || (back != std::to_string(end) && !ruled))
        faults += "\n" + key + "=" + std::to_string(end) + ": answered " + std::to_string(kept) + " \"" + why +
                  "\", stored " + back;
    }
    for (long past : {lo - 1, hi + 1}) {
      const auto [refused, why] = with("Office B", key, past);
      const std::string named = key + "=" + std::to_string(past);
      const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
      if (refused != 7 || why.find(named) == std::string::npos || why.find(range) == std::string::npos)
        faults += "\n" + named + ": answered " + std::to_string(refused) + " \"" + why + "\"";
    }
  }
  EXPECT_EQ(faults, "");
  EXPECT_EQ(Snapshot("Office B"), untouched) << "a refused file stored something";
  std::printf("%d numbers bounded, %d from lists, %d taking any value\n", bounded, listed, free);
}

// The tab paper of a per-page list, field by field, as the index paper
// dialog takes it: a paper of the model's tab paper list with its own size
// and tab offset, and the spaces, the gap and the text position within the
// dialog's ranges, kept at each end and refused past it, nothing stored.
TEST_F(SettingsTransfer, TheTabPaperOfAListIsKeptAtItsEndsAndRefusedPastThem) {
  const std::string base = File("tab.txt");
  ASSERT_EQ(export_("Office A", base.c_str()), 0);
  const DocMap fresh = Read(base);
  const DocMap untouched = Snapshot("Office B");
  auto with = [&](const char* printer, const std::string& key, long value) {
    return ImportWith(printer, "tab.txt", "tab-edit.txt", "InterSheet2", key, value);
  };
  std::string faults;
  int checked = 0;
  for (const auto& [key, value] : fresh.at("InterSheet2")) {
    if (key.rfind("TabPaper.", 0) != 0) continue;
    ++checked;
    const auto [code, said] = with("Office B", key, 99999);
    std::smatch m;
    if (code == 7 && said.find(key + "=99999, which no list of this printer offers") != std::string::npos) continue;
    if (code != 7 || !std::regex_search(said, m, ranged_) || m[1] != key) {
      faults += "\n" + key + "=99999: answered " + std::to_string(code) + " \"" + said + "\"";
      continue;
    }
    const long lo = std::stol(m[3]), hi = std::stol(m[4]);
    for (long end : {lo, hi}) {
      const auto [kept, why] = with("Office A", key, end);
      const std::string back = kept == 0 ? Snapshot("Office A").at("InterSheet2").at(key) : "?";
      if (kept != 0 || back != std::to_string(end))
        faults += "\n" + key + "=" + std::to_string(end) + ": answered " + std::to_string(kept) + " \"" + why + "\"";
    }
    for (long past : {lo - 1, hi + 1}) {
      if (past < 0) continue;  // the field holds no negative number
      const auto [refused, why] = with("Office B", key, past);
      if (refused != 7 || why.find(key + "=" + std::to_string(past)) == std::string::npos)
        faults += "\n" + key + "=" + std::to_string(past) + ": answered " + std::to_string(refused) + " \"" + why + "\"";
    }
  }
  EXPECT_EQ(checked, 9);
  EXPECT_EQ(faults, "");
  EXPECT_EQ(Snapshot("Office B"), untouched) << "a refused file stored something";
}

// What the pages and dialogs refuse, the import refuses with the same
// answer, and what they make it takes: a per-page list's page text and its
// caption's size and direction (the list dialog and Caption Detail), the
// chapter pages while chapters are on, and the combination, which the
// Layout page offers by the orientation the sheet lays the pages out in.
TEST_F(SettingsTransfer, WhatTheDialogsRefuseTheImportRefusesAndWhatTheyMakeItTakes) {
  const std::string base = File("checks.txt");
  ASSERT_EQ(export_("Office A", base.c_str()), 0);
  using Edits = std::vector<std::array<std::string, 3>>;
  const Edits list = {{"InterSheet2", "InterSheetListName", "\"Chapters\""}, {"InterSheet2", "ISPerPageNum", "1"},
                      {"InterSheet2", "ISPerPage1.nPrintType", "1"}, {"InterSheet2", "ISPerPage1.nPaperSource", "32767"}};
  Edits tabSheet = list;
  tabSheet.push_back({"InterSheet2", "ISPerPage1.fgUseTabPaper", "1"});
  const Edits chapters = {{"OEMDEV", "bChapterMode", "1"}};
  const Edits portraitCombined = {{"OEMDEV", "nOrientation", "1"}, {"OEMDEV", "bLayout", "1"}};
  struct Case {
    const char* what;
    Edits setting, edits;
    const char* refusal;  // a part of the import's answer; null where the import takes the file
  } const cases[] = {
      {"a page list", list, {{"InterSheet2", "ISPerPage1.szPageNumber", "\"2,4-6\""}}, nullptr},
      {"a page list with an empty item", list, {{"InterSheet2", "ISPerPage1.szPageNumber", "\"2,,x\""}},
       "ISPerPage1.szPageNumber that this printer does not take: "},
      {"the largest caption", tabSheet, {{"InterSheet2", "ISPerPage1.TabText.dwSize", "32"}}, nullptr},
      {"a caption past the largest", tabSheet, {{"InterSheet2", "ISPerPage1.TabText.dwSize", "500"}},
       "ISPerPage1.TabText.dwSize=500, which this printer does not take: it takes 8 to 32."},
      {"a caption direction of its list", tabSheet, {{"InterSheet2", "ISPerPage1.TabText.nOrient", "1"}}, nullptr},
      {"a caption direction of no list", tabSheet, {{"InterSheet2", "ISPerPage1.TabText.nOrient", "7"}},
       "ISPerPage1.TabText.nOrient=7, which no list of this printer offers."},
      {"chapter pages", chapters, {{"OEMDEV", "szChapterPage", "\"3,7-9\""}}, nullptr},
      {"chapter pages with an empty item", chapters, {{"OEMDEV", "szChapterPage", "\"3,,x\""}},
       "szChapterPage that this printer does not take: "},
      {"no chapter pages", chapters, {{"OEMDEV", "szChapterPage", "\"\""}}, "szChapterPage"},
      {"a combination of the orientation", portraitCombined, {{"OEMDEV", "nLayoutMode", "2"}}, nullptr},
      {"a combination of the other orientation", portraitCombined, {{"OEMDEV", "nLayoutMode", "4"}},
       "nLayoutMode=4, which no list of this printer offers."},
      // The poster's pages across follow the pages per sheet chosen.
      {"a poster of three pages across", {{"OEMDEV", "bNup", "1"}, {"OEMDEV", "nNup", "8"}},
       {{"OEMDEV", "byPosterPages", "3"}}, nullptr},
      {"a poster of other pages across", {{"OEMDEV", "bNup", "1"}, {"OEMDEV", "nNup", "8"}},
       {{"OEMDEV", "byPosterPages", "4"}}, "byPosterPages=4, which this printer does not take: it takes 3 to 3."},
      {"poster pages without a poster", {}, {{"OEMDEV", "byPosterPages", "2"}}, "byPosterPages=2"},
  };
  std::string faults;
  for (const Case& c : cases) {
    const std::string f = File("checks-edit.txt");
    {
      std::ifstream in(dir_ + "/checks.txt", std::ios::binary);
      std::ofstream(dir_ + "/checks-edit.txt", std::ios::binary) << in.rdbuf();
    }
    Edit(f, c.setting);
    Edit(f, c.edits);
    const int code = import_("Office B", f.c_str());
    const std::string said = code ? message_(code) : "";
    if (!c.refusal && code != 0) faults += "\n" + std::string(c.what) + ": refused (" + said + ")";
    if (c.refusal && (code != 7 || said.find(c.refusal) == std::string::npos))
      faults += "\n" + std::string(c.what) + ": answered " + std::to_string(code) + " \"" + said + "\"";
  }
  EXPECT_EQ(faults, "");
  // The page text's message is the list dialog's own.
  const std::string f = File("checks.txt");
  Edit(f, list);
  Edit(f, {{"InterSheet2", "ISPerPage1.szPageNumber", "\"2,,x\""}});
  ASSERT_EQ(import_("Office B", f.c_str()), 7);
  EXPECT_NE(std::string(message_(7)).find("The page list is not valid. Use numbers from 1, commas and hyphens."),
            std::string::npos)
      << message_(7);
}

// A value is judged as the file holds it, not as its field or the reader
// would keep it: a tab count beyond the tab sheet, a row count beyond the
// font table and a custom media past its field are refused and named as the
// file holds them, while the counts the dialogs offer are kept.  An output
// size that follows the paper takes the paper's size, and the import's
// message says which value of the file it replaced.
TEST_F(SettingsTransfer, ValuesAreJudgedAsTheFileHoldsThem) {
  const std::string base = File("held.txt");
  ASSERT_EQ(export_("Office A", base.c_str()), 0);
  ASSERT_EQ(import_("Office B", base.c_str()), 0);
  EXPECT_STREQ(message_(0), "The settings were transferred.") << "a file taken as it stands names nothing";
  const DocMap untouched = Snapshot("Office B");
  struct Case {
    const char* section;
    const char* key;
    long value;
    const char* said;  // the refusal's words; null where the value is kept
  };
  const Case cases[] = {
      {"InterSheet2", "TabPaper.nNumberOfTab", 16, "TabPaper.nNumberOfTab=16, which no list"},
      {"InterSheet2", "TabPaper.nNumberOfTab", 0, "TabPaper.nNumberOfTab=0, which no list"},
      {"InterSheet2", "TabPaper.nNumberOfTab", 2, nullptr},
      {"InterSheet2", "TabPaper.nNumberOfTab", 15, nullptr},
      {"OEMDEV", "SubFontEntryNum", 28, "SubFontEntryNum=28, which this printer does not take: it takes 0 to 27."},
      {"OEMDEV", "SubFontEntryNum", 70000, "SubFontEntryNum=70000, which"},
      {"CustomMedia", "media4", 70000, "media4=70000, which no list"},
      {"CustomMedia", "media4", -40000, "media4=-40000, which no list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.value));
    const auto [code, said] = ImportWith("Office A", "held.txt", "held-edit.txt", c.section, c.key, c.value);
    if (c.said) {
      EXPECT_EQ(code, 7);
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    } else {
      ASSERT_EQ(code, 0) << message_(7);
      EXPECT_EQ(Snapshot("Office A").at(c.section).at(c.key), std::to_string(c.value));
    }
  }
  // The output size follows the paper: the file's other size gives way to
  // the paper's, and the message of the import says so.
  const DocMap fresh = Read(base);
  ASSERT_EQ(fresh.at("OEMDEV").at("nOutPaperSize"), "357");
  const std::string paper = fresh.at("OEMDEV").at("sizPaper.cx");
  const auto [code, said] = ImportWith("Office B", "held.txt", "held-edit.txt", "OEMDEV", "sizOutPaper.cx", 1234);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(std::string(message_(0)), "The settings were transferred; the settings file's sizOutPaper.cx=1234 was taken as " +
                                          paper + ", which this printer works out from the other settings.");
  EXPECT_EQ(Snapshot("Office B").at("OEMDEV").at("sizOutPaper.cx"), paper);
  EXPECT_EQ(Snapshot("Office B"), untouched);
  // The next import that takes its file as it stands names nothing.
  ASSERT_EQ(import_("Office B", base.c_str()), 0);
  EXPECT_STREQ(message_(0), "The settings were transferred.");
}

// The numbers of the device sections, each set to a value no control
// holds and to one its field cannot hold: refused, with the value named as
// the file holds it.  (The file as exported imports whole: see the round
// trip above.)
TEST_F(SettingsTransfer, DeviceSectionNumbersAreHeldToTheirControls) {
  // A custom paper of the smallest size the model takes, its imageable
  // area 1 mm inside it, so that each end of its size keeps the area.
  ASSERT_EQ(export_("Office A", File("device.txt").c_str()), 0);
  {
    std::filesystem::copy_file(dir_ + "/device.txt", dir_ + "/paper.txt",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string f = File("paper.txt");
    Edit(f, {{"CustomPaper", "PaperCount", "1"}, {"CustomPaper", "name1", "\"Smallest\""},
             {"CustomPaper", "width1", "7"}, {"CustomPaper", "length1", "7"}});
    // The refusal names the least of each size.
    auto least = [&](const char* key) {
      const int code = import_("Office A", f.c_str());
      const std::string said = code ? message_(code) : "";
      std::smatch m;
      EXPECT_TRUE(std::regex_search(said, m, ranged_) && m[1] == key) << said;
      return m.size() > 3 ? std::stol(m[3]) : 0L;
    };
    const long width = least("width1");
    Edit(f, {{"CustomPaper", "width1", std::to_string(width)}});
    const long length = least("length1");
    ASSERT_GT(width, 2000);
    ASSERT_GT(length, 2000);
    Edit(f, {{"CustomPaper", "length1", std::to_string(length)},
             {"CustomPaper", "image1.left", "1000"},
             {"CustomPaper", "image1.top", "1000"},
             {"CustomPaper", "image1.right", std::to_string(width - 1000)},
             {"CustomPaper", "image1.bottom", std::to_string(length - 1000)},
             {"CustomPaper", "paper1", "512"},
             {"CustomPaper", "unit1", "0"}});
    ASSERT_EQ(import_("Office A", f.c_str()), 0) << message_(7);
  }
  ASSERT_EQ(export_("Office A", File("device.txt").c_str()), 0);
  const DocMap fresh = Read(File("device.txt"));
  const DocMap untouched = Snapshot("Office B");
  // Read from the file and judged, but the user's own value stays.
  const std::set<std::string> notStored = {"ExcelJobCtrl.ExcelJobCtrl"};
  std::string faults;
  int refused = 0;
  for (const char* section : {"AcquistionSetting", "AuthUseEngine", "CustomPaper", "DeviceOption", "ExcelJobCtrl",
                              "InitialSetting", "Lumenvist", "SourceTraySetting", "WakeOnLanSetting"}) {
    ASSERT_TRUE(fresh.count(section)) << section;
    for (const auto& [key, value] : fresh.at(section)) {
      if (value.empty() || value[0] == '"') continue;  // a text
      const std::string name = std::string(section) + "." + key;
      // A custom paper's numbers are micrometres: 7 and 70000 may lie in
      // the paper.
      const bool paper = name.rfind("CustomPaper.", 0) == 0 && key != "PaperCount";
      for (long probe : paper ? std::vector<long>{-7L, 7000000L} : std::vector<long>{7L, 70000L}) {
        const auto [code, said] = ImportWith("Office B", "device.txt", "device-edit.txt", section, key, probe);
        if (code != 7 || said.find(key + "=" + std::to_string(probe) + ", which") == std::string::npos) {
          faults += "\n" + name + "=" + std::to_string(probe) + ": answered " + std::to_string(code) + " \"" + said + "\"";
          continue;
        }
        ++refused;
        // Each end of a range is kept as it stands.
        std::smatch m;
        if (!std::regex_search(said, m, ranged_)) continue;
        for (long end : {std::stol(m[3]), std::stol(m[4])}) {
          const auto [kept, why] = ImportWith("Office A", "device.txt", "device-edit.txt", section, key, end);
          const DocMap now = kept == 0 ? Snapshot("Office A") : DocMap{};
          const std::string back = now.count(section) && now.at(section).count(key) ? now.at(section).at(key) : "?";
          if (kept != 0 || (back != std::to_string(end) && !notStored.count(name)))
            faults += "\n" + name + "=" + std::to_string(end) + ": answered " + std::to_string(kept) + " \"" + why +
                      "\", stored " + back;
        }
      }
    }
  }
  EXPECT_EQ(faults, "");
  EXPECT_EQ(Snapshot("Office B"), untouched) << "a refused file stored something";
  std::printf("%d device numbers refused\n", refused);
}

TEST_F(SettingsTransfer, ImportWithoutFullAccessWritesOnlyThePerUserParts) {
  const std::string changed = ChangedFile();
  const DocMap before = Snapshot("Office B");
  vx::SetSysSetting("spooler.admins", "");
  EXPECT_EQ(import_("Office B", changed.c_str()), 0);
  vx::SetSysSetting("spooler.admins", "*");
  const DocMap after = Snapshot("Office B");
  // Per user: DEVMODE, lists, private watermarks and order.
  EXPECT_EQ(after.at("OEMDEV").at("nCopies"), "3");
  EXPECT_EQ(after.at("InterSheet2").at("InterSheetListName"), "\"Chapters\"");
  EXPECT_EQ(after.at("Watermark_Private").at("WMInfo1.szWmkTitle"), "\"Mine\"");
  EXPECT_EQ(after.at("Watermark_Order").at("WMOrder1.szName"), "\"Mine\"");
  // Printer-wide: public watermarks, device options, custom papers, printer data.
  for (const char* section : {"Watermark_Public", "SourceTraySetting", "InitialSetting", "CustomPaper", "CustomMedia",
                              "WakeOnLanSetting", "DeviceOption"})
    EXPECT_EQ(after.at(section), before.at(section)) << section;
}

TEST_F(SettingsTransfer, SharedMyTabArrangementGoesToThePrinter) {
  const std::string f = File("shared.txt");
  ASSERT_EQ(export_("Office A", f.c_str()), 0);
  Edit(f, {{"MyTab_Management", "MT_MngShare", "1"},
           {"MyTab_Management", "MT_MngGuide", "1"},
           {"MyTab_Arrangement", "Is_MyTab_Arrangement", "1"},
           {"MyTab_Arrangement", "MyTab_Left01", "9"},
           {"MyTab_Arrangement", "MyTab_Right01", "3"},
           {"MyTab_Arrangement", "MyTab_Right02", "0"},  // the column ends here
           {"MyTab_Arrangement", "MyTab_Right03", "4"}});
  ASSERT_EQ(import_("Office B", f.c_str()), 0);
  HANDLE b = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office B"), &b, nullptr));
  int32_t list[8] = {};
  DWORD type = 0, need = 0;
  ASSERT_EQ(GetPrinterDataW(b, const_cast<LPWSTR>(u"MyTabData"), &type, reinterpret_cast<BYTE*>(list), sizeof list,
                            &need),
            DWORD(ERROR_SUCCESS));
  ClosePrinter(b);
  EXPECT_EQ(need, 16u);
  EXPECT_EQ(std::vector<int32_t>(list, list + 4), (std::vector<int32_t>{9, -1, 3, 0}));
  EXPECT_TRUE(UserValue(u"Office B", u"", u"MyTabData").empty());
  EXPECT_EQ(UserValue(u"Office B", u"", u"MyTabInfo"), (std::vector<int32_t>{0}));
  // The next export takes the shared arrangement and the management bytes.
  const DocMap again = Snapshot("Office B");
  EXPECT_EQ(again.at("MyTab_Management").at("MT_MngShare"), "1");
  EXPECT_EQ(again.at("MyTab_Arrangement").at("MyTab_Left01"), "9");
  EXPECT_EQ(again.at("MyTab_Arrangement").at("MyTab_Right01"), "3");
  EXPECT_EQ(again.at("MyTab_Arrangement").count("MyTab_Right02"), 0u);
}

TEST_F(SettingsTransfer, DefaultSettingStoresInstallDefaultsAndLeavesTheLiveSettings) {
  auto defaults = Bind<TransferFn>("ZUDEROV_DefaultSetting");
  const std::string changed = ChangedFile();
  // A watermark other than the first, as a driver update carries it over.
  Edit(changed, {{"OEMDEV", "wWmkListPos", "1"}});
  const DocMap before = Snapshot("Office B");
  auto data = [](HANDLE h, const char16_t* name) {
    DWORD type = 0, need = 0;
    GetPrinterDataW(h, const_cast<LPWSTR>(name), &type, nullptr, 0, &need);
    std::vector<BYTE> v(need);
    if (need && GetPrinterDataW(h, const_cast<LPWSTR>(name), &type, v.data(), need, &need) != ERROR_SUCCESS) v.clear();
    return v;
  };
  HANDLE b = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office B"), &b, nullptr));
  vx::SetSysSetting("spooler.admins", "");
  EXPECT_EQ(defaults("Office B", changed.c_str()), 1);
  vx::SetSysSetting("spooler.admins", "*");
  EXPECT_TRUE(data(b, u"DefaultOEMDEV").empty());

  ASSERT_EQ(defaults("Office B", changed.c_str()), 0);
  const std::vector<BYTE> auth = data(b, u"DefaultAuthUseEngine");
  ASSERT_EQ(auth.size(), 4u);
  EXPECT_EQ(auth[0], 1);
  const std::vector<BYTE> oem = data(b, u"DefaultOEMDEV");
  ASSERT_EQ(oem.size(), sizeof(OEMDEV));
  OEMDEV o;
  memcpy(&o, oem.data(), sizeof o);
  EXPECT_EQ(o.nCopies, 3);
  EXPECT_EQ(o.wWmkListPos, 1);
  EXPECT_EQ(o.byEasySetKind, 0);
  EXPECT_EQ(OEMDev_CalcChecksum(&o), o.dwChecksum);
  EXPECT_EQ(data(b, u"DefaultDevOption").size(), sizeof(DevOption));
  EXPECT_FALSE(data(b, u"DefaultEasySet").empty());
  // The printer's own settings stay as they were.
  EXPECT_EQ(Snapshot("Office B"), before);
  ClosePrinter(b);
}

// The printer's private part as its user's default DEVMODE holds it.
OEMDEV UserPrivatePart(const char16_t* printer) {
  OEMDEV out{};
  std::vector<BYTE> dm = vx::tools::PrinterDevmode(printer);
  if (!dm.empty())
    if (const OEMDEV* o = FindOEMDevPtr_Impl(reinterpret_cast<DEVMODEW*>(dm.data()))) out = *o;
  return out;
}

TEST_F(SettingsTransfer, FixedSettingsKeepSevenEntriesAndClearRefusedKeys) {
  auto fix = Bind<TransferFn>("ZUDEROV_FixSetting");
  std::ofstream(dir_ + "/empty.ini") << "[FixSetting]\r\n";
  EXPECT_EQ(fix("Office A", File("empty.ini").c_str()), 0);
  HANDLE a = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office A"), &a, nullptr));
  DWORD type = 0, need = 0;
  FixSettingRecord rec{};
  EXPECT_NE(GetPrinterDataW(a, const_cast<LPWSTR>(u"DD-FixSetting"), &type, reinterpret_cast<BYTE*>(&rec), sizeof rec,
                            &need),
            DWORD(ERROR_SUCCESS));

  std::ofstream(dir_ + "/fix.ini") << "[FixSetting]\r\nFixSecurePrint=maybe\r\nChkFixUserName=ON\r\n"
                                      "SecurePrintModeChoice=FULL\r\nChangePassNotPermit=on\r\nA=1\r\nB=2\r\n"
                                      "SelectColor=Grayscale\r\nC=3\r\nD=4\r\n";
  ASSERT_EQ(fix("Office A", File("fix.ini").c_str()), 0);
  ASSERT_EQ(GetPrinterDataW(a, const_cast<LPWSTR>(u"DD-FixSetting"), &type, reinterpret_cast<BYTE*>(&rec), sizeof rec,
                            &need),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(need, sizeof rec);
  ASSERT_EQ(rec.count, 7u);
  EXPECT_STREQ(rec.entries[0].key, "");  // refused value: key cleared, value kept
  EXPECT_STREQ(rec.entries[0].value, "maybe");
  EXPECT_STREQ(rec.entries[1].key, "ChkFixUserName");
  EXPECT_STREQ(rec.entries[6].key, "SelectColor");  // no room left for "SelectColor_RB"
  ClosePrinter(a);
  const DocMap after = Snapshot("Office A");
  EXPECT_EQ(after.at("InitialSetting").at("ChkFixUserName"), "1");
  EXPECT_EQ(after.at("InitialSetting").at("ChkFixPassword"), "1");
  EXPECT_EQ(after.at("InitialSetting").at("SecurePrintModeChoice"), "1");
  EXPECT_EQ(after.at("InitialSetting").at("FixSecurePrint"), "0");
}

TEST_F(SettingsTransfer, PersonalInfoStoresTheUsersPartsEvenWithoutFullAccess) {
  auto personal = Bind<TransferFn>("ZUDEROV_PersonalInfoImport");
  std::ofstream(dir_ + "/me.ini") << "[PersonalInfo]\r\nQVUserN=Public\r\nSecurePrintId=4711\r\n"
                                     "BoxFileName=\"Reports\"\r\nInterimPublicUser=no\r\nAuthUseEngine=on\r\n";
  vx::SetSysSetting("spooler.admins", "");
  EXPECT_EQ(personal("Office A", File("me.ini").c_str()), 0);
  vx::SetSysSetting("spooler.admins", "*");
  OEMDEV o = UserPrivatePart(u"Office A");
  EXPECT_EQ(o.nUserType, 0);
  EXPECT_EQ(reinterpret_cast<BYTE*>(&o)[7290], 1);  // identity complete
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(reinterpret_cast<BYTE*>(&o) + 770)), u"4711");
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(reinterpret_cast<BYTE*>(&o) + 968)), u"Reports");
  EXPECT_EQ(reinterpret_cast<BYTE*>(&o)[8076], 1);
  EXPECT_EQ(Snapshot("Office A").at("AuthUseEngine").at("AuthUseEngine"), "0");  // "on" is not "ON"
  // The user store holds the identity as the private part does.
  EXPECT_EQ(UserValue(u"Office A", u"Authentication", u"UserType"), (std::vector<int32_t>{0}));
  EXPECT_EQ(UserValue(u"Office A", u"SecurePrint", u"ID").size(), 3u);  // "4711" and its end: 10 bytes
  EXPECT_EQ(UserValue(u"Office A", u"BoxFileName", u"BoxFileNameValue").size(), 4u);  // "Reports": 16 bytes
  EXPECT_EQ(UserValue(u"Office A", u"Middle Server Setting", u"UserType"), (std::vector<int32_t>{1}));

  // Refused values are skipped, the rest is stored, the answer is 14.  The
  // password is stored only enciphered, with the model's key from the key
  // file installed with the driver.
  std::ofstream(dir_ + "/bad.ini") << "[PersonalInfo]\r\nServerSetting=21\r\nQVSectionName=Sales\r\n"
                                      "QVSectionKey=secret\r\n";
  EXPECT_EQ(personal("Office A", File("bad.ini").c_str()), 14);
  o = UserPrivatePart(u"Office A");
  BYTE* raw = reinterpret_cast<BYTE*>(&o);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(raw + 7880)), u"Sales");
  SHORT length = 0;
  memcpy(&length, raw + 8068, 2);
  ASSERT_EQ(length, 16);  // 12 bytes of text, padded to a block
  const std::u16string clear = u"secret";
  const BYTE* c = reinterpret_cast<const BYTE*>(clear.data());
  EXPECT_EQ(std::search(raw + 7906, raw + 7906 + 162, c, c + 12), raw + 7906 + 162);
  EXPECT_EQ(raw[7291], 1);  // department sign-in complete
  // The user store keeps the same enciphered bytes.
  const std::vector<int32_t> stored = UserValue(u"Office A", u"AccountTrack", u"DepartmentPass");
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(memcmp(stored.data(), raw + 7906, 16), 0);

  // It deciphers back with the model's key.
  EXPECT_EQ(Deciphered(raw + 7906, 16), clear);
}


// The user's password of a personal-info file is read as Western European
// text whatever the system's code page, and the account keys of an older
// settings file are kept only enciphered, in the passwords: never in clear.
TEST_F(SettingsTransfer, AccountSecretsAreReadAsTheirFilesHoldThemAndKeptEnciphered) {
  auto personal = Bind<TransferFn>("ZUDEROV_PersonalInfoImport");
  ASSERT_TRUE(vx::SetSysSetting("nls.acp", "932"));
  std::ofstream(dir_ + "/pass.ini") << "[PersonalInfo]\r\nQVUserName=bob\r\nQVUserKey=p\xE9\xE8s\r\n";
  EXPECT_EQ(personal("Office A", File("pass.ini").c_str()), 0);
  ASSERT_TRUE(vx::SetSysSetting("nls.acp", "1252"));
  const OEMDEV a = UserPrivatePart(u"Office A");

  const std::string old = File("old.txt");
  ASSERT_EQ(export_("Office A", old.c_str()), 0);
  Edit(old, {{"OEMDEV", "szQVUserKey", "\"k1\""}, {"OEMDEV", "szQVSectionKey", "\"d2\""}});
  ASSERT_EQ(import_("Office B", old.c_str()), 0);
  const OEMDEV b = UserPrivatePart(u"Office B");
  EXPECT_EQ(b.szQVUserKey[0], 0);
  EXPECT_EQ(b.szQVSectionKey[0], 0);

  // Each deciphers with the model's key.
  EXPECT_EQ(Deciphered(a.byUserPass, a.wUserPassLen), u"p\u00E9\u00E8s");
  EXPECT_EQ(Deciphered(b.byUserPass, b.wUserPassLen), u"k1");
  EXPECT_EQ(Deciphered(b.byDepartmentPass, b.wDepartmentPassLen), u"d2");
}

}  // namespace

namespace {

TEST_F(SettingsTransfer, ColourProfileListsStayOutOfExportedFiles) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                            u"Software\\QUENTAR VELISSO\\VX-C Series\\Office A\\Printer Resident\\RGB Source Profiles",
                            0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ColorProfileEntry entry{};
  const std::u16string name = u"ZebraProfile";
  memcpy(entry.szProfileName, name.c_str(), name.size() * 2);
  const DWORD one = 1;
  RegSetValueExW(key, u"RGBSc0", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&entry), sizeof entry);
  RegSetValueExW(key, u"RGBScNum", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
  RegCloseKey(key);
  const DocMap doc = Snapshot("Office A");
  for (const auto& [section, keys] : doc)
    for (const auto& [k, value] : keys) EXPECT_EQ(value.find("ZebraProfile"), std::string::npos) << section << "." << k;
}

// On every model of the series, export, import and export again give the
// same file (but for the PowerPoint job control, which a settings file's
// import always leaves off), and the import takes every value as it stands.
class SettingsTransferOfEachModel : public SettingsTransfer, public ::testing::WithParamInterface<const char16_t*> {
 protected:
  void SetUp() override { Start(nullptr, GetParam()); }
};

TEST_P(SettingsTransferOfEachModel, ExportImportExportGivesTheSameFile) {
  const DocMap first = Snapshot("Office A");
  const std::string f = File("snap-Office A.txt");
  ASSERT_EQ(import_("Office A", f.c_str()), 0) << message_(7);
  EXPECT_STREQ(message_(0), "The settings were transferred.");
  DocMap second = Snapshot("Office A");
  second["OEMDEV"]["bPPTRmvWhiteBkg"] = first.at("OEMDEV").at("bPPTRmvWhiteBkg");
  EXPECT_EQ(second, first);
}

// Each cover mode of a settings file is taken when the model's cover list
// offers it and refused by name when not; every mode taken is exported
// again and that export imports back on the printer it came from.
TEST_P(SettingsTransferOfEachModel, AnExportWithACoverImportsBack) {
  Snapshot("Office A");
  {
    std::ifstream in(dir_ + "/snap-Office A.txt", std::ios::binary);
    std::ofstream(dir_ + "/base.txt", std::ios::binary) << in.rdbuf();
  }
  Edit(File("base.txt"), {{"OEMDEV", "bFrontCover", "1"}, {"OEMDEV", "bBackCover", "1"}});
  const std::string own = File("snap-Office A.txt");
  for (const std::string side : {"Front", "Back"}) {
    int taken = 0;
    for (int mode = 1; mode <= 5; ++mode) {
      SCOPED_TRACE(side + " cover mode " + std::to_string(mode));
      const auto [code, said] = ImportWith("Office A", "base.txt", "cover.txt", "OEMDEV", "n" + side + "CoverMode", mode);
      if (code != 0) {
        EXPECT_NE(said.find("n" + side + "CoverMode=" + std::to_string(mode)), std::string::npos) << said;
        continue;
      }
      ++taken;
      const DocMap stored = Snapshot("Office A");
      EXPECT_EQ(stored.at("OEMDEV").at("b" + side + "Cover"), "1");
      EXPECT_EQ(stored.at("OEMDEV").at("n" + side + "CoverMode"), std::to_string(mode));
      EXPECT_EQ(import_("Office A", own.c_str()), 0) << message_(7);
      EXPECT_EQ(Snapshot("Office A"), stored);
    }
    EXPECT_GE(taken, 2) << side;
  }
}

INSTANTIATE_TEST_SUITE_P(Series, SettingsTransferOfEachModel,
                         ::testing::Values(u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"),
                         [](const ::testing::TestParamInfo<const char16_t*>& info) {
                           std::string name;
                           for (const char16_t* p = info.param; *p; ++p)
                             if (*p != u'-') name += static_cast<char>(*p);
                           return name;
                         });

// A model whose device keeps the overlays: the file's overlay list takes the
// place of the stored one, each overlay (name, ignoring case, and place)
// once, however often the file names it and however often it is imported.
class SettingsTransferOfDeviceOverlays : public SettingsTransfer {
 protected:
  void SetUp() override {
    Start([](const std::u16string& driverDir) {
      ASSERT_TRUE(vx::test::PlaceModelVariant(
          std::string(VX_SAMPLE_SERIES) + "/VORDEX_D.qmds",
          [](std::string& text) {
            const std::string from = "pair key=\"Overlay_DlgType\" value=\"SoftAndPrinter2Overlay\"";
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
              text.replace(at, from.size(), "pair key=\"Overlay_DlgType\" value=\"PrinterOverlay\"");
            return true;
          },
          driverDir));
    });
  }
  // The registrations stored for a printer, as "name,comment,place".
  static std::vector<std::string> Stored(const char16_t* printer) {
    const std::u16string path = std::u16string(u"Software\\QUENTAR VELISSO\\VX-C Series\\") + printer;
    HKEY key = nullptr;
    std::vector<std::string> out;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    DWORD count = 0, size = 4;
    RegQueryValueExW(key, u"FormCount", nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size);
    for (DWORD i = 1; i <= count; ++i) {
      WCHAR text[261] = {};
      size = sizeof text - 2;
      const std::u16string name = u"Form" + U(std::to_string(i));
      if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS)
        out.push_back(A(text));
    }
    RegCloseKey(key);
    return out;
  }
  static void Store(const char16_t* printer, const std::vector<std::u16string>& registrations) {
    const std::u16string path = std::u16string(u"Software\\QUENTAR VELISSO\\VX-C Series\\") + printer;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD count = static_cast<DWORD>(registrations.size());
    RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4);
    for (DWORD i = 0; i < count; ++i) {
      const std::u16string name = u"Form" + U(std::to_string(i + 1));
      RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(registrations[i].c_str()),
                     static_cast<DWORD>((registrations[i].size() + 1) * 2));
    }
    RegCloseKey(key);
  }
};

TEST_F(SettingsTransferOfDeviceOverlays, EachOverlayIsStoredOnce) {
  Store(u"Office A", {u"Letterhead,Head,3", u"Invoice,,5"});
  const std::string f = File("overlays.txt");
  ASSERT_EQ(export_("Office A", f.c_str()), 0);
  const DocMap exported = Read(f);
  ASSERT_TRUE(exported.count("Overlay"));
  ASSERT_EQ(exported.at("Overlay").at("FormListNum"), "2");
  ASSERT_EQ(exported.at("Overlay").at("Form1.szFname"), "\"Letterhead\"");
  // The file names the two again, one in capitals, and the invoice at
  // another place.
  Edit(f, {{"Overlay", "FormListNum", "5"},
           {"Overlay", "Form3.szFname", "\"LETTERHEAD\""},
           {"Overlay", "Form3.szFormName", "\"Head again\""},
           {"Overlay", "Form3.dwSrcType", "3"},
           {"Overlay", "Form4.szFname", "\"Invoice\""},
           {"Overlay", "Form4.szFormName", "\"\""},
           {"Overlay", "Form4.dwSrcType", "5"},
           {"Overlay", "Form5.szFname", "\"Invoice\""},
           {"Overlay", "Form5.szFormName", "\"\""},
           {"Overlay", "Form5.dwSrcType", "7"}});
  const std::vector<std::string> once = {"Letterhead,Head,3", "Invoice,,5", "Invoice,,7"};
  for (const char16_t* printer : {u"Office A", u"Office B"}) {
    const std::string name = A(printer);
    SCOPED_TRACE(name);
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(import_(name.c_str(), f.c_str()), 0);
      EXPECT_EQ(Stored(printer), once) << "import " << round + 1;
    }
    EXPECT_EQ(Snapshot(name.c_str()).at("Overlay").at("FormListNum"), "3");
  }
}

// The overlay form a file chose is a position in the file's own forms.
TEST_F(SettingsTransferOfDeviceOverlays, TheChosenFormIsKeptWithinTheFilesOwnForms) {
  Store(u"Office A", {u"Letterhead,Head,3", u"Invoice,,5"});
  const std::string f = File("form.txt");
  for (const auto& [position, kept] : {std::pair<std::string, std::string>{"1", "1"}, {"2", "0"}}) {
    SCOPED_TRACE(position);
    ASSERT_EQ(export_("Office A", f.c_str()), 0);
    Edit(f, {{"OEMDEV", "bOverlay", "1"}, {"OEMDEV", "nFormListPos", position}});
    ASSERT_EQ(import_("Office B", f.c_str()), 0) << message_(7);
    EXPECT_EQ(Snapshot("Office B").at("OEMDEV").at("nFormListPos"), kept);
  }
}

}  // namespace
