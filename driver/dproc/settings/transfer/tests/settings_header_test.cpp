// The settings header: its two document sections and the import check.
#include <errhandlingapi.h>
#include <winerror.h>
#include <gtest/gtest.h>

#include <cstring>

#include "transfer/document/settings_header.h"
#include "transfer_fixture.h"

using namespace transfer_test;

namespace {

// Copies a text field out by byte offset with memcpy, so no char16_t pointer into the header is
// needed, however the field is aligned. The result ends at the first NUL; a field filled to its
// end without one comes back whole, as find then gives npos.
std::u16string Field(const SettingsHeader& h, size_t offset, size_t chars) {
  std::u16string s(chars, u'\0');
  memcpy(s.data(), reinterpret_cast<const char*>(&h) + offset, chars * 2);
  return s.substr(0, s.find(u'\0'));
}
// Sizes are in bytes and a UTF-16 unit takes two, so halving gives the field's capacity in
// characters.
#define FIELD(h, f) Field(h, offsetof(SettingsHeader, f), sizeof(SettingsHeader{}.f) / 2)

TEST(SettingsHeader, RoundTripsThroughADocument) {
  SettingsHeader out;
  SetIO_FillHeader(&out, u"Weekly \u5831\u544a", u"two-sided, \"stapled\"\nsecond line", u"Vordex C5 PCL6",
                   u"jpn");
  // These values are non-zero so that one leaking into the document would show up in the exact
  // text and in the zero checks below.
  out.restoreItems.item[2] = 1;
  out.locked = 1;
  out.iconShown = 1;
  out.iconNumber = 17;
  out.dataSize = 900;
  DocPtr doc(SetDoc_Create());
  ASSERT_TRUE(SetIO_WriteHeader(doc.get(), &out));
  // The language goes in as "jpn" and is written in upper case. Quotes and the newline in the
  // comment are escaped, which keeps the value on one line.
  EXPECT_EQ(Text(doc.get()),
            u"[DriverInfo]\r\nmodel=\"Vordex C5 PCL6\"\r\nversion=\"1.2.6\"\r\nversionnum=1\r\n"
            u"system=\"Windows NT x64\"\r\nlanguage=\"JPN\"\r\n\r\n[EasySetName]\r\nname=\"Weekly \u5831\u544a\"\r\n"
            u"comment=\"two-sided, \\\"stapled\\\"\\nsecond line\"\r\n");

  SettingsHeader in{};
  // Starts as TRUE so that the FALSE below proves the read sets it, even with no fallback given.
  BOOL used = TRUE;
  ASSERT_TRUE(SetIO_ReadHeader(doc.get(), nullptr, &in, &used));
  EXPECT_FALSE(used);
  // The text carries no magic and the header began zeroed, so the read itself must supply these
  // bytes.
  EXPECT_EQ(memcmp(in.magic, "QVES", 4), 0);
  EXPECT_EQ(uint32_t(in.versionnum), 1u);
  EXPECT_EQ(FIELD(in, name), u"Weekly \u5831\u544a");
  EXPECT_EQ(FIELD(in, comment), FIELD(out, comment));
  EXPECT_EQ(FIELD(in, model), u"Vordex C5 PCL6");
  EXPECT_EQ(FIELD(in, version), u"1.2.6");
  EXPECT_EQ(FIELD(in, system), u"Windows NT x64");
  EXPECT_EQ(FIELD(in, language), u"JPN");
  // Restore items, lock, icon and size live only in the header.
  EXPECT_EQ(uint32_t(in.restoreItems.item[2]), 0u);
  EXPECT_EQ(uint32_t(in.locked), 0u);
  EXPECT_EQ(uint32_t(in.iconNumber), 0u);
  EXPECT_EQ(uint32_t(in.dataSize), 0u);
}

TEST(SettingsHeader, FallbackFillsAnEmptyNameAndComment) {
  SettingsHeaderFallback preset{};
  // Byte counts include the terminator: six letters and a NUL make 7 units, or 14 bytes; the
  // comment's 14 characters make 30.
  memcpy(preset.name, u"Preset", 14);
  memcpy(preset.comment, u"From the store", 30);
  DocPtr noName(Parse(u"[DriverInfo]\r\nmodel=\"M\"\r\n"));
  SettingsHeader h{};
  BOOL used = FALSE;
  ASSERT_TRUE(SetIO_ReadHeader(noName.get(), &preset, &h, &used));
  EXPECT_TRUE(used);
  EXPECT_EQ(FIELD(h, name), u"Preset");
  EXPECT_EQ(FIELD(h, comment), u"From the store");

  DocPtr named(Parse(u"[EasySetName]\r\nname=\"Mine\"\r\ncomment=\"Kept\"\r\n"));
  SettingsHeader g{};
  // The flag is still TRUE from the first read, so this call has to reset it.
  ASSERT_TRUE(SetIO_ReadHeader(named.get(), &preset, &g, &used));
  EXPECT_FALSE(used);
  EXPECT_EQ(FIELD(g, name), u"Mine");
  EXPECT_EQ(FIELD(g, comment), u"Kept");
}

TEST(SettingsHeader, ReadKeepsFieldsTheDocumentLacks) {
  SettingsHeader h;
  SetIO_FillHeader(&h, u"n", u"c", u"Driver", u"ENU");
  // Both differ from what the read could leave by accident: the magic must be put back, while 7
  // must survive because the document has no versionnum.
  memset(h.magic, 0, 4);
  h.versionnum = 7;
  DocPtr doc(Parse(u"[Other]\r\nk=1\r\n[DriverInfo]\r\nmodel=\r\n"));
  ASSERT_TRUE(SetIO_ReadHeader(doc.get(), nullptr, &h, nullptr));
  EXPECT_EQ(memcmp(h.magic, "QVES", 4), 0);
  EXPECT_EQ(uint32_t(h.versionnum), 7u);
  // An empty "model=" counts as lacking, so it does not erase the stored name.
  EXPECT_EQ(FIELD(h, model), u"Driver");
  // Over-long texts arrive cut to their fields.
  DocPtr longer(Parse(u"[DriverInfo]\r\nlanguage=\"ABCDEFGHIJ\"\r\n"));
  ASSERT_TRUE(SetIO_ReadHeader(longer.get(), nullptr, &h, nullptr));
  EXPECT_EQ(FIELD(h, language), u"ABCDEFG");

  // Clears the thread's error code, so the value checked below can only come from the failing
  // call.
  SetLastError(0);
  EXPECT_FALSE(SetIO_ReadHeader(nullptr, nullptr, &h, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetIO_WriteHeader(doc.get(), nullptr));
}

TEST(SettingsHeader, ImportCheck) {
  const std::u16string longDriver = u"Vordex Colour Multifunction C5 Series PCL6 Class Driver";  // 55 characters
  SettingsHeader h;
  SetIO_FillHeader(&h, u"DD-SETTING", nullptr, longDriver.c_str(), u"enu");
  // The stored model ends in the middle of a word, at "C5 Serie", so the import check has to
  // compare a full driver name against a cut one.
  EXPECT_EQ(FIELD(h, model), longDriver.substr(0, 36));
  // The rows show the rules: version is checked before model and language, the model compares its
  // first 36 characters with case, and the language ignores case. The last row differs in all
  // three, yet only the version is reported.
  struct {
    const char* what;
    DWORD versionnum;
    std::u16string driver;
    std::u16string language;
    int expect;
  } cases[] = {
      {"same driver, stored cut to 36", 1, longDriver, u"ENU", kHeaderOk},
      {"language differs only in case", 1, longDriver, u"enu", kHeaderOk},
      {"other language", 1, longDriver, u"JPN", kHeaderOtherLanguage},
      {"other driver", 1, u"Vordex C5", u"ENU", kHeaderOtherModel},
      {"driver differs in case", 1, u"VORDEX" + longDriver.substr(6), u"ENU", kHeaderOtherModel},
      {"other driver beyond 36 only", 1, longDriver.substr(0, 36) + u"X", u"ENU", kHeaderOk},
      {"version first", 2, u"Vordex C5", u"JPN", kHeaderOtherVersion},
  };
  for (const auto& c : cases) {
    // One header serves all rows; only its version changes, while driver and language are passed
    // as the current ones.
    h.versionnum = c.versionnum;
    EXPECT_EQ(SetIO_CheckHeader(&h, c.driver.c_str(), c.language.c_str()), c.expect) << c.what;
  }
}

}  // namespace
