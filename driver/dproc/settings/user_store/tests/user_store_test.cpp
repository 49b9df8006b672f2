// The per-user store and the middle-server store of a printer on a
// temporary system root: save and load of every mapped field,
// what a missing or oversized value does, the enciphered sign-on token, the
// exact-size readers of the middle-server values, and the one printer key
// both stores stand on.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "cipher/tests/cipher_fixture.h"
#include "context/model_context.h"
#include "devcap/tests/devcap_fixture.h"
#include "middle_server/middle_server.h"
#include "records/by_feature/user_setting.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"
#include "test_printer.h"
#include "vx/module.h"
#include "vx/security.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "winreg.h"

using namespace cipher_test;

namespace {

// The last digit matters: AsUser builds the account name from the final character of the SID, so
// ...1001 becomes "user1" and ...1002 becomes "user2". A further SID needs another last digit.
constexpr const char* kUserA = "S-1-5-21-10-20-30-1001";
constexpr const char* kUserB = "S-1-5-21-10-20-30-1002";
constexpr const WCHAR* kVendor = u"VxVendor";

class UserStore : public KeyFileTest {
 protected:
  void SetUp() override {
    KeyFileTest::SetUp();
    ctx_ = std::make_unique<ModelContext>();
    ctx_->encryptionType = CipherType_Des;  // passwords still go out as AES
    ctx_->encKeyId = 3;
    cap_ = std::make_unique<CmnDevCap>();
    // With 1 here a load also reads the sign-on values and counts a missing host name as a
    // failure. A test that saves with singleSignOn 0 must therefore expect 0 from the load or
    // ignore its result.
    cap_->bCapSingleSignOn = 1;
    ctx_->devCap = cap_.get();
    // Differs from the 7 that Identity sets and from the 9 one test puts in, so a 2 after a load
    // can be traced to the cleared record.
    ctx_->defaultOEMDEV.nOutputMethod = 2;
    Ctx_SetCurrent(ctx_.get());
    printer_ = AddStandInPrinter("STORE");
    ASSERT_NE(printer_, nullptr);
    // A password must be deciphered under the printer that enciphered it. The test with several
    // handles moves this member along with the handle it works on.
    cipherPrinter_ = printer_;
    // HKEY_CURRENT_USER follows the user set here, so this call decides whose store the later
    // calls open.
    ASSERT_TRUE(vx::SetCurrentUser("user1", kUserA));
  }
  // Runs `work` as the user of `sid` (named after its last digit), then
  // switches back to the first user.
  template <class F>
  void AsUser(const char* sid, F work) {
    const std::string name = std::string("user") + sid[std::strlen(sid) - 1];
    ASSERT_TRUE(vx::SetCurrentUser(name, sid));
    // An ASSERT that fails inside `work` returns from the lambda and not from here, so the switch
    // back to the first user still happens.
    work();
    ASSERT_TRUE(vx::SetCurrentUser("user1", kUserA));
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    // ctx_ is destroyed with the fixture, after TearDown. Clearing the current pointer first
    // leaves none that points to a dead context.
    Ctx_SetCurrent(nullptr);
    KeyFileTest::TearDown();
  }

  // Copies the characters without a terminator and checks no size: the field must be zero
  // beforehand and longer than the text. It goes by bytes because fields of the packed record may
  // be unaligned.
  static void PutText(void* field, const std::u16string& text) { memcpy(field, text.c_str(), text.size() * 2); }
  // Stops at the first null character or after `chars` characters, so a field without a terminator
  // gives its full width and nothing behind it.
  static std::u16string GetText(const void* field, size_t chars) {
    std::u16string t;
    for (size_t i = 0; i < chars; ++i) {
      char16_t c;
      memcpy(&c, static_cast<const BYTE*>(field) + 2 * i, 2);
      if (!c) break;
      t.push_back(c);
    }
    return t;
  }
  // A password enciphered as the dialogs store it.
  void PutPassword(BYTE* field, size_t size, WORD* length, const std::u16string& text) {
    // Enciphering works in place and can lengthen the data, so the buffer has the full field size.
    // For example "pw+init" is 7 characters or 14 bytes and takes 16 bytes enciphered.
    std::vector<BYTE> b(size, 0);
    memcpy(b.data(), text.data(), text.size() * 2);
    const int32_t n = Cipher_EncryptPasswordBinary(cipherPrinter_, b.data(), DWORD(size), DWORD(text.size() * 2));
    ASSERT_GT(n, 0);
    memcpy(field, b.data(), size);
    // The length beside the field is that of the enciphered bytes, which deciphering needs, and
    // not that of the text.
    const WORD w = WORD(n);
    memcpy(length, &w, 2);
  }
  std::u16string GetPassword(const BYTE* field, size_t size, const WORD* length) {
    // Deciphering works in place as well, so it gets a copy and the record under test stays as it
    // is. A failure and an empty password both come back as an empty text.
    std::vector<BYTE> b(field, field + size);
    WORD n;
    memcpy(&n, length, 2);
    const int32_t plain = Cipher_DecryptPasswordBinary(cipherPrinter_, b.data(), n, DWORD(size));
    return plain > 0 ? GetText(b.data(), size_t(plain) / 2) : u"";
  }

  // An identity with every mapped field set, varied by `tag`.
  std::unique_ptr<OEMDEV> Identity(const std::u16string& tag) {
    // The record starts zeroed, which supplies the terminators that PutText leaves out.
    auto d = std::make_unique<OEMDEV>();
    d->nUserType = 1;
    PutText(d->szUserNameW, u"user-" + tag);
    PutPassword(d->byUserPass, sizeof d->byUserPass, &d->wUserPassLen, u"pw+" + tag);
    PutText(d->szDepartmentNameW, u"dept" + tag);
    PutPassword(d->byDepartmentPass, sizeof d->byDepartmentPass, &d->wDepartmentPassLen, u"dp" + tag);
    // A negative number tests the sign: -7 is stored as the DWORD 0xFFFFFFF9, and its low two
    // bytes, 0xFFF9, are -7 again when read into the 16-bit field.
    d->nUserServerSetting = -7;
    PutText(d->szSecurePrintID, u"id" + tag);
    PutPassword(d->bySecurePrintPass, sizeof d->bySecurePrintPass, &d->wSecurePrintPassLen, u"sp" + tag);
    PutPassword(d->byPassCopyPass, sizeof d->byPassCopyPass, &d->wPassCopyPassLen, u"pc" + tag);
    d->nOutputMethod = 7;
    PutText(d->szBoxFileName, u"file" + tag);
    PutText(d->szBoxNumber, u"12" + tag);
    d->nMidSrvUserType = 1;
    d->nSingleSignOn = 1;
    d->dwSecurityContextId = 0xABCD1234;
    unsigned seed = 0;
    // The seed makes tokens differ between tags. For "AL" it is 65 * 31 + 76 = 2091, whose low
    // byte is 43, so the token starts 43, 46, 49.
    for (char16_t c : tag) seed = seed * 31 + c;
    for (size_t i = 0; i < sizeof d->byMICToken; ++i) d->byMICToken[i] = BYTE(i * 3 + seed);
    return d;
  }

  // Opens without creating, so a wrong path or a subkey the store did not make shows up as a
  // failure. EXPECT is used because ASSERT needs a function returning void. The caller closes the
  // key.
  HKEY OpenUserKey(const std::u16string& sub) {
    WCHAR base[kPrinterUserKeyChars];
    EXPECT_TRUE(Cmn_BuildPrinterUserKey(printer_, kVendor, base, kPrinterUserKeyChars));
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (std::u16string(base) + u"\\" + sub).c_str(), 0, KEY_ALL_ACCESS, &k),
              ERROR_SUCCESS);
    return k;
  }

  std::unique_ptr<ModelContext> ctx_;
  std::unique_ptr<CmnDevCap> cap_;
  HANDLE printer_ = nullptr;
  HANDLE cipherPrinter_ = nullptr;  // the printer whose key the passwords use
  DevOption devOption_{};
};

// Two users save their identity for the same printer by its local name, a
// connection's "\\server\queue" name and a client-side-rendering name;
// each user reads back only their own values, and each name its own.
TEST_F(UserStore, EveryMappedFieldComesBackForEachUserAndPrinterName) {
  // Without this a load does not hand the stored method to the device mode, and the check for 7
  // below would fail.
  devOption_.OutputMethodPreserve = 1;
  ASSERT_TRUE(AddPrinterConnectionW(const_cast<LPWSTR>(u"\\\\SRV\\STORE Printer")));
  vx::test::AddClientSideRenderingPrinter(u"CSRHOST", u"{0042}", u"STORE Printer");
  // The printer key depends on how the printer was opened: the connection puts its server name and
  // the client-side-rendering name its host between the driver and the printer, while the local
  // name has neither. That keeps three stores apart for a queue of the same name.
  struct Name {
    const char16_t* open;  // null: the local printer
    const char16_t* tag;
    const char16_t* keyEnd;
  } names[] = {
      {nullptr, u"L", u"\\STORE Driver\\STORE Printer"},
      {u"\\\\SRV\\STORE Printer", u"S", u"\\STORE Driver\\SRV\\STORE Printer"},
      {u"CSR|CSRHOST\\{0042}", u"C", u"\\STORE Driver\\CSRHOST\\STORE Printer"},
  };
  std::vector<HANDLE> handles;
  for (const Name& n : names) {
    HANDLE h = printer_;
    if (n.open) {
      PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ACCESS_USE};
      EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(n.open), &h, &d)) << GetLastError();
    }
    handles.push_back(h);
    WCHAR key[kPrinterUserKeyChars];
    ASSERT_TRUE(Cmn_BuildPrinterUserKey(h, kVendor, key, kPrinterUserKeyChars));
    EXPECT_EQ(std::u16string(key), u"Software\\VxVendor" + std::u16string(n.keyEnd));
  }
  const char* sids[] = {kUserA, kUserB};
  const char* hosts[] = {"kdc-a.example", "kdc-b.example"};
  // Tags combine user and name: user 0 with name 0 gives "AL", user 1 with name 2 gives "BC". A
  // value from the wrong store is thus visible in its text.
  auto tagOf = [&](int u, size_t p) { return std::u16string(u ? u"B" : u"A") + names[p].tag; };
  for (int u = 0; u < 2; ++u)
    for (size_t p = 0; p < handles.size(); ++p) AsUser(sids[u], [&] {
        cipherPrinter_ = handles[p];
        auto saved = Identity(tagOf(u, p));
        // Six different ids, from 0xABCD1230 for user 0 and name 0 up to 0xABCD1235 for user 1 and
        // name 2 (1 * 3 + 2 = 5).
        saved->dwSecurityContextId = 0xABCD1230u + DWORD(u * 3 + p);
        EXPECT_EQ(UserStore_Save(handles[p], kVendor, saved.get(), &devOption_, 1), 1);
        if (p == 0) {
          auto d = std::make_unique<OEMDEV>();
          EXPECT_EQ(UserStore_Load(handles[p], kVendor, d.get(), 0, 1, nullptr, cap_.get(), &devOption_, nullptr), 0)
              << "no single-sign-on host name was stored yet, so that group is incomplete";
        }
        // UserStore_Save does not write the host name, so it is stored separately; the loads in
        // the second round need it to return 1.
        ASSERT_EQ(MidSrv_WriteSSOHostName(handles[p], kVendor, hosts[u], 256), 1);
      });
  // Reading waits until both users have saved under all three names. Stores that shared a key
  // would have overwritten one another by now and give a foreign tag.
  for (int u = 0; u < 2; ++u)
    for (size_t p = 0; p < handles.size(); ++p) AsUser(sids[u], [&] {
        const std::u16string t = tagOf(u, p);
        SCOPED_TRACE(vx::ToUtf8(t));
        cipherPrinter_ = handles[p];
        auto d = std::make_unique<OEMDEV>();
        // Starts at a value the load does not produce, so the 0 below proves that it was set.
        int loginUsed = 5;
        ASSERT_EQ(
            UserStore_Load(handles[p], kVendor, d.get(), 0, 1, &loginUsed, cap_.get(), &devOption_, nullptr), 1);
        EXPECT_EQ(loginUsed, 0);
        EXPECT_EQ(GetText(d->szUserNameW, 81), u"user-" + t);
        EXPECT_EQ(GetPassword(d->byUserPass, sizeof d->byUserPass, &d->wUserPassLen), u"pw+" + t);
        EXPECT_EQ(GetText(d->szDepartmentNameW, 13), u"dept" + t);
        EXPECT_EQ(GetPassword(d->byDepartmentPass, sizeof d->byDepartmentPass, &d->wDepartmentPassLen), u"dp" + t);
        // The unary plus makes a temporary copy. The EXPECT macros bind their arguments to
        // references, which a field of a packed record does not allow.
        EXPECT_EQ(+d->nUserServerSetting, -7);
        EXPECT_EQ(GetText(d->szSecurePrintID, 17), u"id" + t);
        EXPECT_EQ(GetPassword(d->bySecurePrintPass, sizeof d->bySecurePrintPass, &d->wSecurePrintPassLen),
                  u"sp" + t);
        EXPECT_EQ(GetPassword(d->byPassCopyPass, sizeof d->byPassCopyPass, &d->wPassCopyPassLen), u"pc" + t);
        EXPECT_EQ(+d->nOutputMethod, 7);
        EXPECT_EQ(GetText(d->szBoxFileName, 31), u"file" + t);
        EXPECT_EQ(GetText(d->szBoxNumber, 17), u"12" + t);
        EXPECT_EQ(+d->nUserType, 1);
        EXPECT_EQ(+d->nMidSrvUserType, 1);
        EXPECT_EQ(+d->nSingleSignOn, 1);
        EXPECT_EQ(+d->dwSecurityContextId, 0xABCD1230u + DWORD(u * 3 + p));  // all 32 bits
        auto expect = Identity(t);
        EXPECT_EQ(memcmp(d->byMICToken, expect->byMICToken, sizeof d->byMICToken), 0);
        char host[256];
        ASSERT_EQ(MidSrv_ReadSSOHostName(handles[p], kVendor, host, sizeof host), 1);
        EXPECT_STREQ(host, hosts[u]);
      });
  cipherPrinter_ = printer_;
  // Starts at 1 because handle 0 is printer_, which TearDown closes.
  for (size_t p = 1; p < handles.size(); ++p) ClosePrinter(handles[p]);
  // Each user's values are in that user's own hive.
  for (const char* sid : sids) {
    HKEY k = nullptr;
    // The same store seen from outside: under HKEY_USERS the user's SID takes the place that
    // HKEY_CURRENT_USER has for that user.
    const std::u16string path = vx::FromUtf8(sid) + u"\\Software\\VxVendor\\STORE Driver\\STORE Printer";
    EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, path.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS) << sid;
    RegCloseKey(k);
  }
  // The sign-on token is not kept in clear.
  HKEY auth = OpenUserKey(u"Authentication");
  BYTE raw[128] = {};
  DWORD type = 0, size = sizeof raw;
  ASSERT_EQ(RegQueryValueExW(auth, u"MICToken", nullptr, &type, raw, &size), ERROR_SUCCESS);
  RegCloseKey(auth);
  // User A is signed in again and the key is that of the local printer, so the stored token
  // belongs to the tag "AL".
  auto a = Identity(u"AL");
  EXPECT_EQ(size, 48u);
  // std::search returns the end of the range when nothing matches, so equality means that the
  // first 8 token bytes do not occur in the stored value.
  EXPECT_EQ(std::search(raw, raw + size, a->byMICToken, a->byMICToken + 8), raw + size);
}

// Models built with a DES "UI_Encryption", without the node and with AES:
// passwords are stored enciphered and come back after the printer is
// initialised a second time.
TEST_F(UserStore, StoredPasswordsSurviveASecondPrinterInitialisationOnEveryModel) {
  using devcap_test::Pairs;
  struct Case {
    const char* what;
    Pairs pairs;
    bool node;
  } cases[] = {{"DES", {{"Encryption", "DES"}, {"EncKeyID", "3"}}, true},
               {"no UI_Encryption", {}, false},
               {"AES", {{"Encryption", "AES"}}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = devcap_test::Build(c.node ? devcap_test::PairsNode("UI_Encryption", c.pairs) : std::string());
    ASSERT_NE(m->file, nullptr);
    // These settings are cleared so that the one loaded next comes from the model file of this
    // case and not from SetUp or an earlier case.
    ctx_->encryptionType = ctx_->encKeyId = ctx_->encModelId = 0;  // a context made for the model
    Cipher_LoadEncryptionSetting(m->file);
    // The pairs are looked at only when the node exists; the case without a node has an empty
    // list, where pairs[0] would be out of range.
    EXPECT_EQ(ctx_->encryptionType, c.node ? (c.pairs[0].second == "DES" ? CipherType_Des : CipherType_Aes) : 0);
    // Drops what an earlier case may have left on the printer, so that the first initialisation of
    // this case does not build on it. The result is ignored.
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"InitDataBackup"));
    ASSERT_EQ(SetUIAesKeyInfo_Impl(printer_), static_cast<DWORD>(ERROR_SUCCESS));
    auto saved = Identity(u"init");
    ASSERT_EQ(UserStore_Save(printer_, kVendor, saved.get(), &devOption_, 0), 1);
    // The second initialisation comes between save and load: it must leave the printer able to
    // decipher what was stored after the first.
    ASSERT_EQ(SetUIAesKeyInfo_Impl(printer_), static_cast<DWORD>(ERROR_SUCCESS));

    HKEY auth = OpenUserKey(u"Authentication");
    BYTE raw[256] = {};
    DWORD type = 0, size = sizeof raw;
    ASSERT_EQ(RegQueryValueExW(auth, u"UserPass", nullptr, &type, raw, &size), ERROR_SUCCESS);
    RegCloseKey(auth);
    const std::u16string plain = u"pw+init";
    const BYTE* p = reinterpret_cast<const BYTE*>(plain.data());
    // 7 characters are 14 bytes of text, and their enciphered form takes 16.
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(std::search(raw, raw + size, p, p + 4), raw + size) << "not stored in clear";

    auto d = std::make_unique<OEMDEV>();
    // The result is not checked: the save left out the sign-on group while the capability asks for
    // it, so the host name is missing. The passwords are read all the same.
    UserStore_Load(printer_, kVendor, d.get(), 0, 0, nullptr, cap_.get(), &devOption_, nullptr);
    EXPECT_EQ(GetPassword(d->byUserPass, sizeof d->byUserPass, &d->wUserPassLen), plain);
    EXPECT_EQ(GetPassword(d->bySecurePrintPass, sizeof d->bySecurePrintPass, &d->wSecurePrintPassLen), u"spinit");
    EXPECT_EQ(GetPassword(d->byPassCopyPass, sizeof d->byPassCopyPass, &d->wPassCopyPassLen), u"pcinit");
  }
}

TEST_F(UserStore, AnEmptyStoreGivesTheClearedRecordAndTheLogonName) {
  // The logon name is wanted in the first case, ruled out by `external` in the second and by
  // loginName 0 in the third. The method is the context's 2 when it is preserved; otherwise the 9
  // already in the device mode stays.
  struct Case {
    int external, loginName, preserve;
    bool logon;
    int method;
  } cases[] = {{0, 1, 1, true, 2}, {1, 1, 0, false, 9}, {0, 0, 1, false, 2}};
  for (const Case& c : cases) AsUser(c.external ? kUserB : kUserA, [&] {
    SCOPED_TRACE(c.external * 100 + c.loginName * 10 + c.preserve);
    devOption_.OutputMethodPreserve = SHORT(c.preserve);
    // Starts from a full record, so the empty fields checked below show that the load cleared them
    // and did not just find them empty.
    auto d = Identity(u"old");
    d->nOutputMethod = 9;
    int loginUsed = 0;
    EXPECT_EQ(UserStore_Load(printer_, kVendor, d.get(), c.external, c.loginName, &loginUsed, cap_.get(), &devOption_,
                             nullptr),
              0);
    EXPECT_EQ(loginUsed, c.logon ? 1 : 0);
    WCHAR logon[81] = {};
    DWORD n = 81;
    GetUserNameW(logon, &n);
    EXPECT_EQ(GetText(d->szUserNameW, 81), c.logon ? std::u16string(logon) : u"");
    EXPECT_EQ(+d->wUserPassLen, 0);
    EXPECT_EQ(+d->wSecurePrintPassLen, 0);
    EXPECT_EQ(+d->nUserServerSetting, 1);
    EXPECT_EQ(GetText(d->szSecurePrintID, 17), u"");
    EXPECT_EQ(GetText(d->szBoxFileName, 31), u"");
    EXPECT_EQ(+d->nOutputMethod, c.method);
    EXPECT_EQ(+d->nUserType, 1);  // public users not allowed without the device option
  });
}

TEST_F(UserStore, LoadingOverAJobKeepsWhatTheStoreLacks) {
  // Only the secure-print group is stored; the job's other values stay.
  auto stored = Identity(u"S");
  ASSERT_EQ(UserStore_Save(printer_, kVendor, stored.get(), &devOption_, 0), 1);
  WCHAR base[kPrinterUserKeyChars];
  ASSERT_TRUE(Cmn_BuildPrinterUserKey(printer_, kVendor, base, kPrinterUserKeyChars));
  for (const char16_t* sub : {u"Authentication", u"AccountTrack", u"PassCopy"})
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, (std::u16string(base) + u"\\" + sub).c_str()), ERROR_SUCCESS);
  auto job = Identity(u"J");
  // The result is 0 because three groups are gone, yet the stored secure-print values still
  // replace those of the job.
  ASSERT_EQ(UserStore_LoadOver(printer_, kVendor, job.get(), 0, 0, nullptr, cap_.get(), &devOption_, nullptr), 0);
  EXPECT_EQ(GetText(job->szUserNameW, 81), u"user-J");
  EXPECT_EQ(GetPassword(job->byUserPass, sizeof job->byUserPass, &job->wUserPassLen), u"pw+J");
  EXPECT_EQ(GetText(job->szDepartmentNameW, 13), u"deptJ");
  EXPECT_EQ(GetText(job->szSecurePrintID, 17), u"idS");
  EXPECT_EQ(GetPassword(job->bySecurePrintPass, sizeof job->bySecurePrintPass, &job->wSecurePrintPassLen), u"spS");
}

TEST_F(UserStore, OversizedValuesLeaveTheirFieldAndMarkTheGroup) {
  auto saved = Identity(u"ok");
  ASSERT_EQ(UserStore_Save(printer_, kVendor, saved.get(), &devOption_, 0), 1);
  // 200 bytes are more than a password field holds, so the reader refuses the value as a whole and
  // does not cut it.
  std::vector<BYTE> big(200, 0x41);
  HKEY auth = OpenUserKey(u"Authentication");
  ASSERT_EQ(RegSetValueExW(auth, u"UserPass", 0, REG_BINARY, big.data(), DWORD(big.size())), ERROR_SUCCESS);
  // With its terminator this is 402 bytes, against 162 for the 81 characters of the user name and
  // 34 for the 17 of the box number.
  std::u16string longName(200, u'n');
  ASSERT_EQ(RegSetValueExW(auth, u"UserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(longName.c_str()),
                           DWORD(longName.size() * 2 + 2)),
            ERROR_SUCCESS);
  RegCloseKey(auth);
  HKEY box = OpenUserKey(u"BoxNumber");
  ASSERT_EQ(RegSetValueExW(box, u"BoxNumberValue", 0, REG_SZ, reinterpret_cast<const BYTE*>(longName.c_str()),
                           DWORD(longName.size() * 2 + 2)),
            ERROR_SUCCESS);
  RegCloseKey(box);
  // The fields hold "job" values beforehand. UserStore_Load works from a cleared record, so a
  // refused value ends up empty and not as the old text.
  auto d = Identity(u"job");
  EXPECT_EQ(UserStore_Load(printer_, kVendor, d.get(), 0, 0, nullptr, cap_.get(), &devOption_, nullptr), 0);
  EXPECT_EQ(+d->wUserPassLen, 0);
  EXPECT_EQ(GetText(d->szUserNameW, 81), u"");
  EXPECT_EQ(GetText(d->szBoxNumber, 17), u"");
  // The other values of the same groups still came.
  EXPECT_EQ(GetText(d->szBoxFileName, 31), u"fileok");
  EXPECT_EQ(GetText(d->szSecurePrintID, 17), u"idok");
  EXPECT_EQ(+d->szUserNameW[80], 0);
}

// At a device reset the box values are read as far as their fields hold
// them: a longer value another program stored gives its beginning and is
// left as it is stored; a missing one is created empty.
TEST_F(UserStore, ResetReadsLongBoxValuesToTheirFieldAndKeepsThem) {
  ASSERT_EQ(UserStore_WriteOutputMethod(printer_, kVendor, 7), 1);
  const std::u16string longName(40, u'f');
  WCHAR base[kPrinterUserKeyChars];
  ASSERT_TRUE(Cmn_BuildPrinterUserKey(printer_, kVendor, base, kPrinterUserKeyChars));
  HKEY file = nullptr;
  // No box value has been saved in this test, so the subkey is created here; OpenUserKey would not
  // find it.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::u16string(base) + u"\\BoxFileName").c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &file, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(file, u"BoxFileNameValue", 0, REG_SZ, reinterpret_cast<const BYTE*>(longName.c_str()),
                           DWORD(longName.size() * 2 + 2)),
            ERROR_SUCCESS);
  auto d = std::make_unique<OEMDEV>();
  ASSERT_EQ(UserStore_ReloadOutputMethod(printer_, kVendor, d.get()), 1);
  EXPECT_EQ(+d->nOutputMethod, 7);
  // The field has 31 characters: 30 of the 40 stored ones and the terminator.
  EXPECT_EQ(GetText(d->szBoxFileName, 31), longName.substr(0, 30));
  EXPECT_EQ(GetText(d->szBoxNumber, 17), u"");
  WCHAR kept[64] = {};
  DWORD type = 0, size = sizeof kept;
  ASSERT_EQ(RegQueryValueExW(file, u"BoxFileNameValue", nullptr, &type, reinterpret_cast<BYTE*>(kept), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(kept), longName) << "the stored value stays";
  RegCloseKey(file);
  HKEY number = OpenUserKey(u"BoxNumber");
  ASSERT_NE(number, nullptr);
  // The query before has set `size` to the bytes it returned, so the full capacity must be given
  // again.
  size = sizeof kept;
  EXPECT_EQ(RegQueryValueExW(number, u"BoxNumberValue", nullptr, &type, reinterpret_cast<BYTE*>(kept), &size),
            ERROR_SUCCESS)
      << "a missing value is created";
  RegCloseKey(number);
}

TEST_F(UserStore, MiddleServerValuesHaveExactSizesUnderTheSamePrinterKey) {
  std::vector<BYTE> record(kInterimUISize, 0x5A);
  ASSERT_EQ(MidSrv_WriteInterimUI(printer_, kVendor, record.data()), 1);
  std::vector<BYTE> back(kInterimUISize, 0);
  ASSERT_EQ(MidSrv_ReadInterimUI(printer_, kVendor, back.data()), 1);
  EXPECT_EQ(back, record);

  HKEY k = nullptr;
  ASSERT_EQ(MidSrv_OpenKey(printer_, kVendor, &k), 1);
  // One byte short of the exact size, to show that the reader refuses a value that merely fits.
  ASSERT_EQ(RegSetValueExW(k, u"InterimUI", 0, REG_BINARY, record.data(), kInterimUISize - 1), ERROR_SUCCESS);
  const DWORD dword = 3;
  // Puts a REG_DWORD under the name first, so the type check further down shows that the writer
  // replaces the type along with the data.
  ASSERT_EQ(RegSetValueExW(k, u"RenewalFlag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), 4), ERROR_SUCCESS);
  RegCloseKey(k);
  std::fill(back.begin(), back.end(), 0);
  EXPECT_EQ(MidSrv_ReadInterimUI(printer_, kVendor, back.data()), 0);  // 4,471 bytes: missing
  // The buffer must stay zero, since a refused value may not leave part of its bytes behind.
  EXPECT_EQ(back, std::vector<BYTE>(kInterimUISize, 0));

  ASSERT_EQ(MidSrv_WriteRenewalFlag(printer_, kVendor, 9), 1);
  k = OpenUserKey(u"Middle Server Setting");  // the user store's own printer key
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExW(k, u"RenewalFlag", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));

  // A null output is accepted, so the call can serve to ask whether a count is stored.
  EXPECT_EQ(MidSrv_ReadUpdateCount(printer_, kVendor, nullptr), 0);
  ASSERT_EQ(MidSrv_WriteUpdateCount(printer_, kVendor, 12), 1);
  EXPECT_EQ(MidSrv_ReadUpdateCount(printer_, kVendor, nullptr), 1);
  // The user kind the store writes is the one the middle-server store reads.
  auto d = Identity(u"k");
  d->nMidSrvUserType = 0;
  ASSERT_EQ(UserStore_Save(printer_, kVendor, d.get(), &devOption_, 0), 1);
  // Starts at 7 so that the 0 below must have come from the store.
  DWORD kind = 7;
  ASSERT_EQ(MidSrv_ReadUserType(printer_, kVendor, &kind), 1);
  EXPECT_EQ(kind, 0u);
}

TEST_F(UserStore, BoxListAndSingleValues) {
  int16_t count = 0;
  EXPECT_EQ(UserStore_ReadBoxListNum(printer_, kVendor, &count), 0);
  // Writing accepts a negative count, stored as 0xFFFFFFFF. The reader takes the low 16 bits, sees
  // -1 and reports a failure.
  ASSERT_EQ(UserStore_WriteBoxListNum(printer_, kVendor, -1), 1);
  EXPECT_EQ(UserStore_ReadBoxListNum(printer_, kVendor, &count), 0);  // negative: a failure
  ASSERT_EQ(UserStore_WriteBoxListNum(printer_, kVendor, 2), 1);
  ASSERT_EQ(UserStore_ReadBoxListNum(printer_, kVendor, &count), 1);
  EXPECT_EQ(count, 2);
  // The index becomes part of the value name, here BoxListData1, and the commas are ordinary text
  // to the store.
  ASSERT_EQ(UserStore_WriteBoxListData(printer_, kVendor, 1, u"3,4,Box four"), 1);
  WCHAR text[260] = {};
  ASSERT_EQ(UserStore_ReadBoxListData(printer_, kVendor, 1, text, 260), 1);
  EXPECT_EQ(std::u16string(text), u"3,4,Box four");
  ASSERT_EQ(UserStore_WriteAuthType(printer_, kVendor, 4), 1);
  BYTE code = 0;
  ASSERT_EQ(UserStore_ReadAuthType(printer_, kVendor, &code), 1);
  EXPECT_EQ(code, 4);
}

}  // namespace
