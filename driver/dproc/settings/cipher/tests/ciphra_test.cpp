// The cipher library: published known answers for its primitives, its own
// padding and key derivation, key selection from the key file and the
// shipped key material.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "cipher/ciphra.h"
#include "cipher_fixture.h"

using namespace cipher_test;

namespace {

using CiphraKeys = KeyFileTest;

// EXPECT rather than ASSERT, because gtest's fatal macros return without a value and do not
// compile in a function that returns one.
std::string Sha(const std::string& data) {
  uint8_t d[kSha256Size];
  EXPECT_TRUE(Ciphra_Sha256(data.data(), data.size(), d));
  return ToHex(d, sizeof d);
}

// A plain AES-256-CBC pass without padding, as the reference for the tests.
std::vector<uint8_t> RawCbc(const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv, std::vector<uint8_t> data,
                            bool encipher) {
  // `data` is a copy, so the caller's buffer keeps its contents while the pass runs in place on
  // the copy. Its size must be a multiple of 16, since no padding is added to fill a last block.
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  int n = 0, t = 0;
  EVP_CipherInit_ex(c, EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encipher);
  // With OpenSSL's default padding, enciphering would write an extra block past the end of `data`,
  // and deciphering would check the last block as PKCS padding and hold it back. The library pads
  // with p - 1 instead of p, so that check would fail and the tests could not look at the padding
  // bytes.
  EVP_CIPHER_CTX_set_padding(c, 0);
  EVP_CipherUpdate(c, data.data(), &n, data.data(), static_cast<int>(data.size()));
  // For whole blocks and no padding, the update call has already produced everything, so the final
  // call adds no bytes and `t` stays 0.
  EVP_CipherFinal_ex(c, data.data() + n, &t);
  EVP_CIPHER_CTX_free(c);
  return data;
}

}  // namespace

TEST(Ciphra, Sha256KnownAnswers) {
  EXPECT_EQ(Sha(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // This message has 56 bytes. With the 0x80 marker and the 8-byte length it needs 65, one more
  // than a 64-byte block, so the padding has to spill into a second block.
  EXPECT_EQ(Sha("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes are exactly 15625 blocks of 64, so the padding forms a block of its own after
  // a long run.
  EXPECT_EQ(Sha(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Ciphra, DesKnownAnswers) {
  struct Case {
    const char *key, *plain, *cipher;
  } cases[] = {
      {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},  // "Now is t"
      {"0101010101010101", "95f8a5e5dd31d900", "8000000000000000"},  // parity bits ignored
      {"0000000000000000", "95f8a5e5dd31d900", "8000000000000000"},
      {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
  };
  // The second and third keys differ in nothing but the lowest bit of each byte, which DES drops,
  // so both must give the same cipher text. Keys go into Ciphra_DesEcb as they are, without the
  // unpacking that keys from the key file need.
  for (const Case& c : cases) {
    auto key = Hex(c.key), block = Hex(c.plain);
    Ciphra_DesEcb(key.data(), block.data(), block.size(), true);
    EXPECT_EQ(ToHex(block.data(), block.size()), c.cipher) << c.key;
    // The call works in place: `block` now holds the cipher text just checked, and deciphering
    // that must restore the plain text.
    Ciphra_DesEcb(key.data(), block.data(), block.size(), false);
    EXPECT_EQ(ToHex(block.data(), block.size()), c.plain) << c.key;
  }
}

TEST(Ciphra, AesCbcKnownAnswersAndPadding) {
  // SP 800-38A F.2.5: the padded step enciphers the two whole blocks as the
  // published cipher text and adds a block of sixteen bytes of value 15.
  const auto key = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const auto iv = Hex("000102030405060708090a0b0c0d0e0f");
  const std::string plain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51";
  std::vector<uint8_t> buf = Hex(plain);
  // A text of whole blocks still gains a full padding block, so 32 bytes need a buffer of 48. The
  // 0xEE filler is what the padding must overwrite.
  buf.resize(48, 0xEE);
  uint32_t out = 0;
  ASSERT_TRUE(Ciphra_AesCbcEncryptPad(buf.data(), 32, key.data(), iv.data(), &out));
  EXPECT_EQ(out, 48u);
  EXPECT_EQ(ToHex(buf.data(), 32), "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d");
  // Deciphering without unpadding keeps the third block visible, so its padding bytes can be
  // compared one by one.
  auto raw = RawCbc(key, iv, buf, false);
  EXPECT_EQ(std::vector<uint8_t>(raw.begin() + 32, raw.end()), std::vector<uint8_t>(16, 15));

  // FIPS 197 C.3 through a zero IV.
  auto k2 = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  std::vector<uint8_t> zero(16, 0), block = Hex("00112233445566778899aabbccddeeff");
  block.resize(32);
  // CBC XORs the first block with the IV, so a zero IV leaves it unchanged and the first 16 bytes
  // equal the bare AES result for that block. The second half of the buffer is room for the
  // padding.
  ASSERT_TRUE(Ciphra_AesCbcEncryptPad(block.data(), 16, k2.data(), zero.data(), &out));
  EXPECT_EQ(ToHex(block.data(), 16), "8ea2b7ca516745bfeafc49904b496089");

  // Padding: p = 16 - length % 16 bytes, each of value p - 1.
  for (uint32_t length : {0u, 1u, 5u, 15u, 16u, 17u, 31u, 32u}) {
    std::vector<uint8_t> b(length + 16, 'x');
    ASSERT_TRUE(Ciphra_AesCbcEncryptPad(b.data(), length, key.data(), iv.data(), &out));
    // Rounds down to whole blocks and adds one: 0 gives 16, 15 gives 16, 16 gives 32 and 17 gives
    // 32. The padding is therefore 1 to 16 bytes, never none.
    const uint32_t padded = length / 16 * 16 + 16;
    EXPECT_EQ(out, padded) << length;
    auto p = RawCbc(key, iv, std::vector<uint8_t>(b.begin(), b.begin() + padded), false);
    // For length 5 the padded size is 16, so bytes 5 to 15 are eleven bytes of value 10.
    for (uint32_t i = length; i < padded; ++i) EXPECT_EQ(p[i], padded - length - 1) << length << " at " << i;
    // Deciphering gives the bytes back, zeros after them, and the length.
    uint32_t plainLength = 99;
    ASSERT_TRUE(Ciphra_AesCbcDecryptUnpad(b.data(), padded, key.data(), iv.data(), &plainLength));
    EXPECT_EQ(plainLength, length);
    for (uint32_t i = 0; i < padded; ++i) EXPECT_EQ(b[i], i < length ? 'x' : 0) << length << " at " << i;
  }
}

TEST(Ciphra, AesUnpadOfADamagedCipherTextStaysInTheBuffer) {
  const auto key = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const auto iv = Hex("000102030405060708090a0b0c0d0e0f");
  struct Case {
    uint8_t last;
    uint32_t plain;
  } cases[] = {{0x1E, 1}, {0x1F, 0}, {0x20, 0}, {0xFF, 0}};
  // The last byte plus one is the padding size: 0x1E means 31 bytes and leaves 1 of 32, and 0x1F
  // means 32 and leaves none. 0x20 and 0xFF claim more than the buffer holds and must also give 0.
  // In eight bits 0xFF + 1 would wrap to 0 and report all 32 bytes as text.
  for (const Case& c : cases) {
    std::vector<uint8_t> plain(32, 'p');
    plain[31] = c.last;
    auto cipher = RawCbc(key, iv, plain, true);
    cipher.push_back(0xAB);  // a guard byte after the buffer
    uint32_t out = 99;
    // The call succeeds in each case although the bytes before the last one are 'p' and not
    // padding values: the last byte alone sets the length. DES deciphering differs and refuses
    // padding that does not check.
    ASSERT_TRUE(Ciphra_AesCbcDecryptUnpad(cipher.data(), 32, key.data(), iv.data(), &out));
    EXPECT_EQ(out, c.plain) << int(c.last);
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(cipher[i], i < c.plain ? 'p' : 0) << int(c.last) << " at " << i;
    EXPECT_EQ(cipher[32], 0xAB);
  }
}

TEST(Ciphra, KeyAndIvComeFromTheTwoHalvesOfTheKeyText) {
  // Key SHA-256("ABCDEFGHIJ"), IV the first half of SHA-256("KLMNOPQRST"):
  // the device deciphers exactly this.
  const uint8_t* text = reinterpret_cast<const uint8_t*>("ABCDEFGHIJKLMNOPQRST");
  uint8_t key[kAesKeySize], iv[kAesBlockSize];
  Ciphra_DeriveKeyAndIv(text, key, iv);
  EXPECT_EQ(ToHex(key, sizeof key), "261305762671a58cae5b74990bcfc236c2336fb04a0fbac626166d9491d2884c");
  EXPECT_EQ(ToHex(iv, sizeof iv), "9e5ced8b90642e3ab5ca97a76aabc9ce");
  uint8_t buf[16] = "secret";
  uint32_t out = 0;
  // With key id 0 the caller's key text is used, while the ids in KeyTextSelection take theirs
  // from the key file. Six bytes of text plus ten of padding fill `buf` exactly.
  ASSERT_TRUE(Ciphra_AesEncryptWithKeyText(buf, 6, text, &out, 0, 0));
  EXPECT_EQ(out, 16u);
  EXPECT_EQ(ToHex(buf, 16), "2e644a19a6bb57dd3703d8dae5564176");
  ASSERT_TRUE(Ciphra_AesDecryptWithKeyText(buf, 16, text, &out, 0, 0));
  EXPECT_EQ(out, 6u);
  // Comparing as a C string works because deciphering zeroes the padding, which leaves a
  // terminator after the text.
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "secret");
  // Missing arguments: nothing happens and the out length is not written.
  out = 7;
  EXPECT_FALSE(Ciphra_AesEncryptWithKeyText(buf, 6, nullptr, &out, 1, 0));
  EXPECT_FALSE(Ciphra_AesEncryptWithKeyText(nullptr, 6, text, &out, 0, 0));
  EXPECT_EQ(out, 7u);
}

TEST(Ciphra, InnerStepsMatchThePublishedVectors) {
  // AES-256 block (FIPS 197 C.3) through both schedules.
  const auto key = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  auto block = Hex("00112233445566778899aabbccddeeff");
  CiphraAesSchedule enc, dec;
  ASSERT_TRUE(Ciphra_AesExpandKey(&enc, key.data()));
  // Deciphering has a schedule of its own, made from the raw key and not from `enc`. Each block
  // function must be given the schedule of its own direction.
  ASSERT_TRUE(Ciphra_AesInvertKey(&dec, key.data()));
  Ciphra_AesEncryptBlock(&enc, block.data(), block.data());
  EXPECT_EQ(ToHex(block.data(), 16), "8ea2b7ca516745bfeafc49904b496089");
  Ciphra_AesDecryptBlock(&dec, block.data(), block.data());
  EXPECT_EQ(ToHex(block.data(), 16), "00112233445566778899aabbccddeeff");

  // CBC chaining (SP 800-38A F.2.5), in place and into another buffer; a
  // tail shorter than a block stays.
  const auto cbcKey = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const auto iv = Hex("000102030405060708090a0b0c0d0e0f");
  const std::string plain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51";
  const std::string cipher = "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d";
  ASSERT_TRUE(Ciphra_AesExpandKey(&enc, cbcKey.data()));
  ASSERT_TRUE(Ciphra_AesInvertKey(&dec, cbcKey.data()));
  auto data = Hex(plain + "abcd");
  // The size passed is 34, two blocks and a two-byte tail. Unlike the padded calls, this step
  // neither fills up nor enciphers the tail.
  Ciphra_CbcEncrypt(&enc, data.data(), data.data(), data.size(), iv.data(), Ciphra_AesEncryptBlock);
  EXPECT_EQ(ToHex(data.data(), data.size()), cipher + "abcd");
  std::vector<uint8_t> back(data.size(), 0);
  Ciphra_CbcDecrypt(&dec, back.data(), data.data(), 32, iv.data(), Ciphra_AesDecryptBlock);
  EXPECT_EQ(ToHex(back.data(), 32), plain);
  // In CBC each cipher block is also XORed into the next plain block, so an in-place pass must
  // save it before overwriting it. The pass into `back` came first and left `data` as cipher text
  // for this one.
  Ciphra_CbcDecrypt(&dec, data.data(), data.data(), 32, iv.data(), Ciphra_AesDecryptBlock);
  EXPECT_EQ(ToHex(data.data(), 32), plain);

  // DES round keys for each direction and one block.
  const auto desKey = Hex("0123456789abcdef");
  auto des = Hex("4e6f772069732074");
  CiphraDesSchedule forward, reverse;
  // DES deciphers with the same rounds and the round keys in reverse order. The direction is
  // therefore fixed here, and Ciphra_DesBlock takes none.
  Ciphra_DesSetKey(desKey.data(), true, &forward);
  Ciphra_DesSetKey(desKey.data(), false, &reverse);
  Ciphra_DesBlock(&forward, des.data());
  EXPECT_EQ(ToHex(des.data(), 8), "3fa40e8a984d4815");
  Ciphra_DesBlock(&reverse, des.data());
  EXPECT_EQ(ToHex(des.data(), 8), "4e6f772069732074");
}

TEST_F(CiphraKeys, DesKeySelectionAndPadding) {
  // Which stored key each (key id, model id) takes; unknown ids are refused.
  struct Case {
    int32_t keyId, modelId;
    const char* stored;  // null: refused
  } cases[] = {
      {3, 0, "0123456789abcdef"}, {3, 1, "0123456789abcdef"}, {3, 2, "fedcba9876543210"},
      {4, 0, "00112233445566f7"}, {4, 1, "00112233445566f7"}, {3, 9, nullptr},
      {4, 2, nullptr},            {0, 0, nullptr},            {7, 0, nullptr},
      {-1, -1, nullptr},
  };
  // Model id 0 finds the same key as model id 1 for both key ids. A model id without an entry,
  // such as 3/9, is refused and does not fall back to another entry of that key id.
  for (const Case& c : cases) {
    uint8_t buf[16] = "Now is t";
    uint32_t out = 0;
    const bool ok = Ciphra_DesEncrypt(buf, 8, &out, c.keyId, c.modelId);
    ASSERT_EQ(ok, c.stored != nullptr) << c.keyId << "/" << c.modelId;
    if (!ok) {
      // A refused call must leave the text as it was.
      EXPECT_STREQ(reinterpret_cast<char*>(buf), "Now is t");
      continue;
    }
    // The key is used in restored order, never as stored.
    auto stored = Hex(c.stored);
    uint8_t key[8];
    Ciphra_DesKeyUnpack(key, stored.data());
    uint8_t expect[16] = "Now is t";
    // Eight bytes of text are a whole block, so a full block of eight bytes of value 8 follows.
    memset(expect + 8, 8, 8);
    Ciphra_DesEcb(key, expect, 16, true);
    EXPECT_EQ(out, 16u);
    EXPECT_EQ(ToHex(buf, 16), ToHex(expect, 16)) << c.keyId << "/" << c.modelId;
    // `expect` holds the cipher text by now. Deciphering it with the key as stored must not give
    // the text back, so a test key that unpacking leaves unchanged would fail here.
    Ciphra_DesEcb(stored.data(), expect, 16, false);
    EXPECT_NE(ToHex(expect, 8), ToHex(reinterpret_cast<const uint8_t*>("Now is t"), 8));
  }

  // p = 8 - length % 8 bytes of value p; deciphering checks them, reports
  // the plain length and marks the first padding byte with 0.
  for (uint32_t length : {0u, 1u, 5u, 7u, 8u, 64u}) {
    // Room for the largest padding, 8 bytes, and one guard byte after it.
    std::vector<uint8_t> b(length + 8 + 1, '+');
    const uint8_t guard = 0x5A;
    b.back() = guard;
    uint32_t out = 0;
    ASSERT_TRUE(Ciphra_DesEncrypt(b.data(), length, &out, 3, 2));
    const uint32_t p = 8 - length % 8;
    EXPECT_EQ(out, length + p);
    uint32_t plain = 99;
    ASSERT_TRUE(Ciphra_DesDecrypt(b.data(), out, &plain, 3, 2));
    EXPECT_EQ(plain, length);
    for (uint32_t i = 0; i < length; ++i) EXPECT_EQ(b[i], '+');
    EXPECT_EQ(b[length], 0) << length;
    // For length 5 the padding is three bytes: byte 5 becomes 0, and bytes 6 and 7 keep the value
    // 3. AES unpadding, by contrast, zeroes all of it.
    for (uint32_t i = length + 1; i < out; ++i) EXPECT_EQ(b[i], p) << length << " at " << i;
    // The byte after the cipher text must be untouched. For length 5 that is byte 8, still filler
    // with the guard further on at 13; for length 8 it is byte 16, the guard itself.
    EXPECT_EQ(b[out], length + p < b.size() - 1 ? '+' : guard);
  }

  // A partial block is refused without reading or touching the buffer; a
  // cipher text whose padding does not check (another key, a cut block) is
  // refused and cleared.
  uint8_t short_[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  uint32_t plain = 99;
  // Neither 7 nor 12 is a multiple of 8. `plain` keeps its 99, so a refusal on length does not
  // write the out length either.
  EXPECT_FALSE(Ciphra_DesDecrypt(short_, 7, &plain, 3, 0));
  EXPECT_FALSE(Ciphra_DesDecrypt(short_, 12, &plain, 3, 0));
  EXPECT_EQ(short_[0], 1);
  EXPECT_EQ(plain, 99u);
  uint8_t other[24] = "a password";
  uint32_t out = 0;
  ASSERT_TRUE(Ciphra_DesEncrypt(other, 10, &out, 3, 2));
  // The refusal rests on the padding check, not on recognising the key. About one wrong key in 256
  // would by chance yield a last byte of 1 and pass, so new fixture keys may need another text
  // here.
  EXPECT_FALSE(Ciphra_DesDecrypt(other, out, &plain, 4, 0));
  EXPECT_EQ(ToHex(other, out), std::string(2 * out, '0'));
  uint8_t cut[24] = "0123456789abcdef";
  ASSERT_TRUE(Ciphra_DesEncrypt(cut, 16, &out, 3, 2));
  // Sixteen bytes of text encipher to 24, and passing 16 drops the padding block. The last byte
  // deciphered is then 'f', 0x66, which is far above the largest padding value of 8.
  EXPECT_FALSE(Ciphra_DesDecrypt(cut, 16, &plain, 3, 2));  // padding block missing
}

TEST_F(CiphraKeys, KeyTextSelection) {
  const uint8_t* mine = reinterpret_cast<const uint8_t*>("callers-own-keytext!");
  const uint8_t* other = reinterpret_cast<const uint8_t*>("another-caller-text!");
  // Each call enciphers a fresh "pass", so two results are equal exactly when the same key text
  // was used.
  auto Encrypt = [](const uint8_t* text, int32_t keyId, int32_t subId, std::string* hex) {
    uint8_t buf[32] = "pass";
    uint32_t out = 0;
    const bool ok = Ciphra_AesEncryptWithKeyText(buf, 4, text, &out, keyId, subId);
    *hex = ToHex(buf, ok ? out : 4);
    return ok;
  };
  struct Case {
    int32_t keyId, subId;
    const char* stored;  // null: refused
  } cases[] = {
      {1, 0, "000102030405060708090a0b0c0d0e0f10111213"}, {2, 0, "4142434445464748494a4b4c4d4e4f5051525354"},
      {2, 5, "6162636465666768696a6b6c6d6e6f7071727374"}, {2, 6, nullptr},
      {3, 0, nullptr},                                   {255, 0, nullptr},
  };
  // The sub id has to match as well: 2/0 and 2/5 are separate entries, and 2/6 is refused although
  // key id 2 exists.
  for (const Case& c : cases) {
    std::string a, b;
    const bool ok = Encrypt(mine, c.keyId, c.subId, &a);
    ASSERT_EQ(ok, c.stored != nullptr) << c.keyId << "/" << c.subId;
    if (!ok) continue;
    // The caller's text plays no part; the entry counts in restored order.
    ASSERT_TRUE(Encrypt(other, c.keyId, c.subId, &b));
    EXPECT_EQ(a, b);
    auto stored = Hex(c.stored);
    uint8_t restored[kKeyTextSize];
    Ciphra_KeyTableUnpack(restored, stored.data());
    std::string viaRestored, viaStored;
    // Ids 0 and 0 make the call use the text passed in, so handing it the unpacked entry must
    // reproduce what the table lookup gave.
    ASSERT_TRUE(Encrypt(restored, 0, 0, &viaRestored));
    ASSERT_TRUE(Encrypt(stored.data(), 0, 0, &viaStored));
    EXPECT_EQ(a, viaRestored);
    EXPECT_NE(a, viaStored);
  }
}

TEST_F(CiphraKeys, AMissingOrDamagedKeyFileGivesNoKey) {
  uint8_t text[kKeyTextSize];
  // The intact file is read first, so the refusals below come from the damage and not from the
  // fixture.
  ASSERT_TRUE(CipherKeys_BuiltinKeyText(text));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 20), "12345678901234567890");
  const std::string damaged[] = {
      std::string(kTestKeys) + "des 5 1 0011\n",                    // short key
      std::string(kTestKeys) + "text 5 0 zz0102030405060708090a0b0c0d0e0f10111213\n",
      std::string(kTestKeys) + "key 5 0 00\n",                      // unknown entry
      std::string(kTestKeys) + "builtin 1234\n",
      std::string(kTestKeys).substr(std::string(kTestKeys).find("builtin")),  // no version line
      "vxkeys 2\n" + std::string(kTestKeys).substr(std::string(kTestKeys).find("builtin")),
  };
  // One bad line or a wrong version line spoils the whole file: DES key 3/1 stands undamaged in
  // each of these texts and still must not be found.
  for (const std::string& d : damaged) {
    WriteKeys(d);
    uint8_t des[8];
    EXPECT_FALSE(CipherKeys_FindDesKey(3, 0, des)) << d;
    EXPECT_FALSE(CipherKeys_BuiltinKeyText(text)) << d;
  }
  // This deletes the file but leaves its path set, so the path now names no file.
  RemoveKeys();
  uint8_t buf[16] = "Now is t";
  uint32_t out = 0;
  EXPECT_FALSE(Ciphra_DesEncrypt(buf, 8, &out, 3, 0));
  EXPECT_FALSE(CipherKeys_BuiltinKeyText(text));
}

TEST(CiphraShippedKeys, TheBuiltKeyFileIsOwnerOnlyAndComplete) {
  const std::string path = vx::test::ModuleDir() + "/VORDEX_K.DAT";
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600);
  const std::u16string file = vx::WindowsPath(path);
  // This test has no fixture, so it sets the key file itself and resets it at the end, as
  // KeyFileTest does in TearDown.
  CipherKeys_SetFile(file.c_str());
  uint8_t text[kKeyTextSize], des[kDesKeySize];
  ASSERT_TRUE(CipherKeys_BuiltinKeyText(text));
  for (uint8_t c : text) EXPECT_TRUE(c >= '0' && c <= '9');
  int texts = 0, desKeys = 0;
  // A found entry adds 1 and a missing one 0. The total of 148 checked below fits ids 1 to 147
  // plus 255, the ids probed next.
  for (int32_t id = 1; id <= 255; ++id) texts += CipherKeys_FindKeyText(id, 0, text);
  EXPECT_TRUE(CipherKeys_FindKeyText(147, 0, text));
  EXPECT_TRUE(CipherKeys_FindKeyText(255, 0, text));
  EXPECT_FALSE(CipherKeys_FindKeyText(148, 0, text));
  // Model ids start at 1 because model id 0 finds an entry that also has a model id of its own,
  // which would then be counted twice.
  for (int32_t id = 1; id <= 9; ++id)
    for (int32_t model = 1; model <= 9; ++model) desKeys += CipherKeys_FindDesKey(id, model, des);
  EXPECT_EQ(texts, 148);
  EXPECT_EQ(desKeys, 21);
  CipherKeys_SetFile(nullptr);
}
