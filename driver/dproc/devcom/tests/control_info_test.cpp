// The control-information cache: a device record of every item kind through
// the stored value and back, under each cipher setting, and the values that
// read as invalid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "cipher/tests/cipher_fixture.h"
#include "context/model_context.h"
#include "devcom/caches/control_info.h"
#include "middle_server/middle_server.h"
#include "test_printer.h"
#include "windows.h"
#include "winreg.h"

namespace {

// A device record with helpers to place fields of item i.
struct Record {
  // The buffer starts zeroed, and Text depends on that: it copies characters without a terminator,
  // so the zero after them ends the string.
  std::vector<uint8_t> b = std::vector<uint8_t>(kMiddleServerSettingsSize, 0);
  uint8_t* Item(int i) { return b.data() + kMiddleServerItemsOffset + i * kMiddleServerItemSize; }
  // There is no bounds check, so the caller must keep t shorter than the field at that place; a
  // longer text would run into the next field.
  void Text(uint8_t* at, const char* t) { std::memcpy(at, t, std::strlen(t)); }
  // The count is a 16-bit value right after the 32-byte name. It is copied bytewise, so the byte
  // buffer needs no alignment.
  void Count(int16_t n) { std::memcpy(b.data() + 32, &n, 2); }
  int16_t Count() const {
    int16_t n;
    std::memcpy(&n, b.data() + 32, 2);
    return n;
  }
};

// One item of each kind, every field set.
Record Sample() {
  Record r;
  r.Text(r.b.data(), "Interim Server A");
  // Two more than the ten items a read gives back, so the test also covers the cut-off.
  r.Count(12);
  for (int i = 0; i < 12; ++i) {
    uint8_t* it = r.Item(i);
    // Kinds run from 1 to 10 and then start over: item 0 is kind 1, item 9 is kind 10, and items
    // 10 and 11 are kinds 1 and 2 again.
    const uint8_t kind = uint8_t(i % 10 + 1);
    // A different value per item, so items that come back swapped fail the comparison.
    it[0] = uint8_t(0x40 + i);
    r.Text(it + 1, ("Caption " + std::to_string(i)).c_str());
    r.Text(it + 65, "A long explanation of the item that the popup shows below it.");
    r.Text(it + 321, "Label");
    it[353] = 1;
    it[354] = 2;
    it[355] = 3;
    r.Text(it + 356, "short");
    it[364] = kind;
    switch (kind) {
      // The data of kind 1 takes 260 bytes from 365: a 256-byte text, then single bytes. The
      // second one set, at 365 + 259, is the last byte of that place, so a copy that stops short
      // is noticed.
      case 1: r.Text(it + 365, "free text"); it[365 + 256] = 9; it[365 + 259] = 8; break;
      case 2: {
        const int32_t v = -5, a = 100000, z = -7;
        std::memcpy(it + 628, &v, 4);
        it[632] = 1;
        it[633] = 2;
        // Bytes 634 and 635 stay zero, as the two single bytes before them leave a gap up to the
        // 4-byte number at 636.
        std::memcpy(it + 636, &a, 4);
        std::memcpy(it + 640, &z, 4);
        break;
      }
      // The value 2 is chosen because a plain byte copy would return it unchanged, while the read
      // is expected to turn it into 1.
      case 3: it[644] = 2; r.Text(it + 645, "Yes"); r.Text(it + 677, "No"); break;
      case 4: {
        const int16_t year = 2024;
        std::memcpy(it + 710, &year, 2);
        for (int t = 0; t < 6; ++t) r.Text(it + 712 + 8 * t, ("f" + std::to_string(t)).c_str());
        it[760] = 5;
        it[761] = 6;
        break;
      }
      case 5: r.Text(it + 762, "memo"); break;
      case 6: case 7: {
        uint8_t* d = it + (kind == 6 ? 1018 : 4412);
        // Kinds 6 and 7 share the layout of their choice list, a count byte followed by entries of
        // 168 bytes, but it starts at a different offset: 33 after the 32-byte text and one byte
        // of kind 6, 642 after the 20 texts of 32 bytes and two single bytes of kind 7.
        uint8_t* choices = d + (kind == 6 ? 33 : 642);
        if (kind == 6) {
          r.Text(d, "Department");
          d[32] = 1;
        } else {
          d[0] = 4;
          for (int t = 0; t < 20; ++t) r.Text(d + 1 + 32 * t, ("v" + std::to_string(t)).c_str());
          d[641] = 7;
        }
        choices[0] = kind == 6 ? 3 : 25;  // more than 20 choices claimed
        // The claimed count is capped at 20 because the list has room for 20 entries. Filling 25
        // would write past the place of kind 7 into that of kind 9.
        for (int c = 0; c < std::min<int>(choices[0], 20); ++c) {
          r.Text(choices + 1 + 168 * c, ("val" + std::to_string(c)).c_str());
          r.Text(choices + 1 + 168 * c + 32, ("Display " + std::to_string(c)).c_str());
        }
        break;
      }
      case 9: case 10: {
        // Kinds 9 and 10 have the same 308-byte layout at two places, so the test can tell whether
        // one is stored or read in place of the other.
        uint8_t* d = it + (kind == 9 ? 8415 : 8723);
        r.Text(d, "pair");
        d[256] = 1;
        r.Text(d + 257, "first");
        r.Text(d + 289, "second");
        d[305] = 3;
        d[306] = 4;
        d[307] = 5;
        break;
      }
      // Kind 8 has no data of its own and consists of the common fields alone.
      default: break;
    }
  }
  r.Text(r.b.data() + kMiddleServerTrailerOffset, "trailer text");
  return r;
}

// Gives a test a current model context and a printer whose registry key holds the cache. The
// context is owned here while the current-context pointer merely refers to it, so TearDown clears
// that pointer before the fixture is destroyed.
class ControlInfo : public cipher_test::KeyFileTest {
 protected:
  void SetUp() override {
    // The base must be set up first, since the driver is placed under its root_ directory.
    KeyFileTest::SetUp();
    ctx_ = std::make_unique<ModelContext>();
    std::memcpy(ctx_->vendorKeyName, u"Vordex", sizeof u"Vordex");
    ctx_->encKeyId = 1;
    Ctx_SetCurrent(ctx_.get());
    vx::test::AddTestDriver(root_->path() + "/drv", u"VX-C Series");
    printer_ = vx::test::AddTestPrinter(u"Office", u"VX-C Series");
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    ClosePrinter(printer_);
    Ctx_SetCurrent(nullptr);
    KeyFileTest::TearDown();
  }
  // Returns the raw bytes of the stored value, or an empty vector when it is missing or can't be
  // read. The 16 spare bytes let a value slightly too long be read with its real size, so a size
  // check reports the difference.
  std::vector<uint8_t> Stored() {
    HKEY key = nullptr;
    EXPECT_TRUE(CtrlInfo_OpenKey(printer_, &key));
    std::vector<uint8_t> v(kControlInfoSize + 16, 0);
    DWORD size = DWORD(v.size());
    if (RegQueryValueExW(key, u"ControlInfo", nullptr, nullptr, v.data(), &size) != ERROR_SUCCESS) size = 0;
    v.resize(size);
    RegCloseKey(key);
    return v;
  }
  // Writes bytes straight to the registry, past CtrlInfo_Write, so a test can plant values of a
  // wrong size or content. A failed assertion here leaves the helper but not the calling test.
  void Store(const std::vector<uint8_t>& v) {
    HKEY key = nullptr;
    ASSERT_TRUE(CtrlInfo_OpenKey(printer_, &key));
    RegSetValueExW(key, u"ControlInfo", 0, REG_BINARY, v.data(), DWORD(v.size()));
    RegCloseKey(key);
  }
  static bool Contains(const std::vector<uint8_t>& hay, const std::string& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
  }
  std::unique_ptr<ModelContext> ctx_;
  HANDLE printer_ = nullptr;
};

TEST_F(ControlInfo, EveryKindRoundTripsUnderEachCipherSetting) {
  for (int32_t type : {CipherType_None, CipherType_Des, CipherType_Aes}) {
    SCOPED_TRACE(type);
    ctx_->encryptionType = type;
    Record in = Sample();
    CtrlInfo_Write(printer_, 2024, in.b.data());
    const std::vector<uint8_t> stored = Stored();
    ASSERT_EQ(stored.size(), kControlInfoSize);
    EXPECT_EQ(std::memcmp(stored.data(), "QVCI", 4), 0);
    int16_t storedCount;
    std::memcpy(&storedCount, stored.data() + 52, 2);
    EXPECT_EQ(storedCount, 12);  // the device's count as it came
    // Texts are in clear only where the model enciphers nothing.
    EXPECT_EQ(Contains(stored, "Caption 3"), type == CipherType_None);
    // "Display 7" can come from the kind 7 item alone, as kind 6 has three choices, numbered 0 to
    // 2. It therefore shows that texts deep in the kind data are enciphered as well.
    EXPECT_EQ(Contains(stored, "Display 7"), type == CipherType_None);
    EXPECT_TRUE(Contains(stored, "Interim Server A"));  // the name is kept plain

    Record out;
    // The output starts as 0xEE rather than zero, so a byte of the first ten items that the read
    // fails to set shows up in the comparison.
    std::memset(out.b.data(), 0xEE, out.b.size());
    ASSERT_EQ(CtrlInfo_Read(printer_, out.b.data()), 1);
    // Only ten items exist.
    EXPECT_EQ(out.Count(), 10);
    // The expectation is the input with the changes a round trip is meant to make, applied step by
    // step below.
    Record expect = in;
    expect.Count(10);
    for (int i = 10; i < 12; ++i) std::memset(expect.Item(i), 0, kMiddleServerItemSize);
    for (int i = 0; i < 10; ++i) {
      uint8_t* it = expect.Item(i);
      // Kind 3's value comes back as a flag, and only 20 choices exist.
      if (it[364] == 3) it[644] = 1;
      if (it[364] == 7) it[4412 + 642] = 20;
      // Kind data of the other kinds' places is not carried.
      const uint8_t kind = it[364];
      // Everything from 365 on is cleared, then the place that belongs to the item's kind is
      // copied back from this copy. Kind 8 has no entry in the table, so its item stays zero from
      // there on.
      std::vector<uint8_t> keep(it, it + kMiddleServerItemSize);
      std::memset(it + 365, 0, kMiddleServerItemSize - 365);
      struct Place {
        uint8_t kind;
        size_t at, size;
      } places[] = {{1, 365, 260}, {2, 628, 16}, {3, 644, 65}, {4, 710, 52},     {5, 762, 256},
                    {6, 1018, 3394}, {7, 4412, 4003}, {9, 8415, 308}, {10, 8723, 308}};
      // The sizes follow from the layouts in Sample. For kind 7 it is 642 + 1 + 20 * 168 = 4003.
      for (const Place& p : places)
        if (p.kind == kind) std::memcpy(it + p.at, keep.data() + p.at, p.size);
    }
    for (int i = 0; i < 10; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(std::memcmp(out.Item(i), expect.Item(i), kMiddleServerItemSize), 0);
    }
    EXPECT_EQ(std::memcmp(out.b.data(), expect.b.data(), 32), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(out.b.data() + kMiddleServerTrailerOffset), "trailer text");
    int32_t number;
    // The number passed to CtrlInfo_Write is kept as a 32-bit value at byte 16 of the stored
    // value.
    std::memcpy(&number, stored.data() + 16, 4);
    EXPECT_EQ(number, 2024);
  }
}

TEST_F(ControlInfo, AnEmptyTextUnderAesIsOneBlock) {
  ctx_->encryptionType = CipherType_Aes;
  Record in;
  in.Count(1);
  in.Item(0)[364] = 8;
  CtrlInfo_Write(printer_, 1, in.b.data());
  const std::vector<uint8_t> stored = Stored();
  int16_t captionLength;
  // The first item starts at byte 56 of the stored value and its caption length sits 82 bytes into
  // it. AES works on 16-byte blocks, so an empty caption still takes one padded block and the
  // length is 16, not 0.
  std::memcpy(&captionLength, stored.data() + 56 + 82, 2);
  EXPECT_EQ(captionLength, 16);
  Record out;
  ASSERT_EQ(CtrlInfo_Read(printer_, out.b.data()), 1);
  EXPECT_EQ(out.Count(), 1);
  EXPECT_EQ(out.Item(0)[364], 8);
  EXPECT_EQ(out.Item(0)[1], 0);
}

// A value of the wrong size reads as invalid but leaves the renewal flag, while one of the right
// size with bad content also loses the flag. The cases each change one thing in a valid value, so
// a failure points to one check.
TEST_F(ControlInfo, InvalidValuesAndTheRenewalFlag) {
  ctx_->encryptionType = CipherType_None;
  Record in = Sample();
  CtrlInfo_Write(printer_, 7, in.b.data());
  const std::vector<uint8_t> good = Stored();
  struct Case {
    const char* what;
    std::vector<uint8_t> value;
    bool keepsRenewalFlag;
  };
  std::vector<Case> cases;
  cases.push_back({"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), true});
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  cases.push_back({"one byte long", longer, true});
  std::vector<uint8_t> magic = good;
  magic[3] = 'X';
  cases.push_back({"wrong magic", magic, false});
  std::vector<uint8_t> version = good;
  // The version is a double at byte 8. The size and the magic stay right, so the version is what
  // gets the value rejected.
  const double v601 = 60.1;
  std::memcpy(version.data() + 8, &v601, 8);
  cases.push_back({"version 60.1", version, false});
  std::vector<uint8_t> length = good;
  const int16_t tooLong = 82;  // the caption's area holds 81
  std::memcpy(length.data() + 56 + 82, &tooLong, 2);
  cases.push_back({"text length beyond its area", length, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, because the read in an earlier case may have removed it.
    CtrlInfo_WriteRenewalFlag(printer_, 7);
    Store(c.value);
    Record out;
    EXPECT_EQ(CtrlInfo_Read(printer_, out.b.data()), 0);
    EXPECT_EQ(out.Count(), 0);  // the record is left alone
    int32_t flag = -1;
    EXPECT_EQ(CtrlInfo_ReadRenewalFlag(printer_, &flag), c.keepsRenewalFlag ? 1 : 0);
  }
  // A valid value reads without a record too; deleting it makes it missing.
  Store(good);
  EXPECT_EQ(CtrlInfo_Read(printer_, nullptr), 1);
  CtrlInfo_Delete(printer_);
  EXPECT_EQ(CtrlInfo_Read(printer_, nullptr), 0);
}

TEST_F(ControlInfo, FlagsLiveBesideTheValue) {
  int32_t v = 99;
  EXPECT_EQ(CtrlInfo_ReadResetFlag(printer_, &v), 0);
  // A failed read must not touch the output, so the 99 set before is still there.
  EXPECT_EQ(v, 99);
  CtrlInfo_WriteResetFlag(printer_, 1);
  CtrlInfo_WriteRenewalFlag(printer_, 31);
  EXPECT_EQ(CtrlInfo_ReadResetFlag(printer_, &v), 1);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(CtrlInfo_ReadRenewalFlag(printer_, &v), 1);
  EXPECT_EQ(v, 31);
  HKEY key = nullptr;
  ASSERT_TRUE(CtrlInfo_OpenKey(printer_, &key));
  DWORD type = 0, size = 0;
  // With no data buffer the query reports just the type and the size. The two flags are stored
  // under different registry types.
  RegQueryValueExW(key, u"RenewalFlag", nullptr, &type, nullptr, &size);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  RegQueryValueExW(key, u"ResetFlag", nullptr, &type, nullptr, &size);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  // A flag of another size is not read.
  const uint8_t three[3] = {1, 2, 3};
  // This replaces the valid flag of 31, so the read that follows must fail because of the size and
  // not because the flag is missing.
  RegSetValueExW(key, u"RenewalFlag", 0, REG_BINARY, three, 3);
  RegCloseKey(key);
  EXPECT_EQ(CtrlInfo_ReadRenewalFlag(printer_, &v), 0);
  CtrlInfo_DeleteRenewalFlag(printer_);
  EXPECT_EQ(CtrlInfo_ReadRenewalFlag(printer_, &v), 0);
}

}  // namespace
