// The credential cipher wrappers on a printer of a temporary system root:
// key choice by the model's encryption type, the printer's key material, the
// buffer rules, and the encryption setting read from the model database.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "cipher/ciphra.h"
#include "cipher_fixture.h"
#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/tests/devcap_fixture.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"

using namespace cipher_test;

namespace {

class CipherWrappers : public KeyFileTest {
 protected:
  void SetUp() override {
    KeyFileTest::SetUp();
    ctx_ = std::make_unique<ModelContext>();
    Ctx_SetCurrent(ctx_.get());
    printer_ = AddStandInPrinter("KEY");
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    Ctx_SetCurrent(nullptr);
    KeyFileTest::TearDown();
  }

  void Model(int32_t type, int32_t keyId, int32_t modelId) {
    ctx_->encryptionType = type;
    ctx_->encKeyId = keyId;
    ctx_->encModelId = modelId;
  }
  void SetMaterial(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"InitDataBackup"), REG_BINARY,
                              const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  bool HasMaterial() {
    DWORD type = 0, needed = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(u"InitDataBackup"), &type, nullptr, 0, &needed);
    return needed != 0;
  }
  std::vector<BYTE> Text(const char* text, size_t size) {
    std::vector<BYTE> b(size, 0);
    memcpy(b.data(), text, std::min(strlen(text), size));
    return b;
  }
  // AES over `text` with a key text, as the reference.
  std::string AesRef(const char* text, const uint8_t* keyText, int32_t keyId = 0, int32_t subId = 0) {
    std::vector<BYTE> b = Text(text, 96);
    uint32_t out = 0;
    const uint32_t length = static_cast<uint32_t>(strlen(text));
    EXPECT_TRUE(Ciphra_AesEncryptWithKeyText(b.data(), length, keyText, &out, keyId, subId));
    return ToHex(b.data(), out);
  }

  std::unique_ptr<ModelContext> ctx_;
  HANDLE printer_ = nullptr;
};

const uint8_t* Builtin() { return reinterpret_cast<const uint8_t*>("12345678901234567890"); }

}  // namespace

TEST_F(CipherWrappers, DesPasswordForm) {
  Model(CipherType_Des, 3, 0);
  auto b = Text("abcde", 73);
  ASSERT_EQ(Cipher_EncryptPassword(printer_, b.data(), 73), 72);
  EXPECT_EQ(b[72], 0);
  // The cipher text is the text filled with "+" to 64 bytes and one block of
  // padding, under DES key 3's first entry.
  std::vector<uint8_t> expect(72, '+');
  memcpy(expect.data(), "abcde", 5);
  memset(expect.data() + 64, 8, 8);
  uint8_t key[8];
  Ciphra_DesKeyUnpack(key, Hex("0123456789abcdef").data());
  Ciphra_DesEcb(key, expect.data(), 72, true);
  EXPECT_EQ(ToHex(b.data(), 72), ToHex(expect.data(), 72));
  EXPECT_EQ(Cipher_DecryptPassword(printer_, b.data(), 72, 73), 5);
  EXPECT_STREQ(reinterpret_cast<char*>(b.data()), "abcde");
  for (size_t i = 5; i < 73; ++i) EXPECT_EQ(b[i], 0) << i;

  struct Case {
    std::string text;
    DWORD size;
    int32_t cipher;
    std::string back;
  } cases[] = {
      {"abcde", 71, 0, ""},                          // no room: refused, text kept
      {"ab+cd", 73, 72, "ab+cd"},                    // a "+" inside comes back whole
      {"+a++b", 73, 72, "+a++b"},
      {std::string(64, 'x'), 72, 72, std::string(64, 'x')},
      {std::string(65, 'y'), 120, 0, ""},            // longer than the form: refused, not cut
  };
  for (const Case& c : cases) {
    auto t = Text(c.text.c_str(), c.size);
    ASSERT_EQ(Cipher_EncryptPassword(printer_, t.data(), c.size), c.cipher) << c.text;
    if (c.cipher == 0) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(t.data())), c.text);
      continue;
    }
    EXPECT_EQ(Cipher_DecryptPassword(printer_, t.data(), 72, c.size), static_cast<int32_t>(c.back.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t.data())), c.back);
  }
}

TEST_F(CipherWrappers, UnknownKeysAreRefusedAndBadLengthsNeverReadPastTheBuffer) {
  // DES key 9 and AES key text 200 are not in the key file.
  for (auto [type, keyId] : {std::pair{CipherType_Des, 9}, std::pair{CipherType_Aes, 200}}) {
    Model(type, keyId, 0);
    auto b = Text("secret", 96);
    EXPECT_EQ(Cipher_EncryptPassword(printer_, b.data(), 96), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(b.data()), "secret");
    auto c = Text("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456", 96);
    EXPECT_EQ(Cipher_DecryptPassword(printer_, c.data(), 72, 96), 0);
    EXPECT_EQ(c, std::vector<BYTE>(96, 0));
  }
  // A cipher length beyond the buffer deciphers nothing.
  Model(CipherType_Aes, 0, 0);
  auto b = Text("pw", 32);
  ASSERT_EQ(Cipher_EncryptPassword(printer_, b.data(), 32), 16);
  std::vector<BYTE> guarded(b.begin(), b.begin() + 16);
  guarded.push_back(0x77);
  EXPECT_EQ(Cipher_DecryptPassword(printer_, guarded.data(), 32, 16), 0);
  EXPECT_EQ(guarded[16], 0x77);
  Model(CipherType_Des, 3, 0);
  BYTE tiny[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(Cipher_DecryptPassword(printer_, tiny, 72, sizeof tiny), 0);
  // No key file: a model without printer material has no key at all.
  RemoveKeys();
  Model(CipherType_Aes, 0, 0);
  auto n = Text("secret", 32);
  EXPECT_EQ(Cipher_EncryptPassword(printer_, n.data(), 32), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(n.data()), "secret");
}

TEST_F(CipherWrappers, AesTakesThePrinterKeyTextOnceMaterialExists) {
  Model(CipherType_Aes, 0, 0);
  ASSERT_FALSE(HasMaterial());
  auto first = Text("secret", 32);
  ASSERT_EQ(Cipher_EncryptPassword(printer_, first.data(), 32), 16);
  EXPECT_EQ(ToHex(first.data(), 16), AesRef("secret", Builtin()));

  ASSERT_EQ(SetUIAesKeyInfo_Impl(printer_), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_TRUE(HasMaterial());
  uint8_t printerText[kKeyTextSize];
  ASSERT_TRUE(Cipher_GetPrinterKeyText(printer_, printerText));
  auto second = Text("secret", 32);
  ASSERT_EQ(Cipher_EncryptPassword(printer_, second.data(), 32), 16);
  EXPECT_EQ(ToHex(second.data(), 16), AesRef("secret", printerText));
  EXPECT_EQ(Cipher_DecryptPassword(printer_, second.data(), 16, 32), 6);
  EXPECT_STREQ(reinterpret_cast<char*>(second.data()), "secret");
  // What was enciphered before the material no longer comes back.
  Cipher_DecryptPassword(printer_, first.data(), 16, 32);
  EXPECT_NE(std::string(reinterpret_cast<char*>(first.data())), "secret");
  // A printer that is initialised again keeps its material, and with it
  // every password stored under it.
  ASSERT_EQ(SetUIAesKeyInfo_Impl(printer_), static_cast<DWORD>(ERROR_SUCCESS));
  uint8_t again[kKeyTextSize];
  ASSERT_TRUE(Cipher_GetPrinterKeyText(printer_, again));
  EXPECT_EQ(ToHex(again, kKeyTextSize), ToHex(printerText, kKeyTextSize));
  auto kept = Text("secret", 32);
  ASSERT_EQ(Cipher_EncryptPassword(printer_, kept.data(), 32), 16);
  EXPECT_EQ(ToHex(kept.data(), 16), AesRef("secret", printerText));

  // A 64-byte text needs 80 bytes.
  auto full = Text(std::string(64, 'z').c_str(), 73);
  EXPECT_EQ(Cipher_EncryptPassword(printer_, full.data(), 73), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(full.data())), std::string(64, 'z'));

  // A model with a key id uses its table entry and makes no material.
  ASSERT_TRUE(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"InitDataBackup")) == ERROR_SUCCESS);
  Model(CipherType_Aes, 2, 5);
  EXPECT_EQ(SetUIAesKeyInfo_Impl(printer_), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(HasMaterial());
  auto table = Text("secret", 32);
  ASSERT_EQ(Cipher_EncryptPassword(printer_, table.data(), 32), 16);
  EXPECT_EQ(ToHex(table.data(), 16), AesRef("secret", Builtin(), 2, 5));
}

TEST_F(CipherWrappers, PrinterKeyTextFromTheMaterial) {
  Model(CipherType_Aes, 0, 0);
  uint8_t text[kKeyTextSize];
  std::vector<uint8_t> m(41);
  for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint8_t>(i * 7 + 1);
  SetMaterial(m);
  EXPECT_FALSE(Cipher_GetPrinterKeyText(printer_, text));
  m.push_back(0xF0);  // 42 bytes: byte i plus byte 41 - i, as two hex digits each
  SetMaterial(m);
  ASSERT_TRUE(Cipher_GetPrinterKeyText(printer_, text));
  std::string expect;
  for (size_t i = 0; i < 10; ++i) {
    char two[3];
    snprintf(two, sizeof two, "%02X", static_cast<uint8_t>(m[i] + m[41 - i]));
    expect += two;
  }
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 20), expect);
  Model(CipherType_Aes, 4, 0);
  EXPECT_FALSE(Cipher_GetPrinterKeyText(printer_, text));
}

TEST_F(CipherWrappers, KeyUseOfEachWrapperByType) {
  // Data on DES models: AES with the first key text of the table.
  Model(CipherType_Des, 3, 0);
  auto d = Text("cache", 32);
  ASSERT_EQ(Cipher_EncryptData(printer_, d.data(), 32), 16);
  EXPECT_EQ(d[16], 0);
  EXPECT_EQ(ToHex(d.data(), 16), AesRef("cache", Builtin(), 1, 0));
  EXPECT_EQ(Cipher_DecryptData(printer_, d.data(), 16, 32), 5);
  EXPECT_STREQ(reinterpret_cast<char*>(d.data()), "cache");

  // Stored wide passwords: AES on every model, with true lengths; models
  // without AES under the printer's key text (here the built-in one).
  const std::u16string wide = u"pässwort";
  struct BinaryCase {
    int32_t type, keyId, modelId;
    int32_t tableKey, tableSub;  // the key the cipher text must be made with
  } binaryCases[] = {{CipherType_None, 0, 0, 0, 0},
                     {CipherType_Des, 3, 0, 0, 0},
                     {CipherType_Aes, 0, 0, 0, 0},
                     {CipherType_Aes, 2, 5, 2, 5}};
  for (const BinaryCase& c : binaryCases) {
    SCOPED_TRACE(c.type);
    Model(c.type, c.keyId, c.modelId);
    std::vector<BYTE> field(162, 0);
    memcpy(field.data(), wide.data(), wide.size() * 2);
    ASSERT_EQ(Cipher_EncryptPasswordBinary(printer_, field.data(), 162, 16), 32);
    std::vector<BYTE> ref(field.begin(), field.begin() + 32);
    uint32_t plainRef = 0;
    ASSERT_TRUE(Ciphra_AesDecryptWithKeyText(ref.data(), 32, Builtin(), &plainRef, c.tableKey, c.tableSub));
    EXPECT_EQ(plainRef, 16u);
    EXPECT_EQ(memcmp(ref.data(), wide.data(), 16), 0);
    EXPECT_EQ(Cipher_DecryptPasswordBinary(printer_, field.data(), 32, 162), 16);
    EXPECT_EQ(memcmp(field.data(), wide.data(), 16), 0);
    EXPECT_EQ(field[16], 0);
    EXPECT_EQ(field[17], 0);
    EXPECT_EQ(Cipher_EncryptPasswordBinary(printer_, field.data(), 162, 160), 0);  // 176 needed
  }
  // A password an earlier release kept in clear (length = field size) on a
  // model without AES still reads.
  for (int32_t type : {CipherType_None, CipherType_Des}) {
    Model(type, 3, 0);
    std::vector<BYTE> legacy(162, 0);
    memcpy(legacy.data(), wide.data(), wide.size() * 2);
    EXPECT_EQ(Cipher_DecryptPasswordBinary(printer_, legacy.data(), 162, 162), static_cast<int32_t>(wide.size() * 2));
    EXPECT_EQ(memcmp(legacy.data(), wide.data(), wide.size() * 2), 0);
    // The caches' binary form is unchanged: only AES models encipher it.
    std::vector<BYTE> cache(162, 7);
    EXPECT_EQ(Cipher_EncryptBinary(printer_, cache.data(), 162, 16), 162);
    EXPECT_EQ(cache, std::vector<BYTE>(162, 7));
  }

  // No cipher type: texts pass through with their length.
  Model(CipherType_None, 0, 0);
  auto p = Text("plain", 16);
  EXPECT_EQ(Cipher_EncryptPassword(printer_, p.data(), 16), 5);
  EXPECT_EQ(Cipher_EncryptData(printer_, p.data(), 16), 5);
  EXPECT_EQ(Cipher_DecryptPassword(printer_, p.data(), 5, 16), 5);
  EXPECT_STREQ(reinterpret_cast<char*>(p.data()), "plain");
  EXPECT_EQ(Cipher_EncryptPassword(printer_, nullptr, 16), 0);

  // The caller's type and ids override the model's.
  Model(CipherType_Des, 3, 0);
  auto a = Text("other", 32);
  uint32_t out = 0;
  ASSERT_TRUE(Ciphra_AesEncryptWithKeyText(a.data(), 5, Builtin(), &out, 2, 0));
  EXPECT_EQ(Cipher_DecryptPasswordAs(printer_, a.data(), out, 32, CipherType_Aes, 2, 0), 5);
  EXPECT_STREQ(reinterpret_cast<char*>(a.data()), "other");
}

TEST_F(CipherWrappers, SecretsToStoreAreEncipheredOrRefused) {
  const std::u16string wide = u"geheim-42";
  const BYTE* plain = reinterpret_cast<const BYTE*>(wide.data());
  const DWORD bytes = static_cast<DWORD>(wide.size() * 2);  // 18: pads to 32
  // Every model: the stored bytes are not the secret and decipher back to it.
  for (auto [type, keyId] : {std::pair{CipherType_Aes, 0}, std::pair{CipherType_Aes, 2},
                             std::pair{CipherType_None, 0}, std::pair{CipherType_Des, 3}}) {
    SCOPED_TRACE(type * 10 + keyId);
    Model(type, keyId, keyId == 2 ? 5 : 0);
    std::vector<BYTE> out(162, 0xEE);
    ASSERT_EQ(Cipher_EncryptSecret(printer_, plain, bytes, out.data(), 162), 32);
    EXPECT_NE(memcmp(out.data(), plain, bytes), 0);
    EXPECT_EQ(Cipher_DecryptPasswordBinary(printer_, out.data(), 32, 162), static_cast<int32_t>(bytes));
    EXPECT_EQ(memcmp(out.data(), plain, bytes), 0);
  }
  // A key that is missing and a buffer that cannot take the padding: 0, and
  // nothing of the secret is left.
  struct Case {
    const char* what;
    int32_t type;
    int32_t keyId;
    DWORD capacity;
  } cases[] = {{"unknown key", CipherType_Aes, 9, 162}, {"no room", CipherType_Aes, 0, 24},
               {"no room without AES", CipherType_Des, 3, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model(c.type, c.keyId, 0);
    std::vector<BYTE> out(162, 0xEE);
    EXPECT_EQ(Cipher_EncryptSecret(printer_, plain, bytes, out.data(), c.capacity), 0);
    EXPECT_EQ(std::search(out.begin(), out.end(), plain, plain + bytes), out.end());
  }
  Model(CipherType_Aes, 0, 0);
  BYTE small[8];
  EXPECT_EQ(Cipher_EncryptSecret(printer_, plain, bytes, small, sizeof small), 0);  // longer than the output
  EXPECT_EQ(Cipher_EncryptSecret(printer_, nullptr, 0, small, sizeof small), 0);
}

TEST_F(CipherWrappers, DeviceKeyIntoTheJobRecord) {
  Model(CipherType_Des, 3, 0);
  for (int32_t kind : {DeviceKey_FactoryDefault, DeviceKey_UserDefined, DeviceKey_Unidentified}) {
    auto record = std::make_unique<DevOption>();
    ASSERT_EQ(Cipher_EncryptToJobAuth(printer_, "DEVICEKEY0123456789A", 20, kind, record.get()), 0);
    EXPECT_EQ(record->nUseEncryptionKey, kind == DeviceKey_UserDefined ? 1 : 0);
    ASSERT_EQ(record->nEncryptionKeyLen, 72);
    BYTE back[73] = {};
    memcpy(back, record->szEncryptionKey, 72);
    EXPECT_EQ(Cipher_DecryptPassword(printer_, back, 72, sizeof back), 20);
    EXPECT_STREQ(reinterpret_cast<char*>(back), "DEVICEKEY0123456789A");
  }
  // A key that cannot be enciphered leaves the record's cipher text alone
  // and the flag off.
  Model(CipherType_Des, 9, 0);
  auto record = std::make_unique<DevOption>();
  ASSERT_EQ(Cipher_EncryptToJobAuth(printer_, "KEY", 3, DeviceKey_UserDefined, record.get()), 0);
  EXPECT_EQ(record->nUseEncryptionKey, 0);
  EXPECT_EQ(record->nEncryptionKeyLen, 0);
}

TEST(EncryptionSetting, ReadFromTheModelDatabase) {
  using devcap_test::Pairs;
  struct Case {
    Pairs pairs;
    bool node;
    int32_t type, keyId, modelId;     // stored in the context
    int32_t rawKeyId, rawModelId;     // as written
  } cases[] = {
      {{{"Encryption", "DES"}, {"EncKeyID", "3"}, {"ModelID", "0"}}, true, 1, 3, 0, 3, 0},
      {{{"encryption", "aes"}}, true, 2, 0, 0, 0, 0},
      {{{"Encryption", "AESX"}}, true, 0, 0, 0, 0, 0},
      {{{"Encryption", "DES"}, {"Encryption", "AES"}, {"EncKeyID", "-4"}, {"ModelID", "7"}}, true, 2, 0, 7, -4, 7},
      {{{"EncKeyID", "12"}, {"EncKeyID", "5"}, {"Other", "1"}}, true, 0, 5, 0, 5, 0},
      {{}, false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto m = devcap_test::Build(c.node ? devcap_test::PairsNode("UI_Encryption", c.pairs) : std::string());
    ASSERT_NE(m->file, nullptr);
    auto ctx = std::make_unique<ModelContext>();
    Ctx_SetCurrent(ctx.get());
    Cipher_LoadEncryptionSetting(m->file);
    EXPECT_EQ(ctx->encryptionType, c.type);
    EXPECT_EQ(ctx->encKeyId, c.keyId);
    EXPECT_EQ(ctx->encModelId, c.modelId);
    int32_t type = -9, keyId = -9, modelId = -9;
    EXPECT_EQ(Cipher_ReadEncryptionSetting(m->file, &type, &keyId, &modelId), c.node);
    if (c.node) {
      EXPECT_EQ(type, c.type);
      EXPECT_EQ(keyId, c.rawKeyId);
      EXPECT_EQ(modelId, c.rawModelId);
    }
    Ctx_SetCurrent(nullptr);
  }
}

TEST(CipherKeyFile, InstalledWithTheDriverOwnerOnlyAndReadBesideTheModule) {
  vx::test::TempSysRoot root;
  vx::ScopedStandInModule ui(u"KEYUI.DLL", vx::ModuleExports{});
  const std::string src = root.path() + "/src";
  std::filesystem::create_directories(src);
  for (const char* f : {"KEYDRV.DLL", "KEYUI.DLL", "KEY.QMD"}) std::ofstream(src + "/" + f) << f;
  std::filesystem::copy_file(vx::test::ModuleDir() + "/VORDEX_K.DAT", src + "/VORDEX_K.DAT");
  std::u16string drv = vx::WindowsPath(src + "/KEYDRV.DLL"), ui16 = vx::WindowsPath(src + "/KEYUI.DLL");
  std::u16string deps = std::u16string(u"VORDEX_K.DAT") + u'\0' + u'\0';
  DRIVER_INFO_3W di{};
  di.cVersion = 3;
  di.pName = const_cast<LPWSTR>(u"Key Driver");
  di.pDriverPath = drv.data();
  di.pDataFile = const_cast<LPWSTR>(u"KEY.QMD");
  di.pConfigFile = ui16.data();
  di.pDependentFiles = deps.data();
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&di), APD_COPY_ALL_FILES));
  WCHAR dir[MAX_PATH];
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed));
  const std::u16string driverDir = std::u16string(dir) + u"\\3";
  struct stat st {};
  ASSERT_EQ(stat(vx::LinuxPath(driverDir + u"\\VORDEX_K.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);

  // A module in the driver folder finds its keys there.
  vx::SetExecutableWindowsPath(driverDir + u"\\VORDEX_U.EXE");
  HINSTANCE previous = Module_SetInstance(nullptr);
  uint8_t text[kKeyTextSize];
  EXPECT_TRUE(CipherKeys_FindKeyText(255, 0, text));
  std::filesystem::remove(vx::LinuxPath(driverDir + u"\\VORDEX_K.DAT"));
  EXPECT_FALSE(CipherKeys_FindKeyText(255, 0, text));
  Module_SetInstance(previous);
}

namespace {

// A model whose encryption node names no key id keeps key id 1, the id the
// context starts with in every module: passwords stored for such a model
// were enciphered with table entry 1, and the rendering core enciphers the
// job's passwords with it.
TEST(EncryptionSetting, AModelWithoutAKeyIdKeepsKeyOne) {
  auto* block = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
  ModelInstanceSlot slot{};
  slot.context = block;
  ASSERT_EQ(Inst_InitSlotW(&slot, u"VX-TEST"), 1);
  Ctx_SetCurrent(block);
  EXPECT_EQ(block->encKeyId, 1);
  EXPECT_EQ(block->renderEncKeyId, 1);
  auto m = devcap_test::Build(devcap_test::PairsNode("UI_Encryption", {{"Encryption", "AES"}}));
  ASSERT_NE(m->file, nullptr);
  Cipher_LoadEncryptionSetting(m->file);
  EXPECT_EQ(block->encryptionType, 2);
  EXPECT_EQ(block->encKeyId, 1);
  EXPECT_EQ(block->encModelId, 0);
  Ctx_Release(&slot);
  Ctx_SetCurrent(nullptr);
  CtxHeap_Free(block);
}

}  // namespace
