// The device credentials stored per printer: what goes into printer data,
// and what the readers make of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "cipher/tests/cipher_fixture.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/device_values.h"
#include "test_printer.h"
#include "windows.h"
#include "winspool.h"

namespace {

// Runs with a model context that enciphers with AES under key 1. The store functions receive a
// printer and a value but no cipher, so they take the setting from the current context; a test
// changes it through ctx_.
class DeviceValues : public cipher_test::KeyFileTest {
 protected:
  void SetUp() override {
    KeyFileTest::SetUp();
    ctx_ = std::make_unique<ModelContext>();
    cap_ = std::make_unique<CmnDevCap>();
    ctx_->devCap = cap_.get();
    ctx_->encryptionType = CipherType_Aes;
    ctx_->encKeyId = 1;
    Ctx_SetCurrent(ctx_.get());
    vx::test::AddTestDriver(root_->path() + "/drv", u"VX-C Series");
    printer_ = vx::test::AddTestPrinter(u"Office", u"VX-C Series");
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    ClosePrinter(printer_);
    // The context borrows the capability block, and cap_ is destroyed before ctx_ because it is
    // declared after it. The link is cut here, and the context is withdrawn as the current one
    // before it goes.
    ctx_->devCap = nullptr;
    Ctx_SetCurrent(nullptr);
    KeyFileTest::TearDown();
  }
  // Returns the stored bytes as they are. A missing value gives an empty result, and so would one
  // longer than 256 bytes, because the read then fails.
  std::vector<BYTE> Raw(const WCHAR* name) {
    std::vector<BYTE> b(256);
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, b.data(), DWORD(b.size()), &needed) !=
        ERROR_SUCCESS)
      return {};
    b.resize(needed);
    return b;
  }
  static bool Contains(const std::vector<BYTE>& hay, const std::string& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
  }
  std::unique_ptr<ModelContext> ctx_;
  std::unique_ptr<CmnDevCap> cap_;
  HANDLE printer_ = nullptr;
};

// The five-character tag tells in which form an address was stored. Asking for the other tag
// converts it, adding or removing separators; an address of five pairs cannot be converted, and
// one without a tag matches neither form. An empty wanted form returns the stored text with its
// tag.
TEST_F(DeviceValues, MacAddressFormsByTagAndWantedForm) {
  struct Case {
    const char* stored;
    const char* wanted;
    const char* expect;  // "" = nothing, result 0
  } cases[] = {
      {"<BDC>0011223344AA", "<BDC>", "0011223344AA"},
      {"<BDC>0011223344AA", "<UI_>", "00-11-22-33-44-AA"},
      {"<UI_>00:11:22:33:44:aa", "<BDC>", "0011223344aa"},
      {"<UI_>00:11:22:33:44", "<BDC>", ""},
      {"<UI_>00:11:22:33:44:aa", "<UI_>", "00:11:22:33:44:aa"},
      {"0011223344AA", "<BDC>", ""},
      {"0011223344AA", "<UI_>", ""},
      {"<BDC>0011223344AA", "", "<BDC>0011223344AA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " as " + c.wanted);
    ASSERT_TRUE(DevCom_StoreMacAddress(printer_, c.stored));
    // Skipping five characters drops the tag, so the search is for the address itself.
    EXPECT_FALSE(Contains(Raw(u"MacAddress"), c.stored + 5));
    // The old text must be gone even when nothing is found, so the buffer starts out filled.
    char out[34] = "junk";
    std::string expect = c.expect;
    EXPECT_EQ(Bidi_GetStoredMacAddress(printer_, out, sizeof out, c.wanted), expect.empty() ? 0 : 1);
    EXPECT_EQ(std::string(out), expect);
  }
  // The output is cut to the buffer.
  ASSERT_TRUE(DevCom_StoreMacAddress(printer_, "<BDC>0011223344AA"));
  // Six bytes hold "00-11" and the terminator. The result is still 1, so a caller cannot tell from
  // it that the text was cut.
  char small[6];
  EXPECT_EQ(Bidi_GetStoredMacAddress(printer_, small, sizeof small, "<UI_>"), 1);
  EXPECT_STREQ(small, "00-11");
}

TEST_F(DeviceValues, CommunityAndDriverLoginAreKeptOnlyEnciphered) {
  // Without a stored community the installation's setting gives it; nothing
  // is written back.
  char community[82] = "junk";
  EXPECT_FALSE(Bidi_GetSnmpReadCommunity(printer_, community, sizeof community));
  EXPECT_STREQ(community, "");
  EXPECT_TRUE(Raw(u"SNMPReadCommunityName").empty());

  ASSERT_TRUE(DevCom_StoreSNMPCommunity(printer_, "s3cret-community"));
  EXPECT_FALSE(Contains(Raw(u"SNMPReadCommunityName"), "s3cret"));
  EXPECT_TRUE(Bidi_GetSnmpReadCommunity(printer_, community, sizeof community));
  EXPECT_STREQ(community, "s3cret-community");

  cap_->bCapRLVADriverUserPassword = 1;
  ASSERT_TRUE(DevCom_StoreDriverLogin(printer_, "drv-pa55word"));
  const std::vector<BYTE> raw = Raw(u"RelvaneDrvUserPass");
  // The whole structure is stored whatever the length of the password.
  ASSERT_EQ(raw.size(), sizeof(RelvaneDrvUserPass));
  EXPECT_FALSE(Contains(raw, "pa55"));
  char login[73] = "junk";
  // With -1 the cipher and key come from the current model; the explicit call below names the same
  // setting.
  EXPECT_EQ(Bidi_GetRelvaneDrvLogin(printer_, login, sizeof login, -1, 0, 0), 1);
  EXPECT_STREQ(login, "drv-pa55word");
  // The same with the setting given explicitly, and not at all when the
  // model does not let the driver log in with its own password.
  EXPECT_EQ(Bidi_GetRelvaneDrvLogin(printer_, login, sizeof login, CipherType_Aes, 1, 0), 1);
  EXPECT_STREQ(login, "drv-pa55word");
  cap_->bCapRLVADriverUserPassword = 0;
  EXPECT_EQ(Bidi_GetRelvaneDrvLogin(printer_, login, sizeof login, -1, 0, 0), 0);
  // A refusal empties the buffer, so the login read just before does not remain in it.
  EXPECT_STREQ(login, "");

  // A model that enciphers nothing stores none of them.
  ctx_->encryptionType = CipherType_None;
  EXPECT_FALSE(DevCom_StoreSNMPCommunity(printer_, "plain-community"));
  EXPECT_FALSE(DevCom_StoreMacAddress(printer_, "<UI_>00-11-22-33-44-55"));
  EXPECT_FALSE(DevCom_StoreDriverLogin(printer_, "plain"));
  EXPECT_FALSE(Contains(Raw(u"SNMPReadCommunityName"), "plain"));
}

TEST_F(DeviceValues, ReadingADwordCreatesNothing) {
  // A failed read must leave the caller's value alone, so 7 has to survive it.
  DWORD v = 7;
  EXPECT_EQ(DevCom_GetPrinterDWord(printer_, u"WakeOnCall", &v), 0);
  EXPECT_EQ(v, 7u);
  EXPECT_TRUE(Raw(u"WakeOnCall").empty());
  ASSERT_TRUE(DevCom_SetPrinterDWord(printer_, u"WakeOnCall", 3000));
  EXPECT_EQ(DevCom_GetPrinterDWord(printer_, u"WakeOnCall", &v), 1);
  EXPECT_EQ(v, 3000u);
  // A value of another size is no DWORD.
  BYTE two[2] = {1, 2};
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"NoPassWord"), REG_BINARY, two, 2);
  EXPECT_EQ(DevCom_GetPrinterDWord(printer_, u"NoPassWord", &v), 0);
}

}  // namespace
