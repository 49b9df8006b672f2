// A printer whose device signs its users in through a middle server, end to
// end: the device's form is stored for the printer as the device layer
// stores it, the interface module's document start takes the stored form as
// the job's working copy and opens the sign-in popup, a scripted user
// answers it, and the answers go out in the job header the project's reader
// reads back.  A cancelled popup cancels the job: nothing reaches the port.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "devcom/caches/control_info.h"
#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "middle_server/interim_record.h"
#include "middle_server/middle_server.h"
#include "model_defaults/model_defaults.h"
#include "one_page_job.h"
#include "pxl.h"
#include "records/devmode.h"
#include "records/by_feature/middle_server_auth.h"
#include "user_store/user_store.h"
#include "records/prndev.h"
#include "sample_driver.h"
#include "sample_model.h"
#include "vx/gdi_surface.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

namespace {

namespace ui = vx::ui;

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N));
}

// The device's form: a user name, a masked pass code, a project number and
// a department chosen from a list.  `user` is the name's default.
std::unique_ptr<MidSrvItemList> Form(const std::string& user) {
  auto list = std::make_unique<MidSrvItemList>();
  std::memset(list.get(), 0, sizeof *list);
  Put(list->szSettingName, "Office sign-in");
  auto add = [&](uint8_t kind, const char* name, const char* label) -> MidSrvItem& {
    MidSrvItem& item = list->items[list->nCount++];
    item.byKind = kind;
    item.byEntryState = 1;
    item.byDisplayMode = 1;
    Put(item.szName, name);
    Put(item.szLabel, label);
    return item;
  };
  MidSrvItem& name = add(kMidSrvText, "UsrName", "User name");
  name.text.byInputStyle = 1, name.text.byMaxLength = 32;
  Put(name.text.szDefault, user);
  MidSrvItem& code = add(kMidSrvText, "PassCode", "Pass code");
  code.text.byInputStyle = 2, code.text.byMaxLength = 32;
  add(kMidSrvNumber, "Project", "Project number").number.byInputStyle = 1;
  MidSrvItem& dept = add(kMidSrvSelection, "Dept", "Department");
  dept.selection.byCount = 2;
  Put(dept.selection.szDefault, "DEV");
  Put(dept.selection.entries[0].szKey, "DEV"), Put(dept.selection.entries[0].szLabel, "Development");
  Put(dept.selection.entries[1].szKey, "HR"), Put(dept.selection.entries[1].szLabel, "Human resources");
  return list;
}

std::u16string Text(HWND dialog, int id) {
  WCHAR text[80] = {};
  GetDlgItemTextW(dialog, id, text, 80);
  return text;
}

// The device-authentication model on a printer whose device signs users in
// through the middle server, the driver asking at print time.
class InterimPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) / ("vxprint-interim-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    out_ = (dir_ / "interim.prn").string();
    // The device-authentication model, whose driver writes the header's
    // user-authentication commands.
    ASSERT_TRUE(model_.Select(ModelName(), name_, vx::WindowsPath(out_)));
    ModelContext* ctx = Ctx_Current();
    ASSERT_NE(ctx, nullptr);
    ASSERT_TRUE(ctx->devCap && ctx->devCap->bCapInterimAuthenticSetting && ctx->devCap->bCapUserAuthentication_M);
    vendor_ = ctx->vendorKeyName;
    const std::u16string keys = model_.env->DriverDir() + u"\\VORDEX_K.DAT";
    CipherKeys_SetFile(keys.c_str());
    printer_ = model_.printer;

    // The administrator has the device sign users in through the middle
    // server and the driver ask at print time.
    DevOption opt{};
    ASSERT_EQ(PrnDev_GetDevOption(printer_, &opt, nullptr), kPrnDevOk);
    const auto* table = static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable);
    bool chosen = false;
    for (int pos = 0; table && pos < kMaxDeviceOptions && table[pos].head.keyword[0] && !chosen; ++pos) {
      if (std::strncmp(table[pos].head.keyword, "DevUserAuthentication", 32) != 0) continue;
      const auto* values = reinterpret_cast<const DeviceOptionValue*>(table[pos].list);
      for (long i = 0; values && values[i].head.keyword[0] && !chosen; ++i)
        if (std::strncmp(values[i].head.keyword, "DevUserAuthentic_InterSV", 32) == 0)
          opt.nOptionChoice[pos] = i, chosen = true;
    }
    ASSERT_TRUE(chosen);
    opt.PopupAuthenticDlg = 1;
    ASSERT_EQ(PrnDev_SetDevOption(printer_, &opt), kPrnDevOk);
  }
  void TearDown() override {
    ui::ResetScript();
    CipherKeys_SetFile(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  virtual const char16_t* ModelName() const { return u"VX-C5040"; }

  // One page through the printer's document start; what reached the port.
  std::vector<uint8_t> Print(const DEVMODEW* dm = nullptr) {
    return vx::test::PrintOnePageJob(name_, out_, dm, u"interim");
  }

  std::filesystem::path dir_;
  std::string out_;
  const std::u16string name_ = u"Interim Printer";
  vx::test::SampleModel model_;
  const WCHAR* vendor_ = nullptr;
  HANDLE printer_ = nullptr;
};

TEST_F(InterimPrint, AnsweredFormReachesTheJobHeaderAndCancelPrintsNothing) {
  const WCHAR* vendor = vendor_;
  HANDLE printer = printer_;
  auto print = [this](const DEVMODEW* dm = nullptr) { return Print(dm); };
  const std::u16string& name = name_;

  // The device's form, stored as the device layer stores it: the item list
  // and the answers' record "InterimUI" with the form's defaults.  The
  // working copy "InterimUITmp" is a stale one of an older form: document
  // start must put the stored form over it.
  const auto older = Form("stale");
  ASSERT_EQ(MidSrv_StoreInterimUI(printer, vendor, older.get()), 1);
  std::vector<BYTE> stale(kInterimUISize);
  ASSERT_TRUE(MidSrv_ReadInterimUITmp(printer, vendor, stale.data()));
  const auto form = Form("guest");
  CtrlInfo_Write(printer, 77, reinterpret_cast<const uint8_t*>(form.get()));
  ASSERT_EQ(MidSrv_StoreInterimUI(printer, vendor, form.get()), 1);
  MidSrv_WriteRenewalFlag(printer, vendor, 77);
  ASSERT_TRUE(MidSrv_WriteInterimUITmp(printer, vendor, stale.data()));

  ui::ResetScript();
  ui::AnswerDialog({ui::Do([](HWND dialog) {
                      // The form at document start is the stored one, not the stale copy.
                      EXPECT_EQ(Text(dialog, 5500), u"guest");
                      EXPECT_NE(GetDlgItem(dialog, 5501), nullptr);

                      const char* keep = std::getenv("VX_PRINT_PICTURES");
                      if (HBITMAP picture = keep ? ui::PaintWindow(dialog) : nullptr)
                        vx::gdi::WritePng(picture, std::string(keep) + "/interim-popup.png");
                    }),
                    // The user signs in as a recorded user, not the public one.
                    ui::SetCheck(999, false), ui::SetText(5500, u"alice"), ui::SetText(5501, u"Tiger-42"), ui::SetText(6000, u"815"),
                    ui::Choose(7500, 1), ui::Press(IDOK)});
  const std::vector<uint8_t> job = print();
  EXPECT_EQ(ui::PendingDialogAnswers(), 0u);
  EXPECT_TRUE(ui::MessageBoxes().empty());
  ASSERT_EQ(ui::Dialogs().size(), 1u);
  EXPECT_EQ(ui::Dialogs()[0].result, IDOK);
  ASSERT_FALSE(job.empty());

  // The job reads back whole, its header carrying every answer in the
  // device's words.
  struct Pages : pxl::JobVisitor {
    int count = 0;
    bool Op(const pxl::Operator& o) override {
      count += o.code == pxl::op::EndPage;
      return true;
    }
  } pages;
  pxl::Error err;
  ASSERT_TRUE(pxl::ScanJob(job, pages, err)) << err.reason;
  EXPECT_EQ(pages.count, 1);
  const std::string h(job.begin(), job.end());
  for (const char* want :
       {"@PJL SET USERAUTH=ON\r\n@PJL SET AUTHSERVER=INTERIM\r\n@PJL SET AUTHDOMAIN=\"\"\r\n@PJL SET EXPENSECODE=\"\"\r\n"
        "@PJL SET INTERIMCOUNT=4\r\n",
        "@PJL SET INTERIMID1=\"UsrName\"\r\n@PJL SET INTERIMTYPE1=STRING\r\n@PJL SET INTERIMVALUE1=\"alice\"\r\n",
        "@PJL SET INTERIMID2=\"PassCode\"\r\n@PJL SET INTERIMTYPE2=STRING\r\n@PJL SET INTERIMVALUE2=\"Tiger-42\"\r\n",
        "@PJL SET INTERIMID3=\"Project\"\r\n@PJL SET INTERIMTYPE3=NUMERIC\r\n@PJL SET INTERIMVALUE3=815\r\n",
        "@PJL SET INTERIMVALUE4=\"HR\"\r\n", "@PJL SET INTERIMSCREEN=\"Office sign-in\"\r\n"})
    EXPECT_NE(h.find(want), std::string::npos) << want << "\n" << h;

  // The answers stay, enciphered, as the working copy the job's data was
  // saved from (the next document start replaces it).
  std::vector<BYTE> tmp(kInterimUISize);
  ASSERT_TRUE(MidSrv_ReadInterimUITmp(printer, vendor, tmp.data()));
  const std::string stored(tmp.begin(), tmp.end());
  EXPECT_EQ(stored.find("alice"), std::string::npos);
  EXPECT_EQ(stored.find("Tiger-42"), std::string::npos);
  MiddleServerAuthRecord r;
  std::memcpy(&r, tmp.data(), sizeof r);
  const std::pair<int, const char*> answers[] = {{0, "alice"}, {1, "Tiger-42"}};
  for (const auto& [slot, want] : answers) {
    char value[402] = {};
    MidSrv_GetValue(printer, &r.items[slot], kInterimText, value, sizeof value);
    EXPECT_STREQ(value, want);
    Cipher_Wipe(value, sizeof value);
  }

  // The device's mode is stored as the next document start reads it (4, a
  // middle-server mode), so the user's kind is not reset for the next job.
  BYTE authType = 0;
  ASSERT_TRUE(UserStore_ReadAuthType(printer, vendor, &authType));
  EXPECT_EQ(authType, 4);

  // The user kind the user's store holds reaches the popup over the one an
  // application's DEVMODE brings: the recorded user opens with that user
  // chosen, the public one with Public User checked, and the job goes as
  // the kind answered.
  for (const BYTE kind : {BYTE(1), BYTE(0)}) {
    SCOPED_TRACE(int(kind));
    ASSERT_TRUE(MidSrv_WriteUserType(printer, vendor, kind));
    std::vector<BYTE> dm = vx::tools::PrinterDevmode(name);
    OEMDEV* oem = dm.empty() ? nullptr : FindOEMDevPtr_Impl(reinterpret_cast<DEVMODEW*>(dm.data()));
    ASSERT_NE(oem, nullptr);
    oem->nMidSrvUserType = kind ? 0 : 1;
    OEMDev_SetChecksum(oem);
    ui::ResetScript();
    ui::AnswerDialog({ui::Do([kind](HWND dialog) {
                        EXPECT_EQ(IsDlgButtonChecked(dialog, 999), UINT(kind ? BST_UNCHECKED : BST_CHECKED));
                      }),
                      ui::Press(IDOK)});
    const std::vector<uint8_t> sent = print(reinterpret_cast<const DEVMODEW*>(dm.data()));
    ASSERT_EQ(ui::Dialogs().size(), 1u);
    const std::string text(sent.begin(), sent.end());
    EXPECT_EQ(text.find("@PJL SET EXPENSECODE=\"\"\r\n@PJL SET INTERIMCOUNT=4\r\n") != std::string::npos, kind == 1);
    EXPECT_EQ(text.find("@PJL SET AUTHUSER=\"Public\"") != std::string::npos, kind == 0);
  }

  // Cancel: no job reaches the port.
  ui::ResetScript();
  ui::AnswerDialog({ui::SetText(5500, u"bob"), ui::Press(IDCANCEL)});
  EXPECT_TRUE(print().empty());
  EXPECT_EQ(ui::PendingDialogAnswers(), 0u);
  ASSERT_EQ(ui::Dialogs().size(), 1u);
  EXPECT_EQ(ui::Dialogs()[0].result, IDCANCEL);
}

// Two jobs in a row: each document starts from the stored answers (those
// the property sheet applied), not from what the user typed for the job
// before, and no job changes the stored answers.
TEST_F(InterimPrint, EachJobStartsFromTheStoredAnswers) {
  const auto form = Form("guest");
  CtrlInfo_Write(printer_, 77, reinterpret_cast<const uint8_t*>(form.get()));
  ASSERT_EQ(MidSrv_StoreInterimUI(printer_, vendor_, form.get()), 1);
  MidSrv_WriteRenewalFlag(printer_, vendor_, 77);
  // The sheet's answers: "carol" of department HR, confirmed for the form
  // the device renewed as 77.
  std::vector<BYTE> bytes(kInterimUISize);
  ASSERT_TRUE(MidSrv_ReadInterimUI(printer_, vendor_, bytes.data()));
  auto stored = std::make_unique<MiddleServerAuthRecord>();
  std::memcpy(stored.get(), bytes.data(), sizeof *stored);
  stored->renewal = 77;
  ASSERT_GT(MidSrv_PutValue(printer_, &stored->items[0], kInterimText, "carol"), 0);
  ASSERT_GT(MidSrv_PutValue(printer_, &stored->items[3], kInterimSelection, "HR"), 0);
  std::memcpy(bytes.data(), stored.get(), sizeof *stored);
  ASSERT_TRUE(MidSrv_WriteInterimUI(printer_, vendor_, bytes.data()));

  struct Job {
    std::vector<std::pair<int, std::u16string>> typed;  // control, text
    const char* user;                                    // the name the header carries
    const char* department;
  };
  const Job jobs[] = {{{{5500, u"alice"}, {5501, u"Tiger-42"}}, "alice", "HR"},
                      {{{5501, u"Lion-7"}}, "carol", "HR"},
                      {{{5500, u"dave"}, {5501, u"Bear-1"}}, "dave", "HR"}};
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.user);
    ui::ResetScript();
    std::vector<ui::Step> steps{ui::Do([](HWND dialog) {
      EXPECT_EQ(Text(dialog, 5500), u"carol") << "the popup starts from the stored answers";
      EXPECT_EQ(Text(dialog, 5501), u"") << "a masked entry is never shown filled";
    })};
    steps.push_back(ui::SetCheck(999, false));  // a recorded user, not the public one
    for (const auto& [id, text] : job.typed) steps.push_back(ui::SetText(id, text));
    steps.push_back(ui::Press(IDOK));
    ui::AnswerDialog(steps);
    const std::vector<uint8_t> sent = Print();
    ASSERT_EQ(ui::Dialogs().size(), 1u);
    EXPECT_EQ(ui::Dialogs()[0].result, IDOK);
    const std::string h(sent.begin(), sent.end());
    EXPECT_NE(h.find(std::string("@PJL SET INTERIMVALUE1=\"") + job.user + "\"\r\n"), std::string::npos) << h;
    EXPECT_NE(h.find(std::string("@PJL SET INTERIMVALUE4=\"") + job.department + "\"\r\n"), std::string::npos);
    std::vector<BYTE> after(kInterimUISize);
    ASSERT_TRUE(MidSrv_ReadInterimUI(printer_, vendor_, after.data()));
    EXPECT_EQ(after, bytes) << "the stored answers are the sheet's alone";
  }
}

// The printer keeps whether its users sign in without a password: where it
// says so, the form's password entry comes up empty and locked and the job
// carries the system's user name with no password; where it does not, the
// user types both as usual.
TEST_F(InterimPrint, ThePrintersNoPasswordChoiceLocksThePasswordEntry) {
  auto form = std::make_unique<MidSrvItemList>();
  std::memset(form.get(), 0, sizeof *form);
  Put(form->szSettingName, "Office sign-in");
  for (const auto& [name, style] : {std::pair<const char*, uint8_t>{"UsrName", 1}, {"UsrPass", 2}}) {
    MidSrvItem& item = form->items[form->nCount++];
    item.byKind = kMidSrvText, item.byEntryState = 1, item.byDisplayMode = 1;
    Put(item.szName, name), Put(item.szLabel, name);
    item.text.byInputStyle = style, item.text.byMaxLength = 32;
  }
  CtrlInfo_Write(printer_, 78, reinterpret_cast<const uint8_t*>(form.get()));
  ASSERT_EQ(MidSrv_StoreInterimUI(printer_, vendor_, form.get()), 1);
  MidSrv_WriteRenewalFlag(printer_, vendor_, 78);
  // Without a password the device takes the name the user is signed in to
  // the system with.
  WCHAR user[261] = {};
  DWORD size = 261;
  ASSERT_TRUE(GetUserNameW(user, &size));
  const std::string logon = vx::ToUtf8(user);
  for (const DWORD noPassword : {DWORD(0), DWORD(1)}) {
    SCOPED_TRACE(noPassword);
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"NoPassWord"), REG_DWORD,
                              reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&noPassword)), sizeof noPassword),
              DWORD(ERROR_SUCCESS));
    bool enabled = true;
    ui::ResetScript();
    ui::AnswerDialog({ui::SetCheck(999, false), ui::SetText(5500, u"erin"), ui::Do([&](HWND dialog) {
                        enabled = IsWindowEnabled(GetDlgItem(dialog, 5501)) != 0;
                        EXPECT_EQ(Text(dialog, 5501), u"");
                        if (enabled) SetDlgItemTextW(dialog, 5501, u"Owl-7");
                      }),
                      ui::Press(IDOK)});
    const std::vector<uint8_t> sent = Print();
    ASSERT_EQ(ui::Dialogs().size(), 1u);
    EXPECT_EQ(enabled, noPassword == 0);
    const std::string h(sent.begin(), sent.end());
    EXPECT_NE(h.find("@PJL SET INTERIMVALUE1=\"" + (noPassword ? logon : std::string("erin")) + "\""), std::string::npos)
        << h;
    EXPECT_NE(h.find(noPassword ? "@PJL SET INTERIMVALUE2=\"\"" : "@PJL SET INTERIMVALUE2=\"Owl-7\""), std::string::npos)
        << h;
  }
}

// The models that sign in with the logon name: the popup shows it in the
// login-name item in place of what is stored, by the model's rule, and the
// job carries it when the user leaves it.  The VX-C5040 takes the item by
// its role and fills only an empty one; the VX-C7060 takes it by name and
// puts the logon name over a stored one.
struct LogonCase {
  const char16_t* model;
  uint8_t role;        // the login-name item's role
  const char* stored;  // its stored answer
  bool logon;          // the popup shows the logon name, not the stored answer
};

class InterimLogonName : public InterimPrint, public ::testing::WithParamInterface<LogonCase> {
 protected:
  const char16_t* ModelName() const override { return GetParam().model; }
};

TEST_P(InterimLogonName, FillsTheLoginNameByTheModelsRule) {
  const LogonCase& c = GetParam();
  ASSERT_TRUE(Ctx_Current()->devCap->bCapUseDefaultLoginUserName);
  WCHAR logon[261] = {};
  DWORD size = 261;
  ASSERT_TRUE(GetUserNameW(logon, &size) && logon[0]);
  const std::u16string name(logon);

  const auto form = Form(c.stored);
  form->items[0].byRole = c.role;
  CtrlInfo_Write(printer_, 77, reinterpret_cast<const uint8_t*>(form.get()));
  ASSERT_EQ(MidSrv_StoreInterimUI(printer_, vendor_, form.get()), 1);
  MidSrv_WriteRenewalFlag(printer_, vendor_, 77);

  const std::u16string shown = c.logon ? name : vx::FromUtf8(c.stored);
  ui::ResetScript();
  ui::AnswerDialog({ui::Do([&](HWND dialog) { EXPECT_EQ(Text(dialog, 5500), shown); }), ui::SetCheck(999, false),
                    ui::SetText(5501, u"Tiger-42"), ui::Press(IDOK)});
  const std::vector<uint8_t> sent = Print();
  ASSERT_EQ(ui::Dialogs().size(), 1u);
  EXPECT_EQ(ui::Dialogs()[0].result, IDOK);
  const std::string h(sent.begin(), sent.end());
  EXPECT_NE(h.find("@PJL SET INTERIMVALUE1=\"" + vx::ToUtf8(shown) + "\"\r\n"), std::string::npos) << h;
}

INSTANTIATE_TEST_SUITE_P(SampleModels, InterimLogonName,
                         ::testing::Values(LogonCase{u"VX-C5040", 2, "", true},
                                           LogonCase{u"VX-C5040", 2, "carol", false},
                                           LogonCase{u"VX-C7060", 0, "carol", true}),
                         [](const ::testing::TestParamInfo<LogonCase>& info) {
                           std::string model = vx::ToUtf8(info.param.model);
                           model.erase(std::remove(model.begin(), model.end(), '-'), model.end());
                           return model + (info.param.stored[0] ? "_Stored" : "_Empty");
                         });

}  // namespace
