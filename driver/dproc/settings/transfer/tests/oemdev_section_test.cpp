// The "OEMDEV" section: key order and count, write-then-read, gates, the
// tray-link, output-paper and copy-protect rules, out-of-range values and
// texts that do not fit.
#include <errhandlingapi.h>
#include <winerror.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "records/oemdev_keys.h"
#include "transfer/sections/oemdev_section.h"
#include "transfer/personal_info.h"
#include "transfer_fixture.h"

using namespace transfer_test;

namespace {

// A model context with the built-in defaults and a capability record the
// test sets, current for the test's thread.
struct ModelFixture {
  ModelInstanceSlot slot{};
  void* block;
  // Taken before the constructor makes its own context current, so fixtures can be nested as long
  // as they are destroyed in reverse order.
  ModelContext* previous = Ctx_Current();
  std::unique_ptr<CmnDevCap> cap = std::make_unique<CmnDevCap>();
  explicit ModelFixture(int colorAdjType = 2) {
    block = CtxHeap_Alloc(Ctx_BlockBytes());
    slot.context = static_cast<ModelContext*>(block);
    Ctx_InitDefaults(&slot);
    // The context only borrows the capability record, which the unique_ptr owns. Tests may change
    // fields of cap after construction and the code under test sees the change.
    slot.context->devCap = cap.get();
    cap->bCapDlg_ColorAdjust = 1;
    cap->nCapDlg_ColorAdjustType = colorAdjType;
    Ctx_SetCurrent(slot.context);
  }
  ~ModelFixture() {
    Ctx_SetCurrent(previous);
    // The record is detached before the release, because it is not part of the context and is
    // freed later by its unique_ptr. The block goes last, since slot.context points into it.
    slot.context->devCap = nullptr;
    Ctx_Release(&slot);
    CtxHeap_Free(block);
  }
};

RestoreItems AllRestore() {
  RestoreItems r;
  memset(r.item, 1, sizeof r.item);
  return r;
}

// Keys of the section in document order.
std::vector<std::string> SectionKeys(const SettingsDoc* doc) {
  std::vector<std::string> keys;
  const SettingsSection* s = SetDoc_FindSection(doc, kOemDevSection);
  // A section that does not exist gives an empty list. Entries of another kind, such as comments
  // or blank lines, are skipped so that positions count keys alone.
  for (const SettingsEntry* e = s ? s->first : nullptr; e; e = e->next)
    if (e->kind == kSetDocKeyValue) keys.push_back(A(std::u16string(e->key, e->keyLen)));
  return keys;
}

// Field access by key, for element `n` of an array key.
uint8_t* At(OEMDEV& d, const char* key, int n = 0) {
  // The address comes from the same key table that the reader and writer use, so a test can name a
  // field by its document key instead of by its struct member.
  const OemDevKey* k = OemDev_FindKey(key);
  EXPECT_TRUE(k) << key;
  return reinterpret_cast<uint8_t*>(&d) + OemDevKey_Offset(*k, size_t(n));
}
std::u16string GetWide(OEMDEV& d, const char* key) {
  const OemDevKey* k = OemDev_FindKey(key);
  // The length counts UTF-16 units, hence two bytes for each. The whole field is copied and then
  // cut at the first terminator; a field without one is returned at full length.
  std::u16string s(k->length, u'\0');
  memcpy(s.data(), At(d, key), s.size() * 2);
  return s.substr(0, s.find(u'\0'));
}

// Fills the whole struct with noise, padding included, so that a byte wrongly written or wrongly
// left alone stands out. The same seed gives the same bytes on each run, which keeps a failure
// repeatable.
std::unique_ptr<OEMDEV> NewDev(uint32_t seed) {
  auto d = std::make_unique<OEMDEV>();
  std::mt19937 rng(seed);
  auto* p = reinterpret_cast<uint8_t*>(d.get());
  for (size_t i = 0; i < sizeof(OEMDEV); ++i) p[i] = uint8_t(rng());
  return d;
}

// A private part whose every field holds an arbitrary valid value: random
// integers, texts of random length (ANSI letters, UTF-16 including CJK),
// zero-filled after their terminator.
std::unique_ptr<OEMDEV> RandomDev(uint32_t seed) {
  auto d = NewDev(seed);
  // The texts draw from a second generator with its own seed. Integer fields keep the noise from
  // NewDev, since each bit pattern is a value they can hold.
  std::mt19937 rng(seed * 7 + 1);
  auto* p = reinterpret_cast<uint8_t*>(d.get());
  for (const OemDevKey& k : OemDev_KeyTable()) {
    for (size_t n = 0; n < k.count; ++n) {
      uint8_t* f = p + OemDevKey_Offset(k, n);
      if (k.type == OemKeyType::Char) {
        memset(f, 0, k.length);
        // The remainder is at most length - 1, so a terminator fits. The 13 characters include
        // quotes, backslash, equals sign, semicolon and brackets, which have a meaning of their
        // own in the text form and must survive quoting.
        size_t len = rng() % k.length;
        for (size_t i = 0; i < len; ++i) f[i] = uint8_t(" Aaz09\"'\\=;[]"[rng() % 13]);
      } else if (k.type == OemKeyType::WChar) {
        // As for the ANSI texts, the length stays below the field's. The 11 characters add a line
        // feed and letters beyond ASCII, so a writer that broke lines or narrowed the text would
        // fail the round trip.
        std::u16string s(rng() % k.length, u'x');
        for (char16_t& c : s) c = u" Az\"\\\n\u00e9\u4e2d\u6f22;="[rng() % 11];
        memset(f, 0, k.length * 2u);
        memcpy(f, s.data(), s.size() * 2);
      }
    }
  }
  // The reader holds this count to 27, so a larger random value would come back changed. The range
  // here is 0 to 27.
  d->SubFontEntryNum = uint16_t(rng() % 28);
  // With either of these values the reader replaces the file's output paper size by the paper
  // size, which would spoil a byte-for-byte comparison.
  if (d->nOutPaperSize == 356 || d->nOutPaperSize == 357) d->nOutPaperSize = 9;
  return d;
}

// ---------------------------------------------------------------------------

TEST(OemDevSection, KeyOrderAndCount) {
  // The two file forms have equally many keys because each leaves out one that the other has:
  // nOutputMethod is found in the full file and bPassthruOff in the other. A model whose colour
  // adjustment is not of type 2 has 11 keys fewer, 583 against 572.
  struct {
    int colorAdjType;
    int fullFile;
    size_t count;
    const char* first;
  } cases[] = {{2, 1, 583, "nOrientation"}, {2, 0, 583, "bPassthruOff"}, {1, 1, 572, "nOrientation"},
               {1, 0, 572, "bPassthruOff"}};
  for (const auto& c : cases) {
    ModelFixture model(c.colorAdjType);
    auto dev = RandomDev(1);
    DocPtr doc(SetDoc_Create());
    // The first argument gives the direction, 1 to write and 0 to read. A write needs neither
    // restore items nor fixed settings, so both are null here.
    ASSERT_TRUE(SetIO_OEMDEV(1, doc.get(), c.fullFile, dev.get(), nullptr, nullptr));
    std::vector<std::string> keys = SectionKeys(doc.get());
    // 585 or 574 keys of the format, less the two secret account keys.
    EXPECT_EQ(keys.size(), c.count);
    EXPECT_EQ(keys.front(), c.first);
    EXPECT_EQ(keys.back(), "sizServerPaper.cy");
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size()) << "a key twice";
    // An absent key gets the position keys.size(). A position below the size therefore means
    // present, and one equal to it means absent.
    auto pos = [&keys](const std::string& k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
    const bool full = c.fullFile == 1;
    EXPECT_EQ(pos("nOutputMethod") < long(keys.size()), full);
    EXPECT_EQ(pos("bPassthruOff") < long(keys.size()), !full);
    EXPECT_EQ(pos("ColorAdjustMFP.EachEtcType2.Match.nType") < long(keys.size()), c.colorAdjType == 2);
    EXPECT_EQ(pos("szQVUserKey"), long(keys.size()));
    EXPECT_EQ(pos("szQVSectionKey"), long(keys.size()));
    // Paper-type records go entry by entry; font arrays each whole.
    EXPECT_EQ(pos("PTInfoEach[1].szKey"), pos("PTInfoEach[0].nPaperPrePunched") + 1);
    EXPECT_EQ(pos("PTInfoEach[9].nPaperPrePunched") + 1, pos("nCopies"));
    EXPECT_EQ(pos("bySubPrnFontIndex[0]"), pos("SubTTFontName[26]") + 1);
    EXPECT_EQ(pos("SubFontEntryNum"), pos("SubPrnFontName[26]") + 1);
    EXPECT_EQ(pos("SubTTFontNameNumber[0]"), pos("SubFontEntryNum") + 1);
    // Document order, not offset order.
    EXPECT_EQ(pos("bMusenToji"), pos("nFoldingMode") + 1);
    EXPECT_EQ(pos("nFoldPageNum"), pos("bTandem") + 1);
  }
}

// Every byte a written key carries arrives; every other byte keeps the
// target's value.
TEST(OemDevSection, WriteThenReadReproducesCarriedFields) {
  ModelFixture model(2);
  // Source and target are filled from different seeds, so a carried byte that did not arrive is
  // very likely to differ from the source and a stray write from the copy kept in `before`.
  for (int fullFile : {0, 1}) {
    auto src = RandomDev(11 + fullFile);
    auto dst = NewDev(99);
    const OEMDEV before = *dst;
    DocPtr doc(SetDoc_Create());
    ASSERT_TRUE(SetIO_OEMDEV(1, doc.get(), fullFile, src.get(), nullptr, nullptr));
    // Through the text form, as a file would carry it.
    DocPtr back(Parse(Text(doc.get())));
    RestoreItems all = AllRestore();
    ASSERT_TRUE(SetIO_OEMDEV(0, back.get(), fullFile, dst.get(), &all, nullptr));

    // The expected result is worked out per byte from the key table: a byte is marked if a key
    // that is neither secret nor gated out for this file form covers it. Padding between fields
    // stays unmarked and must keep the target's value.
    std::vector<bool> carried(sizeof(OEMDEV));
    for (const OemDevKey& k : OemDev_KeyTable()) {
      if (SetIO_IsSecretKey(k.key)) continue;
      // The tag names the file form that has the key: a key tagged for form 0 is missing from a
      // full file, and one tagged for form 1 is missing from the other.
      if ((k.tags & kGateFullFile0) && fullFile) continue;
      if ((k.tags & kGateFullFile1) && !fullFile) continue;
      for (size_t n = 0; n < k.count; ++n)
        for (size_t b = 0; b < OemDevKey_Width(k); ++b) carried[OemDevKey_Offset(k, n) + b] = true;
    }
    const auto* s = reinterpret_cast<const uint8_t*>(src.get());
    const auto* d = reinterpret_cast<const uint8_t*>(dst.get());
    const auto* o = reinterpret_cast<const uint8_t*>(&before);
    size_t count = 0, mismatches = 0;
    for (size_t i = 0; i < sizeof(OEMDEV); ++i) {
      count += carried[i];
      // A marked byte must equal the source, an unmarked one the target's old value. Reports stop
      // after nine, so a shifted field does not flood the log.
      if (d[i] != (carried[i] ? s[i] : o[i]) && ++mismatches < 10)
        ADD_FAILURE() << "byte " << i << (carried[i] ? " carried" : " not carried");
    }
    // The table covers 6166 bytes. The two secret keys take away 73 + 17, and the key gated out
    // takes 4 in a full file or 1 in the other, which leaves 6072 or 6075. A new or resized field
    // changes these numbers.
    EXPECT_EQ(count, 6166u - 73 - 17 - (fullFile ? 4 : 1));
  }
}

TEST(OemDevSection, RestoreItemsAndFixedSettingsGateReading) {
  ModelFixture model(2);
  auto src = RandomDev(3);
  src->nOrientation = 2;
  src->nCopies = 7;
  src->PTInfoAuto.nPaperType2 = 5;
  src->nColorMode = 1;
  src->bCollate = 1;
  DocPtr doc(SetDoc_Create());
  ASSERT_TRUE(SetIO_WriteOEMDEV(doc.get(), src.get()));

  // The target starts zeroed and the source values checked below are not zero, so a zero
  // afterwards means the key was not read.
  auto dst = std::make_unique<OEMDEV>();
  RestoreItems none{};
  FixSettingRecord fixed{};
  fixed.count = 1;
  // The fixed setting names a feature by keyword and not by the document's key. Here it stands
  // beside restore items that are all off.
  strcpy(fixed.entries[0].key, "selectCOLOR");
  strcpy(fixed.entries[0].value, "Grayscale");
  ASSERT_TRUE(SetIO_ReadOEMDEV(doc.get(), dst.get(), &none, &fixed));
  EXPECT_EQ(int(dst->nOrientation), 0);
  EXPECT_EQ(int(dst->nCopies), 0);
  EXPECT_EQ(int(dst->PTInfoAuto.nPaperType2), 0);
  EXPECT_EQ(int(dst->nColorMode), 0);
  EXPECT_EQ(int(dst->bCollate), 1);  // ungated keys are read

  // The same target and document are read again with each item on and no fixed settings, which
  // shows that the gates and not the document held the values back.
  RestoreItems all = AllRestore();
  ASSERT_TRUE(SetIO_ReadOEMDEV(doc.get(), dst.get(), &all, nullptr));
  EXPECT_EQ(int(dst->nOrientation), 2);
  EXPECT_EQ(int(dst->nCopies), 7);
  EXPECT_EQ(int(dst->PTInfoAuto.nPaperType2), 5);
  EXPECT_EQ(int(dst->nColorMode), 1);

  // A model without colour adjustment of type 2 neither writes nor reads the
  // type-2 keys.
  ModelFixture type1(1);
  auto other = std::make_unique<OEMDEV>();
  ASSERT_TRUE(SetIO_ReadOEMDEV(doc.get(), other.get(), &all, nullptr));
  EXPECT_EQ(int(other->ColorAdjustMFP.EachEtcType2.Match.nType), 0);
  EXPECT_EQ(int(other->ColorAdjustMFP.EachText.Match.nType), src->ColorAdjustMFP.EachText.Match.nType);

  // The error is cleared first so that the code checked belongs to this call. Restore items are
  // required for a read; leaving them out fails, whereas fixed settings may be null.
  SetLastError(0);
  EXPECT_FALSE(SetIO_ReadOEMDEV(doc.get(), other.get(), nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(OemDevSection, ValuesOutOfRangeKeepTheirLowBits) {
  ModelFixture model(2);
  auto dev = std::make_unique<OEMDEV>();
  // Both fields start with a value that is not zero. This tells a text without digits, which
  // stores 0, from an empty value, which leaves the field alone.
  dev->nScale = 55;
  dev->nDuplex = 1;
  DocPtr doc(Parse(u"[OEMDEV]\r\nbCollate=300\r\nwBookletSheets=-1\r\nnCopies=70000\r\nbPassthruOff=-1\r\n"
                   u"ColorAdjustMFP.MatchAll.nBrightness=-3\r\nnPaperSize=12abc\r\nnDuplex=abc\r\n"
                   u"nScale=\r\nSubFontEntryNum=500\r\n"));
  RestoreItems all = AllRestore();
  ASSERT_TRUE(SetIO_ReadOEMDEV(doc.get(), dev.get(), &all, nullptr));
  // A byte field keeps 300 & 0xFF, which is 44. A 16-bit field turns -1 into 65535 and 70000 into
  // 4464. None of these makes the read fail.
  EXPECT_EQ(int(dev->bCollate), 44);
  EXPECT_EQ(int(dev->wBookletSheets), 65535);
  EXPECT_EQ(int(dev->nCopies), 70000 & 0xFFFF);
  EXPECT_EQ(uint32_t(dev->bPassthruOff), 0xFFFFFFFFu);
  EXPECT_EQ(int(dev->ColorAdjustMFP.MatchAll.nBrightness), -3);
  // The number ends at the first character that is not a digit, so "12abc" gives 12.
  EXPECT_EQ(int(dev->nPaperSize), 12);
  EXPECT_EQ(int(dev->nDuplex), 0);
  EXPECT_EQ(int(dev->nScale), 55);  // empty value: unchanged
  // The substitute-font row count is held to the table's 27 rows.
  EXPECT_EQ(int(dev->SubFontEntryNum), 27);
}

TEST(OemDevSection, TextThatDoesNotFitFailsOnlyItsKey) {
  ModelFixture model(2);
  auto dev = std::make_unique<OEMDEV>();
  // The old text shows what a failed key leaves behind. The two kinds differ: an ANSI text that is
  // too long leaves the field unchanged, while a UTF-16 text is stored cut to 31 characters.
  strcpy(dev->PTInfoAuto.szKey, "OldKey");
  const std::string forty(40, 'k');
  const std::u16string fortyW(40, u'\u6f22');
  DocPtr doc(Parse(u"[OEMDEV]\r\nnCopies=3\r\nPTInfoAuto.szKey=\"" + U(forty) +
                   u"\"\r\nWmkInfo.szWmkTitle=\"" + fortyW + u"\"\r\nsizServerPaper.cy=42\r\n"));
  RestoreItems all = AllRestore();
  SetLastError(0);
  // The result is 0 although the reader goes on to the end. nCopies stands before the failing keys
  // and sizServerPaper.cy behind them, and both arrive, so a failed read has still changed the
  // target.
  EXPECT_EQ(SetIO_ReadOEMDEV(doc.get(), dev.get(), &all, nullptr), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_STREQ(dev->PTInfoAuto.szKey, "OldKey");
  EXPECT_EQ(GetWide(*dev, "WmkInfo.szWmkTitle"), fortyW.substr(0, 31));
  EXPECT_EQ(int(dev->nCopies), 3);
  EXPECT_EQ(int(dev->sizServerPaper.cy), 42);
}

TEST(OemDevSection, OutputPaperFollowsPaperForSameSize) {
  ModelFixture model(2);
  for (int out : {356, 357, 9}) {
    auto dev = std::make_unique<OEMDEV>();
    DocPtr doc(Parse(u"[OEMDEV]\r\nsizPaper.cx=2100\r\nsizPaper.cy=2970\r\nsizOutPaper.cx=1\r\nsizOutPaper.cy=2\r\n"
                     u"nOutPaperSize=" + U(std::to_string(out)) + u"\r\n"));
    RestoreItems none{};  // the rule holds even when the paper keys are not read
    ASSERT_TRUE(SetIO_ReadOEMDEV(doc.get(), dev.get(), &none, nullptr));
    // For 356 and 357 the output size is copied from the target's own paper size. That is still 0
    // here because the paper keys are not restored, so neither the file's 1 and 2 nor its 2100 and
    // 2970 appear. With 9 the file's output size stands.
    const bool same = out != 9;
    EXPECT_EQ(int(dev->sizOutPaper.cx), same ? 0 : 1) << out;
    EXPECT_EQ(int(dev->sizOutPaper.cy), same ? 0 : 2) << out;
  }
}

TEST(OemDevSection, CopyProtectExportRule) {
  struct {
    int kind;
    BYTE op;
    const char16_t* written;
  } cases[] = {{2, 2, u"0"}, {3, 2, u"0"}, {2, 1, u"1"}, {1, 2, u"1"}};
  for (const auto& c : cases) {
    ModelFixture model(2);
    model.cap->nCapCopyProtect = c.kind;
    auto dev = RandomDev(5);
    dev->bCopyProtect = 1;
    dev->nCSE_CopyProtectOp = c.op;
    // Writing 0 must affect the document alone. The copy proves that the writer does not carry out
    // the rule on the caller's struct.
    const OEMDEV before = *dev;
    DocPtr doc(SetDoc_Create());
    ASSERT_TRUE(SetIO_WriteOEMDEV(doc.get(), dev.get()));
    WCHAR v[8];
    SetDoc_GetRaw(doc.get(), kOemDevSection, u"bCopyProtect", nullptr, v, 8);
    EXPECT_EQ(std::u16string(v), c.written) << c.kind << "/" << int(c.op);
    EXPECT_EQ(memcmp(&before, dev.get(), sizeof(OEMDEV)), 0) << "caller's part changed";
  }
}

TEST(OemDevSection, TrayLinkTakesMediaTypeFromTargetsTrayTable) {
  ModelFixture model(2);
  // The link applies to a model that has the tray setting and no detailed media types; both
  // capabilities are set for the cases that follow.
  model.cap->bCapPaperSourceTraySetting = 1;
  model.cap->bCapMediaTypeDetail = 0;
  // The automatic tray's value is taken from the model context and not written as a number, so the
  // case follows the built-in defaults.
  const int16_t autoTray = Ctx_Current()->trayRecords[0].value;
  struct {
    const char* what;
    int source;
    BYTE restorePaperTypes;
    int expect;
  } cases[] = {
      {"tray of slot 3", 4, 0, 7},
      {"no slot holds the tray", 300, 0, 9},
      {"automatic tray", autoTray, 0, 1},
      {"paper types restored", 4, 1, 1},
  };
  for (const auto& c : cases) {
    auto dev = std::make_unique<OEMDEV>();
    // The slots get values from 1000 up, so that source 4 matches slot 3 alone and source 300
    // matches none. The target's 9, the slot's 7 and the file's 1 are all different, so the result
    // tells which one supplied the media type.
    for (int n = 0; n < 10; ++n) dev->PTInfoEach[n].nValue = 1000 + n;
    dev->PTInfoEach[3].nValue = 4;
    dev->PTInfoEach[3].nPaperType2 = 7;
    dev->nMediaType = 9;
    DocPtr doc(Parse(u"[OEMDEV]\r\nnDefaultSource=" + U(std::to_string(c.source)) + u"\r\nnMediaType=1\r\n"));
    RestoreItems r{};
    r.item[kRestorePaperTypes] = c.restorePaperTypes;
    ASSERT_TRUE(SetIO_ReadOEMDEV(doc.get(), dev.get(), &r, nullptr));
    EXPECT_EQ(int(dev->nDefaultSource), c.source) << c.what;
    // With source 4 the media type is slot 3's 7 and the file's 1 is ignored. With source 300 no
    // slot answers and the target keeps 9. The automatic tray, or restored paper types, lets the
    // file's 1 through.
    EXPECT_EQ(int(dev->nMediaType), c.expect) << c.what;
  }
  // A model with detailed media types reads the document's value.
  model.cap->bCapMediaTypeDetail = 1;
  // This target starts with media type 0 and no slot holding tray 4, so the 1 can only have come
  // from the document.
  auto dev = std::make_unique<OEMDEV>();
  DocPtr doc(Parse(u"[OEMDEV]\r\nnDefaultSource=4\r\nnMediaType=1\r\n"));
  RestoreItems none{};
  ASSERT_TRUE(SetIO_ReadOEMDEV(doc.get(), dev.get(), &none, nullptr));
  EXPECT_EQ(int(dev->nMediaType), 1);
}

// A stand-in cipher for the tests: the bytes in reverse order.
int ReversingCipher(HANDLE, const BYTE* plain, DWORD plainBytes, BYTE* out, DWORD outCapacity) {
  // Returns 0 when the result would not fit, otherwise the number of bytes written. Reversing
  // keeps the length and makes the expected bytes easy to write out.
  if (plainBytes > outCapacity) return 0;
  for (DWORD i = 0; i < plainBytes; ++i) out[i] = plain[plainBytes - 1 - i];
  return static_cast<int>(plainBytes);
}

TEST(OemDevSection, AccountKeysNeverLeaveInClear) {
  ModelFixture model(2);
  auto dev = RandomDev(8);
  strcpy(dev->szQVUserName, "alice");
  strcpy(dev->szQVUserKey, "s3cret-user-key");
  strcpy(dev->szQVSectionKey, "dept-pass");
  DocPtr doc(SetDoc_Create());
  // Both file forms go into one document, so a single text search covers the keys of either. The
  // user name is not secret and must still be found.
  for (int fullFile : {0, 1}) ASSERT_TRUE(SetIO_OEMDEV(1, doc.get(), fullFile, dev.get(), nullptr, nullptr));
  const std::string text = A(Text(doc.get()));
  EXPECT_EQ(text.find("s3cret-user-key"), std::string::npos);
  EXPECT_EQ(text.find("dept-pass"), std::string::npos);
  EXPECT_EQ(text.find("szQVUserKey"), std::string::npos);
  EXPECT_NE(text.find("szQVUserName=\"alice\""), std::string::npos);
  // A document made before the keys were left out imports them only
  // enciphered, into the passwords; their clear fields stay empty, and
  // without a cipher nothing of them is kept.
  DocPtr old(Parse(u"[OEMDEV]\r\nszQVUserKey=\"k1\"\r\nszQVSectionKey=\"d2\"\r\n"));
  RestoreItems all = AllRestore();
  for (const bool cipher : {false, true}) {
    SCOPED_TRACE(cipher);
    // The cipher is a setting of the whole process, so each pass sets it anew and the end of the
    // test resets it to null for the tests that follow.
    Xfer_SetCredentialCipher(cipher ? ReversingCipher : nullptr);
    auto dst = std::make_unique<OEMDEV>();
    // The normal read skips the secret keys even with each item on. The separate import call after
    // it handles them and returns how many it stored, 2 with a cipher and 0 without.
    ASSERT_TRUE(SetIO_ReadOEMDEV(old.get(), dst.get(), &all, nullptr));
    EXPECT_EQ(SetIO_ImportLegacyAccountKeys(old.get(), nullptr, dst.get()), cipher ? 2 : 0);
    EXPECT_STREQ(dst->szQVUserKey, "");
    EXPECT_STREQ(dst->szQVSectionKey, "");
    // The plain text is the UTF-16 form without a terminator: "k1" is the four bytes 'k', 0, '1',
    // 0. Reversed, they are 0, '1', 0, 'k', which is also why both lengths are 4.
    const BYTE userKey[] = {0, '1', 0, 'k'}, sectionKey[] = {0, '2', 0, 'd'};
    EXPECT_EQ(dst->wUserPassLen, cipher ? 4 : 0);
    EXPECT_EQ(memcmp(dst->byUserPass, userKey, cipher ? 4 : 0), 0);
    EXPECT_EQ(dst->wDepartmentPassLen, cipher ? 4 : 0);
    EXPECT_EQ(memcmp(dst->byDepartmentPass, sectionKey, cipher ? 4 : 0), 0);
  }
  Xfer_SetCredentialCipher(nullptr);
}

TEST(OemDevSection, WriterStaysInsideUnterminatedFields) {
  ModelFixture model(2);
  auto dev = RandomDev(4);
  // The key fills its 32 bytes completely, so a writer looking for a terminator would run on into
  // the next field. The text that comes back has 31 characters, which with its terminator just
  // fits the buffer below.
  memset(dev->PTInfoAuto.szKey, 'A', 32);  // no terminator
  DocPtr doc(SetDoc_Create());
  ASSERT_TRUE(SetIO_WriteOEMDEV(doc.get(), dev.get()));
  char back[32];
  ASSERT_TRUE(SetDoc_ReadStringA(doc.get(), kOemDevSection, u"PTInfoAuto.szKey", back, 32));
  EXPECT_EQ(std::string(back), std::string(31, 'A'));
}

}  // namespace
