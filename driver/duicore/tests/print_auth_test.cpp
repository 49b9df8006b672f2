// Authentication at print time: when the user is asked, what a failed
// verification says, the middle-server bookkeeping and single sign-on.  The
// popups and device conversations are scripted through the print-time
// services; message boxes through the window manager's answers.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <utility>
#include <vector>
#include <memory>
#include <string>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "model_defaults/model_defaults.h"
#include "edit_limits/edit_limits.h"
#include "model_texts/model_texts.h"
#include "qmd/qmd_file.h"
#include "qmdc/qmdc.h"
#include "limit_nodes.h"
#include "model_text_marks.h"
#include "sample_printer.h"
#include "temp_sysroot.h"
#include "checks/auth.h"
#include "job/job_data.h"
#include "job/print_services.h"
#include "checks/user_check.h"
#include "records/by_feature/user_setting.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

// What the user and the device answer.
struct Script {
  std::deque<int> popups;                             // popup answers
  std::deque<std::pair<int, std::string>> verifies;   // result code, error-detail name
  std::deque<std::pair<int, int>> signOns;            // answer, *result
  int kind = 0;                                       // authentication kind of the device
  int shown = 0, verifyCalls = 0, keyFetches = 0;
};
Script g;

int Popup(HMODULE, const char*, void*) {
  ++g.shown;
  if (g.popups.empty()) return 2;
  const int a = g.popups.front();
  g.popups.pop_front();
  return a;
}
int Verify(HANDLE, const char*, void*, OEMDEV*, DevOption*, char* detail, int chars, int, int, int, int, int, int) {
  ++g.verifyCalls;
  if (g.verifies.empty()) return 0;
  auto [code, name] = g.verifies.front();
  g.verifies.pop_front();
  std::strncpy(detail, name.c_str(), static_cast<size_t>(chars) - 1);
  return code;
}
int FetchKey(HANDLE, const char*, void*, OEMDEV*, DevOption*, int) { return ++g.keyFetches, 1; }
int SignOn(HANDLE, DevOption*, void*, const char*, int*, int* result) {
  if (g.signOns.empty()) return 1;
  auto [answer, why] = g.signOns.front();
  g.signOns.pop_front();
  *result = why;
  return answer;
}
int Kind(const void*) { return g.kind; }
int Reachable(HANDLE, DevOption*, void*, const char*, int*) { return 1; }

void Name(OptionRecord& r, uint32_t size, const char* keyword) {
  r.size = size;
  std::strncpy(r.keyword, keyword, sizeof r.keyword - 1);
}

class AuthFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* auth[] = {"DevUserAuthentic_Dis", "DevUserAuthentic_Engin", "DevUserAuthentic_InterSV", ""};
    const char* track[] = {"DevAccountTrack_Dis", "DevAccountTrack_Ena", ""};
    const char* sso[] = {"DevSSO_Dis", "DevSSO_Ena", ""};
    const char* simple[] = {"DisOpSimpleAuth", "EnaOpSimpleAuth", ""};
    const char* publicUser[] = {"DevPublicUserAccess_OK", "DevPublicUserAccess_NG", "DevPublicUserAccess_Ask", ""};
    for (int i = 0; i < 4; ++i) Name(public_[i].head, sizeof public_[i], publicUser[i]);
    for (int i = 0; i < 3; ++i) Name(simple_[i].head, sizeof simple_[i], simple[i]);
    for (int i = 0; i < 4; ++i) Name(auth_[i].head, sizeof auth_[i], auth[i]);
    for (int i = 0; i < 3; ++i) Name(track_[i].head, sizeof track_[i], track[i]);
    for (int i = 0; i < 3; ++i) Name(sso_[i].head, sizeof sso_[i], sso[i]);
    Name(table_[0].head, sizeof table_[0], "DevUserAuthentication");
    table_[0].list = &auth_[0].head;
    Name(table_[1].head, sizeof table_[1], "DevAccountTrack");
    table_[1].list = &track_[0].head;
    Name(table_[2].head, sizeof table_[2], "DevSingleSignOn");
    table_[2].list = &sso_[0].head;
    Name(table_[3].head, sizeof table_[3], "OpSimpleAuth");
    table_[3].list = &simple_[0].head;
    Name(table_[4].head, sizeof table_[4], "DevPublicUser");
    table_[4].list = &public_[0].head;
    Name(table_[5].head, sizeof table_[5], "");
    ctx_ = std::make_unique<ModelContext>();
    cap_ = std::make_unique<CmnDevCap>();
    ctx_->devCap = cap_.get();
    ctx_->deviceOptionTable = table_;
    before_ = Ctx_Current();
    Ctx_SetCurrent(ctx_.get());
    // The sample model's message texts.
    const std::u16string qmd = vx::WindowsPath(vx::test::SampleModuleDir() + "/VORDEX_D.QMD");
    QmdFile* file = Qmd_OpenFile(qmd.c_str(), u"VX-C4030");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(Qmd_LoadMessageStrFor(ctx_.get(), file), 1);
    Qmd_Close(file);

    g = Script{};
    UdcPrintServices s{};
    s.popup = Popup;
    s.verifyAndEncryptKey = Verify;
    s.getEncryptionKey = FetchKey;
    s.singleSignOn = SignOn;
    s.deviceAuthKind = Kind;
    s.isCommunicate = Reachable;
    Udc_SetPrintServices(s);
    vx::ui::ResetScript();

    std::memset(&dev_, 0, sizeof dev_);
    std::memset(&opt_, 0, sizeof opt_);
    job_.userKey = u"Software\\T\\VX-C Series\\Desk";
    job_.dev = &dev_;
    job_.devOption = &opt_;
    job_.procModule = reinterpret_cast<HMODULE>(1);
    job_.com = &com_;
  }
  void TearDown() override {
    Udc_SetPrintServices(Udc_DefaultPrintServices());
    Qmd_FreeMessageStrFor(ctx_.get());
    Ctx_SetCurrent(before_);
    EXPECT_EQ(vx::ui::PendingMessageBoxAnswers(), 0u);
  }
  // User authentication by the device, checked before printing at a typed
  // address; `popup` is the setting that asks the user at print time.
  void DeviceAuth(bool popup) {
    cap_->bCapUserAuthentication2 = 1;
    opt_.nOptionChoice[0] = 1;
    opt_.VerifyAuthentic = 1;
    opt_.PopupAuthenticDlg = popup ? 1 : 0;
    opt_.byAcquisitionTarget = 2;
    std::memcpy(opt_.szAcquisitionAddress, u"192.0.2.7", 20);
  }

  vx::test::TempSysRoot root_;
  DeviceOptionValue auth_[4], track_[3], sso_[3], simple_[3], public_[4];
  DeviceOptionEntry table_[6];
  std::unique_ptr<ModelContext> ctx_;
  std::unique_ptr<CmnDevCap> cap_;
  ModelContext* before_ = nullptr;
  OEMDEV dev_;
  DevOption opt_;
  uint8_t com_[64] = {};
  AuthJob job_;
};

TEST_F(AuthFlow, ADeviceWithoutAuthenticationPassesAndGetsTheKey) {
  EXPECT_EQ(Udc_RunAuthFlow(job_), IDOK);
  EXPECT_EQ(g.shown, 0);
  EXPECT_EQ(g.keyFetches, 1);
}

TEST_F(AuthFlow, NoAddressMeansNothingIsVerified) {
  DeviceAuth(false);
  opt_.szAcquisitionAddress[0] = 0;
  EXPECT_EQ(Udc_RunAuthFlow(job_), IDOK);
  EXPECT_EQ(g.verifyCalls, 0);
  EXPECT_EQ(g.keyFetches, 1);
}

// The popup until the device takes what the user typed, or the user gives up.
TEST_F(AuthFlow, PopupAnswersAndFailedVerifications) {
  struct Case {
    const char* what;
    std::deque<int> popups;
    std::deque<std::pair<int, std::string>> verifies;
    std::deque<int> boxes;
    int result, shown, verifyCalls, keyFetches;
  } cases[] = {
      {"cancelled", {2}, {}, {}, IDCANCEL, 1, 0, 0},
      {"verified at once", {1}, {{0, ""}}, {}, IDOK, 1, 1, 0},
      {"wrong account, tried again", {1, 1}, {{5, "AuthIllegalAccount"}, {0, ""}}, {IDYES}, IDOK, 2, 2, 0},
      {"wrong account, given up", {1}, {{5, "AuthIllegalAccount"}}, {IDNO}, IDCANCEL, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g = Script{};
    g.popups = c.popups;
    g.verifies = c.verifies;
    vx::ui::ResetScript();
    for (int b : c.boxes) vx::ui::AnswerMessageBox(b);
    DeviceAuth(true);
    EXPECT_EQ(Udc_RunAuthFlow(job_), c.result);
    EXPECT_EQ(g.shown, c.shown);
    EXPECT_EQ(g.verifyCalls, c.verifyCalls);
    EXPECT_EQ(g.keyFetches, c.keyFetches);
    ASSERT_EQ(vx::ui::MessageBoxes().size(), c.boxes.size());
    if (!c.boxes.empty()) {
      const auto& box = vx::ui::MessageBoxes()[0];
      EXPECT_EQ(box.caption, u"VX-C Series");
      EXPECT_EQ(box.text,
                u"The user name is not registered on the printer.\nDo you want to enter the user information again?");
      EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONINFORMATION | MB_YESNO));
    }
  }
}

TEST_F(AuthFlow, FailedVerificationWithoutPopupRefusesWithItsMessage) {
  DeviceAuth(false);
  g.verifies = {{5, "AuthIllegalPassword"}};
  EXPECT_EQ(Udc_RunAuthFlow(job_), IDCANCEL);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text, u"The password is not correct.\nThe job was not printed.");
  EXPECT_EQ(vx::ui::MessageBoxes()[0].type, static_cast<UINT>(MB_ICONINFORMATION | MB_OK));
  EXPECT_EQ(g.keyFetches, 0);
}

// A changed server count resets the simple-authentication state once; an
// unchanged one leaves both stored user kinds alone.
TEST_F(AuthFlow, MiddleServerCountResetsTheUserKindsOnce) {
  cap_->bCapUserAuthentication2 = cap_->bCapInterimAuthenticSetting = 1;
  opt_.nOptionChoice[0] = 2;  // the middle server
  const std::u16string& key = job_.userKey;
  Udc_WriteUserDword(key, u"\\Authentication", u"AuthType", 4);
  Udc_WriteUserDword(key, u"\\Authentication", u"UserType", 1);
  Udc_WriteUserDword(key, u"\\Middle Server Setting", u"UserType", 1);
  Udc_WriteUserDword(key, u"\\Middle Server Setting", u"UpdateCount", 7);
  Udc_WriteUserDword(key, u"\\Middle Server Setting", u"LastUpdateCount", 3);
  reinterpret_cast<uint8_t*>(&dev_)[7552] = 1;
  EXPECT_EQ(Udc_RunAuthFlow(job_), IDOK);
  EXPECT_EQ(Udc_ReadUserDword(key, u"\\Middle Server Setting", u"LastUpdateCount", 0), 7u);
  EXPECT_EQ(Udc_ReadUserDword(key, u"\\Authentication", u"UserType", 9), 0u);
  EXPECT_EQ(Udc_ReadUserDword(key, u"\\Middle Server Setting", u"UserType", 9), 0u);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&dev_)[7552], 0);

  Udc_WriteUserDword(key, u"\\Authentication", u"UserType", 1);
  reinterpret_cast<uint8_t*>(&dev_)[7552] = 1;
  EXPECT_EQ(Udc_RunAuthFlow(job_), IDOK);
  EXPECT_EQ(Udc_ReadUserDword(key, u"\\Authentication", u"UserType", 9), 1u);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&dev_)[7552], 1);
}

// A device that is marked reachable has its authentication kind stored as
// the mode the next document start reads: 2 to 6 as they are, any other
// kind as 1.
TEST_F(AuthFlow, DeviceKindIsStoredAsTheNextJobsMode) {
  cap_->bCapUserAuthentication2 = cap_->bCapInterimAuthenticSetting = 1;
  opt_.nOptionChoice[0] = 1;
  const uint16_t marked = 1;
  std::memcpy(reinterpret_cast<uint8_t*>(&opt_) + 560, &marked, 2);
  const std::pair<int, DWORD> cases[] = {{1, 1}, {2, 2}, {4, 4}, {6, 6}, {7, 1}, {200, 1}};
  for (const auto& [kind, stored] : cases) {
    SCOPED_TRACE(kind);
    g.kind = kind;
    Udc_WriteUserDword(job_.userKey, u"\\Authentication", u"AuthType", 99);
    EXPECT_EQ(Udc_RunAuthFlow(job_), IDOK);
    EXPECT_EQ(Udc_ReadUserDword(job_.userKey, u"\\Authentication", u"AuthType", 0), stored);
  }
  // An unknown kind leaves the stored mode alone.
  g.kind = 0;
  EXPECT_EQ(Udc_RunAuthFlow(job_), IDOK);
  EXPECT_EQ(Udc_ReadUserDword(job_.userKey, u"\\Authentication", u"AuthType", 0), 1u);
}

// A failed single sign-on offers the popup; Yes shows it even with the
// popup setting off, No refuses the job.
TEST_F(AuthFlow, FailedSingleSignOnOffersThePopup) {
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer);
    g = Script{};
    g.signOns = {{0, 1}};
    g.popups = {1};
    vx::ui::ResetScript();
    vx::ui::AnswerMessageBox(answer);
    cap_->bCapUserAuthentication2 = 1;
    cap_->bCapSingleSignOn = 1;
    opt_.nOptionChoice[0] = 1;
    opt_.nOptionChoice[2] = 1;  // DevSSO_Ena
    dev_.nSingleSignOn = 1;
    EXPECT_EQ(Udc_RunAuthFlow(job_), answer == IDYES ? IDOK : IDCANCEL);
    EXPECT_EQ(g.shown, answer == IDYES ? 1 : 0);
    ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
    EXPECT_EQ(vx::ui::MessageBoxes()[0].text, u"Single sign-on failed. Do you want to enter the user information?");
    EXPECT_EQ(dev_.nSingleSignOn, answer == IDYES ? 0 : 1);
  }
}

// A single sign-on that fails for another reason than the two the printer
// names says that the printer did not take the user information, and the
// job stops; the user is not offered the popup.
TEST_F(AuthFlow, SingleSignOnFailingOtherwiseSaysThePrinterDidNotTakeTheUser) {
  for (int why : {0, 3, 7}) {
    SCOPED_TRACE(why);
    g = Script{};
    g.signOns = {{0, why}};
    vx::ui::ResetScript();
    cap_->bCapUserAuthentication2 = 1;
    cap_->bCapSingleSignOn = 1;
    opt_.nOptionChoice[0] = 1;
    opt_.nOptionChoice[2] = 1;  // DevSSO_Ena
    dev_.nSingleSignOn = 1;
    EXPECT_EQ(Udc_RunAuthFlow(job_), IDCANCEL);
    EXPECT_EQ(g.shown, 0);
    ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
    EXPECT_EQ(vx::ui::MessageBoxes()[0].text, u"The printer did not accept the user information.");
    EXPECT_EQ(vx::ui::MessageBoxes()[0].type, static_cast<UINT>(MB_ICONINFORMATION | MB_OK));
  }
}

// A popup the settings module cannot show (missing, or failing to open)
// stops the job as a cancel would, but the user is told why, in the model's
// words (marked here) with the popup's name.
TEST_F(AuthFlow, APopupThatCannotBeShownStopsTheJobWithANotice) {
  ASSERT_NE(TextBlock_Alloc(&ctx_->messageStrBlock), nullptr);
  const std::u16string notice = vx::test::MarkModelText(638, vx::test::ModelTexts::kMessages, u"%s cannot be shown.");
  ASSERT_FALSE(notice.empty());
  for (int answer : {0, kPopupNotShown}) {
    SCOPED_TRACE(answer);
    g = Script{};
    g.popups = {answer};
    vx::ui::ResetScript();
    DeviceAuth(true);
    EXPECT_EQ(Udc_RunAuthFlow(job_), IDCANCEL);
    EXPECT_EQ(g.verifyCalls, 0);
    ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
    const auto& box = vx::ui::MessageBoxes()[0];
    EXPECT_EQ(box.caption, u"VX-C Series");
    EXPECT_EQ(box.text, u"Popup_UserAuthenticDlg cannot be shown.");
  }
  // A user's own cancel needs no notice.
  g = Script{};
  g.popups = {2};
  vx::ui::ResetScript();
  EXPECT_EQ(Udc_RunAuthFlow(job_), IDCANCEL);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
  TextBlock_Free(&ctx_->messageStrBlock);
}

// When the secure-print popup is shown at document start.
TEST_F(AuthFlow, SecurePrintPopupIsShownWhenTheEntryIsMissing) {
  struct Case {
    const char* what;
    bool popupSetting, reachable, fixed;
    BYTE method;
    const char16_t* id;
    WORD passLength;
    int needed;
    int16_t modeChoice = 0;  // 0 the printer takes an ID only, 1 an ID and a password
  } cases[] = {
      {"popup setting, secure print chosen, entry present", true, true, false, 3, u"1234", 8, 1},
      {"popup setting, fixed secure print, normal print chosen", true, false, true, 1, u"1234", 8, 1},
      {"popup setting, normal print", true, true, false, 1, u"", 0, 0},
      {"no popup setting, id missing", false, true, false, 3, u"", 8, 1},
      {"no popup setting, ID and password asked, password missing", false, true, false, 3, u"1234", 0, 1, 1},
      {"no popup setting, ID only, no password needed", false, true, false, 3, u"1234", 0, 0, 0},
      {"no popup setting, entry present", false, true, false, 3, u"1234", 8, 0},
      {"no popup setting, device not reachable", false, false, false, 3, u"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(&dev_, 0, sizeof dev_);
    std::memset(&opt_, 0, sizeof opt_);
    opt_.PopupUserSettingDlg = c.popupSetting;
    opt_.nAutoAcquisition = c.reachable;
    opt_.FixSecurePrint = c.fixed;
    cap_->nCapFixSecurePrint = c.fixed ? 1 : 0;
    dev_.nOutputMethod = c.method;
    std::memcpy(dev_.szSecurePrintID, c.id, std::char_traits<char16_t>::length(c.id) * 2);
    dev_.wSecurePrintPassLen = c.passLength;
    opt_.SecurePrintModeChoice = c.modeChoice;
    EXPECT_EQ(Udc_NeedsSecurityPopup(nullptr, &opt_, &dev_), c.needed);
  }
}

// The administrator's fixed settings of the printer decide over the device
// options: with the output method among them, secure print is not forced and
// the job chosen for normal print asks for no secure-print entry.
TEST_F(AuthFlow, FixedOutputMethodOfThePrinterLeavesSecurePrintFree) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  HANDLE printer = env.Add(u"Fixed Desk");
  ASSERT_NE(printer, nullptr);
  Ctx_SetCurrent(ctx_.get());
  opt_.PopupUserSettingDlg = 1;
  opt_.FixSecurePrint = 1;
  cap_->nCapFixSecurePrint = 1;
  dev_.nOutputMethod = 1;
  struct Case {
    const char* what;
    const char* fixedKey;  // null: no record stored
    int needed;
  } cases[] = {
      {"no fixed settings", nullptr, 1},
      {"other settings fixed", "Copies", 1},
      {"output method fixed", "OutputMethod", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeletePrinterDataW(printer, const_cast<LPWSTR>(u"DD-FixSetting"));
    if (c.fixedKey) {
      FixSettingRecord record{};
      record.count = 1;
      std::memcpy(record.entries[0].key, c.fixedKey, std::strlen(c.fixedKey));
      ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"DD-FixSetting"), REG_BINARY,
                                reinterpret_cast<BYTE*>(&record), sizeof record),
                static_cast<DWORD>(ERROR_SUCCESS));
    }
    EXPECT_EQ(Udc_IsFixSecurePrint(printer, &opt_), c.needed == 1);
    EXPECT_EQ(Udc_NeedsSecurityPopup(printer, &opt_, &dev_), c.needed);
  }
}

// The user-setting record of a job: the public user only where the device
// admits one ("OK"); a user kind the store holds stands over the job's, and
// the job's stands where the store holds none.
TEST_F(AuthFlow, UserSettingRecordAdmitsThePublicUserOnlyWithTheOkOption) {
  static int storedKind = -1;  // -1: the store holds none
  UdcPrintServices s = Udc_DefaultPrintServices();
  s.loadUserStore = [](HANDLE, const char16_t*, OEMDEV* dev, int, int, int*, const CmnDevCap*, const DevOption*,
                       const DeviceOptionEntry*) {
    if (storedKind >= 0) {
      auto* raw = reinterpret_cast<uint8_t*>(dev);
      raw[7552] = static_cast<uint8_t>(storedKind);
      raw[8076] = static_cast<uint8_t>(storedKind);
    }
    return 1;
  };
  Udc_SetPrintServices(s);
  struct Case {
    const char* what;
    int publicChoice;  // index into the DevPublicUser options
    int stored;
    uint8_t kind;
  } cases[] = {
      {"public user admitted", 0, -1, 0},
      {"public user refused", 1, -1, 1},
      {"neither admitted nor refused", 2, -1, 1},
      {"the store's recorded user over the job's public one", 0, 1, 1},
  };
  for (const Case& c : cases) {
    storedKind = c.stored;
    opt_.nOptionChoice[4] = c.publicChoice;
    reinterpret_cast<uint8_t*>(&dev_)[7552] = 0;
    reinterpret_cast<uint8_t*>(&dev_)[8076] = 0;
    uint8_t rec[kUserSettingRecordBytes];
    Udc_BuildUserSettingRecord(nullptr, u"T", dev_, opt_, rec);
    EXPECT_EQ(rec[0], c.kind) << c.what;
    EXPECT_EQ(rec[kUserSettingSimpleAuthAt], c.kind) << c.what;
  }
  Udc_SetPrintServices(Udc_DefaultPrintServices());
}

// The box name and number are checked against the model's limits; without
// the settings module they count as valid.
TEST_F(AuthFlow, BoxFieldsAgainstTheModelsLimits) {
  static std::string asked;
  static const char* failing = nullptr;
  UdcPrintServices s{};
  s.checkString = [](HMODULE, const char* keyword, const char16_t* text, int max, HANDLE) {
    asked += std::string(keyword) + ":" + std::to_string(max) + ":" + std::to_string(text[max]) + " ";
    return failing && std::string(failing) == keyword ? 0 : 1;
  };
  s.checkMinMax = [](HMODULE, const char* keyword, const char16_t*, HANDLE) {
    asked += std::string(keyword) + ":range ";
    return failing && std::string(failing) == "range" ? 0 : 1;
  };
  Udc_SetPrintServices(s);
  for (int i = 0; i < 31; ++i) dev_.szBoxFileName[i] = u'N';
  for (int i = 0; i < 17; ++i) dev_.szBoxNumber[i] = u'7';
  HMODULE u = reinterpret_cast<HMODULE>(1);
  EXPECT_EQ(Udc_CheckBoxFields(&dev_, nullptr, u), 1);
  EXPECT_EQ(asked, "BoxFileName:30:0 BoxNum:16:0 BoxNum:range ");
  for (const char* f : {"BoxFileName", "BoxNum", "range"}) {
    failing = f;
    EXPECT_EQ(Udc_CheckBoxFields(&dev_, nullptr, u), 0) << f;
  }
  failing = nullptr;
  Udc_SetPrintServices(Udc_DefaultPrintServices());
  EXPECT_EQ(Udc_CheckBoxFields(&dev_, nullptr, nullptr), 1);
}

// The recipient's user name is held to the limit row of the module's own
// model: length in characters, the characters the model refuses; an empty
// name and a model without the row pass.
TEST(RecipientName, HeldToTheOwnModelsLimitRow) {
  vx::test::TempSysRoot root;
  ModelInstanceSlot slot{};
  void* block = CtxHeap_Alloc(Ctx_BlockBytes());
  slot.context = static_cast<ModelContext*>(block);
  Ctx_InitDefaults(&slot);
  ModelContext* before = Ctx_Current();
  Ctx_SetCurrent(slot.context);
  const std::u16string name(81, u'n');
  EXPECT_TRUE(Udc_RecipientNameFits(name.c_str())) << "no row: no limit";

  // Characters, 1 to 8 of them; '"' refused; the filter check.
  const qmdc::Bytes bytes = qmdc::CompileText("layout nodes\nleading\nnode \"RecipientUserName\" raw=" +
                                              vx::test::RecipientNameLimitHex() + "\nend\n");
  QmdFile* file = Qmd_OpenImage(bytes.data(), bytes.size(), u"");
  ASSERT_NE(file, nullptr);
  CmnDevCap cap{};
  TBLimit_Load(file, &cap);
  struct Case {
    const char16_t* name;
    bool fits;
  } cases[] = {{u"alice", true}, {u"12345678", true}, {u"123456789", false}, {u"al\"ce", false}, {u"", true}};
  for (const Case& c : cases) EXPECT_EQ(Udc_RecipientNameFits(c.name), c.fits) << vx::ToUtf8(c.name);

  TBLimit_Free();
  Qmd_Close(file);
  Ctx_SetCurrent(before);
  Ctx_Release(&slot);
  CtxHeap_Free(block);
}

// The middle-server items that simple authentication fills: by their flags
// or by their labels, only items of the kinds that take a text.
TEST_F(AuthFlow, SimpleAuthenticationItemsTakeTheLogonName) {
  struct Item {
    const char* label;
    uint8_t kind, flag;
  };
  auto record = [](std::initializer_list<Item> items) {
    std::vector<uint8_t> r(4472, 0);
    const uint16_t n = static_cast<uint16_t>(items.size());
    std::memcpy(r.data() + 36, &n, 2);
    size_t i = 0;
    for (const Item& it : items) {
      uint8_t* at = r.data() + 40 + i++ * 440;
      std::strncpy(reinterpret_cast<char*>(at), it.label, 31);
      at[32] = it.kind;
      at[33] = it.flag;
      std::memcpy(at + 36, "old", 3);
      at[438] = at[439] = 0xFF;
    }
    return r;
  };
  auto value = [](const std::vector<uint8_t>& r, size_t i) {
    const uint8_t* at = r.data() + 40 + i * 440;
    return std::make_pair(std::string(reinterpret_cast<const char*>(at + 36)), at[438] | at[439] << 8);
  };
  opt_.nOptionChoice[3] = 1;
  cap_->bCapSimpleAuthentication = 1;
  auto r = record({{"", 1, 2}, {"", 9, 3}, {"", 5, 2}, {"", 10, 1}});
  Udc_FillSimpleAuthItems(r.data(), nullptr, &opt_, u"alice");
  EXPECT_EQ(value(r, 0), std::make_pair(std::string("alice"), 5));
  EXPECT_EQ(value(r, 1), std::make_pair(std::string(""), 0));
  EXPECT_EQ(value(r, 2), std::make_pair(std::string("old"), 0xFFFF));  // a kind without text
  EXPECT_EQ(value(r, 3), std::make_pair(std::string("old"), 0xFFFF));  // a flag without a rule

  cap_->bCapSimpleAuthentication = 0;
  cap_->bCapUserAuthentic_NoPassWord = 1;
  cap_->nCapUserAuthentic_NoPassWordType = 2;
  std::strcpy(cap_->szCapUseDefaultLoginControlID, "UsrName");
  std::strcpy(cap_->szCapUseDefaultPassWordControlID, "UsrPass");
  r = record({{"UsrPass", 10, 0}, {"UsrName", 1, 0}, {"Other", 1, 0}});
  Udc_FillSimpleAuthItems(r.data(), nullptr, &opt_, u"b\u00f6b");
  EXPECT_EQ(value(r, 0), std::make_pair(std::string(""), 0));
  EXPECT_EQ(value(r, 1), std::make_pair(std::string("b\xc3\xb6" "b"), 4));
  EXPECT_EQ(value(r, 2).second, 0xFFFF);

  // Without the device option nothing changes.
  opt_.nOptionChoice[3] = 0;
  r = record({{"UsrName", 1, 0}});
  Udc_FillSimpleAuthItems(r.data(), nullptr, &opt_, u"alice");
  EXPECT_EQ(value(r, 0).second, 0xFFFF);
}

}  // namespace
