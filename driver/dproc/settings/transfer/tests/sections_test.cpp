// The sections of a complete settings file and their dispatch: section
// order, write-then-read of every list and device section, restore gating,
// failure accumulation, hex coding, and what a damaged document may not do.
#include <errhandlingapi.h>
#include <libloaderapi.h>
#include <winerror.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "model_defaults/custom_media.h"
#include "model_defaults/model_defaults.h"
#include "constraint/engine/cst_checks.h"
#include "transfer/sections/device_sections.h"
#include "transfer/easyset_record.h"
#include "transfer/sections/list_sections.h"
#include "transfer/sections/section_dispatch.h"
#include "transfer/transfer_store.h"
#include "records/sheet_state.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "text_blocks/text_block.h"
#include "transfer_fixture.h"

using namespace transfer_test;

namespace {

// A model context with a capability record and three installable options
// of three values each, current for the test's thread.
struct Model {
  ModelInstanceSlot slot{};
  void* block;
  ModelContext* previous = Ctx_Current();
  std::unique_ptr<CmnDevCap> cap = std::make_unique<CmnDevCap>();
  // One row more than the three options and one value more than the three of each option. The
  // spare ones have a size but an empty keyword and end the lists.
  DeviceOptionEntry options[4] = {};
  DeviceOptionValue values[3][4] = {};
  // The overlay dialog type is the one capability a test can choose here; the rest start at zero
  // and are set through cap where a test needs them.
  explicit Model(int overlayMode = 0) {
    block = CtxHeap_Alloc(Ctx_BlockBytes());
    slot.context = static_cast<ModelContext*>(block);
    Ctx_InitDefaults(&slot);
    slot.context->devCap = cap.get();
    cap->nCapOverlay_DlgType = overlayMode;
    const char* names[3] = {"Finisher", "Duplexer", "HDD"};
    const char* kws[3][3] = {{"None", "FIN_A", "FIN_B"}, {"None", "DUP_ON", "DUP_X"}, {"None", "HDD_ON", "HDD_X"}};
    for (int i = 0; i < 4; ++i) {
      options[i].head.size = sizeof(DeviceOptionEntry);
      if (i == 3) break;
      strcpy(options[i].head.keyword, names[i]);
      // The option points into this object's own value table, so a Model must stay where it was
      // built and must not be copied.
      options[i].list = &values[i][0].head;
      for (int v = 0; v < 4; ++v) {
        values[i][v].head.size = sizeof(DeviceOptionValue);
        if (v < 3) strcpy(values[i][v].head.keyword, kws[i][v]);
      }
    }
    slot.context->deviceOptionTable = options;
    Ctx_SetCurrent(slot.context);
  }
  ~Model() {
    Ctx_SetCurrent(previous);
    // Both tables belong to the fixture and not to the context, so they are detached before the
    // context is released.
    slot.context->devCap = nullptr;
    slot.context->deviceOptionTable = nullptr;
    Ctx_Release(&slot);
    CtxHeap_Free(block);
  }
};

struct Image {
  SettingsImage* im = SetImage_New();
  std::unique_ptr<OEMDEV> dev = std::make_unique<OEMDEV>();
  // The image borrows the private part. The destructor body deletes the image first, and the
  // unique_ptr frees the private part after that.
  Image() { im->dev = dev.get(); }
  ~Image() { SetImage_Delete(im); }
  SettingsImage* operator->() { return im; }
};

std::vector<std::string> Sections(const SettingsDoc* doc) {
  std::vector<std::string> out;
  for (const SettingsSection* s = doc->first; s; s = s->next) out.push_back(A(std::u16string(s->name, s->nameLen)));
  return out;
}

std::string Value(const SettingsDoc* doc, const char* section, const char* key) {
  WCHAR buf[1024] = {};
  // The value comes back in its raw form, with the quotes of a text still on it: a keyword reads
  // as "\"FIN_A\"" and a number as "-1".
  SetDoc_GetRaw(doc, U(section).c_str(), U(key).c_str(), nullptr, buf, 1024);
  return A(buf);
}

WatermarkRecord Copy(const WatermarkRecord* list, int i) {
  WatermarkRecord r;
  // Records of 449 bytes lie without gaps, so the second one starts at an odd address. Copying the
  // bytes gives an aligned record whose fields can be bound to references.
  memcpy(&r, list + i, sizeof r);
  return r;
}

void CopyW(WCHAR* dst, const char* src) {
  // Widening through unsigned char keeps a byte above 0x7F from becoming negative. The terminator
  // is copied before the loop ends; the caller must supply a field that is long enough.
  while ((*dst++ = static_cast<unsigned char>(*src++))) {
  }
}

// Switches each restore item on and then the listed ones off, so a test names just what it wants
// held back.
RestoreItems Restore(std::initializer_list<int> off = {}) {
  RestoreItems r;
  memset(r.item, 1, sizeof r.item);
  for (int i : off) r.item[i] = 0;
  return r;
}

TEST(SectionDispatch, EmptyImageWritesSectionsInOrderAndReadsBackEmptyLists) {
  Model model;
  Image out;
  // The values set here differ from zero, so the comparison after the read shows that each section
  // was carried and not merely left at its default.
  out->excelJobCtrl = 1;
  out->authUseEngine = 2;
  out->devOption.ChkWakeUpDevice = 1;
  out->dev->bPPTRmvWhiteBkg = 1;
  DocPtr doc(SetDoc_Create());
  ASSERT_EQ(SetIO_All(1, doc.get(), nullptr, out.im), 1);
  // The sections of lists and devices appear even when they have nothing to carry. Per-page lists
  // are the exception: no InterSheet section is written for a slot without a list.
  const std::vector<std::string> expect = {
      "DriverInfo",    "EasySetName",      "OEMDEV",          "ExcelJobCtrl",      "AuthUseEngine",
      "Overlay",       "Watermark_Private", "Watermark_Public", "Watermark_Order",  "DeviceOption",
      "SourceTraySetting", "AcquistionSetting", "InitialSetting", "Lumenvist",      "CustomPaper",
      "CustomMedia",   "WakeOnLanSetting"};
  EXPECT_EQ(Sections(doc.get()), expect);
  EXPECT_EQ(Value(doc.get(), "OEMDEV", "bPPTRmvWhiteBkg"), "1");

  Image in;
  // The document says 1 and the target holds 7, so the 0 found later can come from neither. A read
  // through SetIO_All clears the flag itself.
  in->dev->bPPTRmvWhiteBkg = 7;
  ASSERT_EQ(SetIO_All(0, doc.get(), nullptr, in.im), 1);
  // After a restore each per-page slot has a list, empty or not, whereas the form, watermark and
  // order arrays stay null when empty. Code that uses an image must allow for both shapes.
  for (PerPageList* list : in->perPage) {
    ASSERT_NE(list, nullptr);
    // The plus sign makes a temporary copy of the value. The macro takes its arguments by
    // reference, which a packed field cannot supply.
    EXPECT_EQ(+list->count, 0u);
    EXPECT_EQ(static_cast<const void*>(list->entries), nullptr);
  }
  EXPECT_EQ(in->forms, nullptr);
  EXPECT_EQ(in->publicWmk, nullptr);
  EXPECT_EQ(in->order, nullptr);
  EXPECT_EQ(in->excelJobCtrl, 1u);
  EXPECT_EQ(in->authUseEngine, 2u);
  EXPECT_EQ(in->devOption.ChkWakeUpDevice, 1);
  EXPECT_EQ(in->dev->bPPTRmvWhiteBkg, 0);  // cleared by a complete read only
  EXPECT_EQ(memcmp(in->customPaper, out->customPaper, kCustomPaperDataSize), 0);
}

TEST(ListSections, EveryListRoundTripsAndRestoreItemsGateTheRead) {
  Model model;
  Image out;
  // Slots 0 and 2 are filled and slot 1 is left out, so the section numbers must follow the slot
  // and not a running count. They come out as InterSheet1 and InterSheet3.
  for (int slot : {0, 2}) {
    auto* l = static_cast<PerPageList*>(SetImage_AllocArray(1, sizeof(PerPageList)));
    CopyW(l->name, slot ? "Third" : "First");
    l->count = 2;
    l->entries = static_cast<BYTE*>(SetImage_AllocArray(2, kPerPageEntrySize));
    // An entry starts with its page range as a UTF-16 text. This is the second entry, one entry
    // size further on.
    CopyW(reinterpret_cast<WCHAR*>(l->entries + kPerPageEntrySize), "5-7");
    SHORT staple = -3;
    // Numbers go into the raw entry bytes by offset with memcpy, which needs no alignment. The one
    // at 74 appears in the document as nStaple.
    memcpy(l->entries + 74, &staple, 2);
    LONG color = 0x123456;
    memcpy(l->entries + 564, &color, 4);
    l->tabPaper[4] = 5;  // tabs of a set
    l->tabPaper[8] = 9 + slot;
    // The image takes over the list here and releases it when it is deleted, so the list and its
    // entries are allocated with the image's own allocator.
    out->perPage[slot] = l;
  }
  out->privateWmk = static_cast<WatermarkRecord*>(SetImage_AllocArray(1, sizeof(WatermarkRecord)));
  out->privateCount = 1;
  // Quotes inside the title test the escaping. The negative angle and position and the other
  // numbers test signs and field widths.
  CopyW(out->privateWmk[0].szWmkTitle, "Draft \"A\"");
  out->privateWmk[0].nAngle = -45;
  out->privateWmk[0].wSize = 600;
  out->privateWmk[0].bBkGrnd = 1;
  out->privateWmk[0].ptStrPOS.y = -100;
  out->publicWmk = static_cast<WatermarkRecord*>(SetImage_AllocArray(2, sizeof(WatermarkRecord)));
  out->publicCount = 2;
  // The first public record stays zeroed and the key goes into the second, so an empty record must
  // be counted and keep its place.
  strcpy(out->publicWmk[1].szKey, "WM_CONFIDENTIAL");
  out->order = static_cast<WatermarkOrderEntry*>(SetImage_AllocArray(1, sizeof(WatermarkOrderEntry)));
  out->orderCount = 1;
  strcpy(out->order[0].szKey, "WM_CONFIDENTIAL");
  out->order[0].bPublic = 1;
  out->forms = static_cast<FormListEntry*>(SetImage_AllocArray(1, sizeof(FormListEntry)));
  out->formCount = 1;
  strcpy(out->forms[0].device.name, "LOGO");
  strcpy(out->forms[0].device.comment, "letter head");
  out->forms[0].device.resolution = 600;
  DocPtr doc(SetDoc_Create());
  const RestoreItems all = Restore();
  ASSERT_TRUE(SetIO_InterSheet(1, doc.get(), out.im, &all));
  ASSERT_TRUE(SetIO_Overlay(1, doc.get(), out.im, &all));
  // The first argument selects the list, 0 for private and 1 for public watermarks; the second is
  // the direction.
  ASSERT_TRUE(SetIO_Watermarks(0, 1, doc.get(), out.im, &all));
  ASSERT_TRUE(SetIO_Watermarks(1, 1, doc.get(), out.im, &all));
  ASSERT_TRUE(SetIO_WatermarkOrder(1, doc.get(), out.im, &all));
  EXPECT_EQ(Sections(doc.get()), (std::vector<std::string>{"InterSheet1", "InterSheet3", "Overlay", "Watermark_Private",
                                                           "Watermark_Public", "Watermark_Order"}));
  EXPECT_EQ(Value(doc.get(), "Watermark_Private", "WMInfo1.nAngle"), "-45");
  EXPECT_EQ(Value(doc.get(), "Watermark_Private", "WMInfo1.wSize"), "600");
  EXPECT_EQ(Value(doc.get(), "InterSheet3", "ISPerPage1.nStaple"), "-3");

  Image in;
  ASSERT_TRUE(SetIO_InterSheet(0, doc.get(), in.im, &all));
  ASSERT_TRUE(SetIO_Overlay(0, doc.get(), in.im, &all));
  ASSERT_TRUE(SetIO_Watermarks(0, 0, doc.get(), in.im, &all));
  ASSERT_TRUE(SetIO_Watermarks(1, 0, doc.get(), in.im, &all));
  ASSERT_TRUE(SetIO_WatermarkOrder(0, doc.get(), in.im, &all));
  for (int slot = 0; slot < 10; ++slot) {
    ASSERT_NE(in->perPage[slot], nullptr);
    // A slot that had no section in the document still gets a list, with a count of 0.
    if (slot != 0 && slot != 2) {
      EXPECT_EQ(+in->perPage[slot]->count, 0u);
      continue;
    }
    const PerPageList& a = *out->perPage[slot];
    const PerPageList& b = *in->perPage[slot];
    EXPECT_EQ(std::u16string(b.name), std::u16string(a.name));
    ASSERT_EQ(+b.count, 2u);
    // Every carried byte of every entry (the last six are not carried).
    EXPECT_EQ(memcmp(a.entries, b.entries, 572), 0);
    EXPECT_EQ(memcmp(a.entries + kPerPageEntrySize, b.entries + kPerPageEntrySize, 572), 0);
    EXPECT_EQ(memcmp(a.tabPaper, b.tabPaper, sizeof a.tabPaper), 0);
    // Not carried, but an entry inserts at least one sheet.
    EXPECT_EQ(b.entries[offsetof(PerPageEntry, nListInsertPage)], 1);
  }
  ASSERT_EQ(in->privateCount, 1u);
  // The whole record is compared, including fields the test left at zero, so a value that strayed
  // into a neighbouring field would show.
  EXPECT_EQ(memcmp(in->privateWmk, out->privateWmk, sizeof(WatermarkRecord)), 0);
  ASSERT_EQ(in->publicCount, 2u);
  EXPECT_EQ(memcmp(in->publicWmk, out->publicWmk, 2 * sizeof(WatermarkRecord)), 0);
  ASSERT_EQ(in->orderCount, 1u);
  EXPECT_EQ(memcmp(in->order, out->order, sizeof(WatermarkOrderEntry)), 0);
  ASSERT_EQ(in->formCount, 1u);
  EXPECT_EQ(memcmp(in->forms, out->forms, sizeof(FormListEntry)), 0);

  // Gating: per-page lists (4), overlay (3), public watermarks (6).
  Image gated;
  const RestoreItems some = Restore({kRestorePerPage, kRestoreOverlay, kRestoreSharing});
  ASSERT_TRUE(SetIO_InterSheet(0, doc.get(), gated.im, &some));
  ASSERT_TRUE(SetIO_Overlay(0, doc.get(), gated.im, &some));
  ASSERT_TRUE(SetIO_Watermarks(0, 0, doc.get(), gated.im, &some));
  ASSERT_TRUE(SetIO_Watermarks(1, 0, doc.get(), gated.im, &some));
  // A list held back by its restore item is null, while a restored list without entries is an
  // allocated one with count 0. The difference tells later code whether to keep what the printer
  // has.
  for (PerPageList* l : gated->perPage) EXPECT_EQ(l, nullptr);
  EXPECT_EQ(gated->formCount, 0u);
  // The sharing item holds back the public watermarks alone. The private one still arrives.
  EXPECT_EQ(gated->privateCount, 1u);
  EXPECT_EQ(gated->publicCount, 0u);
}

TEST(ListSections, DamagedCountsAndOverlongKeysFailOnlyTheirSection) {
  Model model;
  DocPtr doc(Parse(u"[InterSheet1]\r\nISPerPageNum=2000000000\r\n"
                   u"[Watermark_Public]\r\nWMInfoCnt=-1\r\n"
                   u"[Watermark_Private]\r\nWMInfoCnt=2\r\nWMInfo1.szKey=\"0123456789012345678901234567890123456789\"\r\n"
                   u"WMInfo1.nAngle=30\r\nWMInfo2.nAngle=60\r\n"
                   u"[DeviceOption]\r\nOptionCount=4000\r\nDuplexer=\"dup_on\"\r\n"
                   u"[CustomPaper]\r\nPaperCount=500\r\nwidth10=2100\r\nwidth11=99\r\n"));
  Image in;
  SetLastError(0);
  // SetIO_All keeps going after a failure and returns 0 at the end. The private watermarks fail
  // before the public ones, so the error code seen here is that of the later section.
  EXPECT_EQ(SetIO_All(0, doc.get(), nullptr, in.im), 0);
  // The last failing section is the public watermarks' count.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
  // The private list is read once more by itself into a fresh image, because the combined run has
  // overwritten its error code: a 40-character key does not fit its field.
  Image priv;
  const RestoreItems all = Restore();
  EXPECT_EQ(SetIO_Watermarks(0, 0, doc.get(), priv.im, &all), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  // Absurd counts allocate nothing...
  EXPECT_EQ(+in->perPage[0]->count, 0u);
  EXPECT_EQ(in->publicWmk, nullptr);
  // ...the rest of a failing record and the following records are read...
  ASSERT_EQ(in->privateCount, 2u);
  EXPECT_EQ(in->privateWmk[0].nAngle, 30);
  EXPECT_EQ(Copy(in->privateWmk, 1).nAngle, 60);  // records of 449 bytes lie unaligned
  // ...and later sections still run, within the record's own bounds.
  EXPECT_EQ(in->devOption.OptionCount, 4000u);
  EXPECT_EQ(in->devOption.nOptionChoice[1], 1);  // keyword matched ignoring case
  SHORT papers = 0;
  memcpy(&papers, in->customPaper, 2);
  EXPECT_EQ(papers, 500);
  LONG width10 = 0;
  // The papers are records of 100 bytes behind a two-byte count, with the width at offset 72.
  // Paper 10 is at 2 + 9 * 100 + 72 = 974, the last record the reader fills; the count stays 500
  // even so.
  memcpy(&width10, in->customPaper + 2 + 9 * 100 + 72, 4);
  EXPECT_EQ(width10, 2100);
}

TEST(DeviceSections, OptionsTraysAndMediaRoundTripByKeyword) {
  Model model;
  Image out;
  out->devOption.OptionCount = 3;
  // A choice is an index into the option's values, and the document carries the keyword instead: 1
  // gives FIN_A for the first option and 2 gives DUP_X for the second. Reading turns the keyword
  // back into an index of the current model.
  out->devOption.nOptionChoice[0] = 1;
  out->devOption.nOptionChoice[1] = 2;
  out->devOption.nOptionChoice[2] = 1;
  // Keys count from 1 while the array counts from 0, so tray 4 is written as PaperSize5. The value
  // -1 must keep its sign.
  out->devOption.TrayMedia[4].nMediaSize = -1;
  out->devOption.TrayMedia[4].byMediaHole = 1;
  CopyW(out->devOption.CustomMedia[2].szName, "Recycled blue");
  out->devOption.CustomMedia[2].wMediaValue = 12;
  out->devOption.FixSecurePrint = 1;
  out->devOption.ConfirmFaxNumber = 5;  // not carried
  CopyW(out->devOption.IPAddress, "192.0.2.7");
  DocPtr doc(SetDoc_Create());
  ASSERT_TRUE(SetIO_DeviceOption(1, doc.get(), out.im));
  ASSERT_TRUE(SetIO_SourceTraySetting(1, doc.get(), out.im));
  ASSERT_TRUE(SetIO_InitialSetting(1, doc.get(), out.im));
  ASSERT_TRUE(SetIO_CustomMedia(1, doc.get(), out.im));
  ASSERT_TRUE(SetIO_Acquisition(1, doc.get(), nullptr, out.im));
  EXPECT_EQ(Value(doc.get(), "DeviceOption", "Finisher"), "\"FIN_A\"");
  EXPECT_EQ(Value(doc.get(), "DeviceOption", "Duplexer"), "\"DUP_X\"");
  EXPECT_EQ(Value(doc.get(), "SourceTraySetting", "PaperSize5"), "-1");
  EXPECT_EQ(SetDoc_FindSection(doc.get(), u"CustomMedia")->last->kind, kSetDocKeyValue);
  // Counts entries of whatever kind, so the 40 also shows that the section holds no comment or
  // blank line, not even at its end.
  int mediaKeys = 0;
  for (const SettingsEntry* e = SetDoc_FindSection(doc.get(), u"CustomMedia")->first; e; e = e->next) ++mediaKeys;
  EXPECT_EQ(mediaKeys, 40);

  // The second image starts empty, so a field that is not carried, such as ConfirmFaxNumber, reads
  // 0 and not the 5 set above.
  Image in;
  ASSERT_TRUE(SetIO_DeviceOption(0, doc.get(), in.im));
  ASSERT_TRUE(SetIO_SourceTraySetting(0, doc.get(), in.im));
  ASSERT_TRUE(SetIO_InitialSetting(0, doc.get(), in.im));
  ASSERT_TRUE(SetIO_CustomMedia(0, doc.get(), in.im));
  ASSERT_TRUE(SetIO_Acquisition(0, doc.get(), nullptr, in.im));
  EXPECT_EQ(in->devOption.OptionCount, 3u);
  EXPECT_EQ(in->devOption.nOptionChoice[0], 1);
  EXPECT_EQ(in->devOption.nOptionChoice[1], 2);
  EXPECT_EQ(in->devOption.nOptionChoice[2], 1);
  EXPECT_EQ(in->devOption.TrayMedia[4].nMediaSize, -1);
  EXPECT_EQ(in->devOption.TrayMedia[4].byMediaHole, 1);
  EXPECT_EQ(std::u16string(in->devOption.CustomMedia[2].szName), u"Recycled blue");
  EXPECT_EQ(in->devOption.CustomMedia[2].wMediaValue, 12);
  EXPECT_EQ(in->devOption.FixSecurePrint, 1);
  EXPECT_EQ(in->devOption.ConfirmFaxNumber, 0);
  EXPECT_EQ(std::u16string(in->devOption.IPAddress), u"192.0.2.7");
}

TEST(DeviceSections, HexCoding) {
  const BYTE bytes[2] = {0x0A, 0xFF};
  WCHAR text[8];
  // The capacity counts characters with the terminator: two bytes need four digits and one more,
  // so 5 is enough and 4 is refused. No bytes at all still need room for the terminator.
  ASSERT_EQ(SetIO_HexEncode(bytes, 2, text, 5), 1);
  EXPECT_EQ(std::u16string(text), u"0AFF");
  EXPECT_EQ(SetIO_HexEncode(bytes, 2, text, 4), 0);
  ASSERT_EQ(SetIO_HexEncode(bytes, 0, text, 1), 1);
  EXPECT_EQ(text[0], 0);
  struct Case {
    const char16_t* text;
    DWORD cap;
    DWORD bytes;
  };
  // The result is the number of bytes decoded, and 0 stands for failure. An odd number of digits,
  // a character that is no hex digit and a buffer that is too small all give 0, as does an empty
  // text. Digits may be in either case.
  for (const Case& c : {Case{u"0aff", 2, 2}, Case{u"0AFF", 2, 2}, Case{u"0AF", 2, 0}, Case{u"0G", 2, 0}, Case{u"", 2, 0},
                        Case{u"0AFF", 1, 0}}) {
    BYTE out[4] = {};
    EXPECT_EQ(SetIO_HexDecode(c.text, out, c.cap), c.bytes) << A(c.text);
    if (c.bytes) {
      EXPECT_TRUE(out[0] == 0x0A && out[1] == 0xFF);
    }
  }
}

TEST(DeviceSections, PrinterDataIsCarriedInTheImageAndCredentialsOnlyOnRequest) {
  Model model;
  Image out;
  DocPtr doc(SetDoc_Create());
  ASSERT_TRUE(SetIO_Acquisition(1, doc.get(), nullptr, out.im));
  EXPECT_FALSE(SetDoc_HasValue(doc.get(), u"AcquistionSetting", u"RelvaneDrvUserPass"));
  EXPECT_FALSE(SetDoc_HasValue(doc.get(), u"AcquistionSetting", u"ReadCommunityName"));
  // Without this flag the login and community keys are left out of the document altogether. With
  // it they are written even when there is nothing to report, since the printer handle is null
  // here.
  out->exportCredentials = TRUE;
  ASSERT_TRUE(SetIO_Acquisition(1, doc.get(), nullptr, out.im));
  // No printer to ask: an empty login and community are carried.
  EXPECT_EQ(Value(doc.get(), "AcquistionSetting", "RelvaneDrvUserPass"), "\"\"");

  DocPtr in(Parse(u"[AcquistionSetting]\r\nRelvaneDrvUserPass=\"0102030405060708090A\"\r\nReadCommunityName=\"ABC\"\r\n"
                  u"[WakeOnLanSetting]\r\nMacAddress=\"00163E0A0B0C\"\r\n"));
  Image im;
  // The call returns 0 because of the community, but the login was decoded and kept. Whoever uses
  // the image must look at the flag of each value and not at the result alone.
  EXPECT_EQ(SetIO_Acquisition(0, in.get(), nullptr, im.im), 0);  // the odd-length community fails
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
  ASSERT_TRUE(SetIO_WakeOnLan(0, in.get(), nullptr, im.im));
  const ImagePrinterData& pd = im->printerData;
  EXPECT_TRUE(pd.loginRead);
  EXPECT_EQ(pd.login[0], 1);
  EXPECT_EQ(pd.login[9], 10);
  EXPECT_EQ(pd.login[74], 10);  // count of the bytes in use
  EXPECT_FALSE(pd.communityRead);  // a value that does not decode is not stored
  EXPECT_TRUE(pd.macRead);
  // Twelve hex digits make six bytes, and this length is stored beside them.
  EXPECT_EQ(pd.macLen, 6u);
}

TEST(EasySetRecords, BuildRebuildAndImportKeepTheTextAndCutNameAndComment) {
  Model model;
  OEMDEV dev{};
  dev.nCopies = 4;
  // Both texts are longer than their header fields. The name is cut to 31 characters and the
  // comment to 255, and neither makes the call fail.
  const std::u16string name(40, u'N'), comment(300, u'c');
  RestoreItems restore = Restore({kRestorePerPage});
  EasySetRecord* r = EasySet_BuildBlob(name.c_str(), comment.c_str(), restore, 1, 1, 7, nullptr, &dev);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::u16string(r->header.name), name.substr(0, 31));
  EXPECT_EQ(std::u16string(r->header.comment), comment.substr(0, 255));
  EXPECT_EQ(r->header.iconNumber, 7);
  EXPECT_EQ(r->header.restoreItems.item[kRestorePerPage], 0);
  // The data size counts bytes, so half of it is the number of characters. The text is built from
  // that length and does not depend on a terminator.
  const std::u16string text(r->text, r->header.dataSize / 2);
  EXPECT_NE(text.find(u"nCopies=4"), std::u16string::npos);
  EasySetRecord* again = EasySet_RebuildBlob(r);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::u16string(again->text, again->header.dataSize / 2), text);

  // As a file, imported under a new name; without one the file's stays.
  ScratchDir dir;
  DocPtr doc(SetDoc_ParseBuffer(again->text, again->header.dataSize));
  ASSERT_TRUE(SetDoc_Save(doc.get(), dir.Win("fav.txt").c_str()));
  // Without a name the one in the file is used, while a given comment replaces the file's. The
  // icon number is 0 and not the 7 chosen before: it does not travel with the file.
  EasySetRecord* kept = EasySet_ImportFile(dir.Win("fav.txt").c_str(), nullptr, u"New comment");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(std::u16string(kept->header.name), name.substr(0, 31));
  EXPECT_EQ(std::u16string(kept->header.comment), u"New comment");
  EXPECT_EQ(kept->header.iconNumber, 0);
  EasySetRecord* renamed = EasySet_ImportFile(dir.Win("fav.txt").c_str(), u"Renamed", nullptr);
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(std::u16string(renamed->header.name), u"Renamed");
  // A new name goes into the record's text as well as its header. If the two differed, a later
  // export would bring the old name back.
  EXPECT_NE(std::u16string(renamed->text, renamed->header.dataSize / 2).find(u"Renamed"), std::u16string::npos);
  EasySet_FreeBlob(again);
  EasySet_FreeBlob(kept);
  EasySet_FreeBlob(renamed);
}

TEST(EasySetRecords, AFavouriteThatFailsMidwayLeavesTheLiveSettingsUnchanged) {
  Model model;
  OEMDEV saved{};
  saved.nCopies = 9;
  EasySetRecord* r = EasySet_BuildBlob(u"Fav", nullptr, Restore({kRestorePerPage}), 0, 0, 0, nullptr, &saved);
  // The favourite holds 9 copies and the live settings 2, so the number of copies tells whether
  // the favourite was applied.
  ASSERT_NE(r, nullptr);
  OEMDEV live{};
  live.nCopies = 2;
  SettingsImage* im = EasySet_BlobToImage(nullptr, r, &live);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(live.nCopies, 9);
  for (PerPageList* l : im->perPage) EXPECT_EQ(l, nullptr);  // restore item 4 off
  SetImage_Delete(im);

  // The same favourite with a damaged order entry after its job settings.
  DocPtr doc(SetDoc_ParseBuffer(r->text, r->header.dataSize));
  ASSERT_TRUE(SetDoc_SetRaw(doc.get(), u"Watermark_Order", u"WMOrderCnt", u"1"));
  ASSERT_TRUE(SetDoc_SetRaw(doc.get(), u"Watermark_Order", u"WMOrder1.szKey",
                            u"\"0123456789012345678901234567890123456789\""));
  EasySetRecord* bad = EasySet_BlobFromDoc(doc.get());
  ASSERT_NE(bad, nullptr);
  // The favourite was saved with the per-page item off. Switching each item on ensures that the
  // damaged order section is read and not skipped.
  bad->header.restoreItems = Restore();
  live.nCopies = 2;
  EXPECT_EQ(EasySet_BlobToImage(nullptr, bad, &live), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(live.nCopies, 2);
  // An empty favourite gives no image.
  bad->header.dataSize = 0;
  // Here the record itself is intact and just its size is 0. That is refused in the same way as a
  // damaged text.
  EXPECT_EQ(EasySet_BlobToImage(nullptr, bad, &live), nullptr);
  EasySet_FreeBlob(r);
  EasySet_FreeBlob(bad);
}

TEST(EasySetRecords, AFavouriteIsMonochromeWhereTheModelOffersNoColourChoice) {
  Model model;
  OEMDEV saved{};
  saved.nColorMode = 2;
  saved.nHFE_TextColor = 3;
  saved.DevOvlInfo.DevOvlBack.nDevOvlColor = 1;
  // The favourite is built while the capability is still 0, yet it keeps the colour values: with
  // choice 1 they come back as 2, 3 and 1. The change to monochrome is therefore made when the
  // favourite is opened, by the model current at that time.
  EasySetRecord* r = EasySet_BuildBlob(u"Colour", nullptr, Restore(), 0, 0, 0, nullptr, &saved);
  ASSERT_NE(r, nullptr);
  for (int32_t choice : {1, 0}) {
    SCOPED_TRACE(choice);
    model.cap->nCapSelectColorUI = choice;
    OEMDEV live = saved;
    SettingsImage* im = EasySet_BlobToImage(nullptr, r, &live);
    ASSERT_NE(im, nullptr);
    SetImage_Delete(im);
    EXPECT_EQ(live.nColorMode, choice ? 2 : 1);
    EXPECT_EQ(live.nHFE_TextColor, choice ? 3 : 1);
    // Monochrome is not the same number in each field: it is 1 for the colour mode and the text
    // colour but 2 for the overlay.
    EXPECT_EQ(live.DevOvlInfo.DevOvlBack.nDevOvlColor, choice ? 1 : 2);
  }
  EasySet_FreeBlob(r);
}

// An open document sheet of a printer whose stores hold watermarks, forms
// and a per-page list, and whose work area holds an edited per-page list.
struct SheetWithStores {
  // Declared first and so destroyed last: the printer handle is closed in the destructor body
  // while the temporary system still exists.
  vx::test::TempSysRoot root;
  HANDLE printer = nullptr;
  WCHAR userKey[1024] = {};
  std::unique_ptr<SheetState> state = std::make_unique<SheetState>();
  PageContext page{};
  // Room for two entries, owned by this object. `held` points into it, so these lists belong to
  // the test and not to an image.
  std::vector<BYTE> edited = std::vector<BYTE>(2 * kPerPageEntrySize, 0);
  PerPageList held{};

  static WatermarkRecord Mark(const char* key, const char16_t* title) {
    WatermarkRecord r{};
    // The record is zeroed and at most size - 1 characters are copied, so the key keeps a
    // terminator. An empty key is used for the private watermark.
    strncpy(r.szKey, key, sizeof r.szKey - 1);
    memcpy(r.szWmkTitle, title, (std::u16string(title).size() + 1) * 2);
    return r;
  }
  static PerPageList* List(const char16_t* name, DWORD count) {
    // The list and its entries come from the image allocator because the caller hands them to an
    // image, which releases them when cleared.
    auto* l = static_cast<PerPageList*>(SetImage_AllocArray(1, sizeof(PerPageList)));
    memcpy(l->name, name, (std::u16string(name).size() + 1) * 2);
    l->entries = static_cast<BYTE*>(SetImage_AllocArray(count, kPerPageEntrySize));
    l->count = count;
    l->tabPaper[0] = 9;
    return l;
  }

  SheetWithStores() {
    // The order matters: the printer needs its driver, and the user key is looked up by printer
    // name. Public watermarks are stored with the printer, private ones, forms and per-page lists
    // under the user key.
    vx::test::AddTestDriver(root.path() + "/src", u"Test Driver");
    printer = vx::test::AddTestPrinter(u"Sheet printer", u"Test Driver");
    EXPECT_TRUE(Store_PrinterUserKey(nullptr, u"Sheet printer", userKey, 1024));
    const WatermarkRecord pub = Mark("WM_A", u"Alpha"), priv = Mark("", u"Mine");
    EXPECT_TRUE(WMark_WritePublic(printer, &pub, 1));
    EXPECT_TRUE(WMark_WritePrivate(userKey, &priv, 1));
    SettingsImage stored{};
    stored.forms = static_cast<FormListEntry*>(SetImage_AllocArray(1, sizeof(FormListEntry)));
    strcpy(stored.forms[0].device.name, "Letterhead");
    strcpy(stored.forms[0].device.comment, "Head office");
    stored.forms[0].device.resolution = 600;
    stored.formCount = 1;
    // The store's first list differs from the sheet's in name and count, "Old" with 3 entries
    // against "Edited" with 2, so a favourite shows which of them it took.
    stored.perPage[0] = List(u"Old", 3);  // the sheet holds an edited list 1
    stored.perPage[1] = List(u"Stored", 1);
    DWORD added = 0;
    EXPECT_TRUE(Store_SaveForms(userKey, 0, &stored, &added));
    EXPECT_TRUE(Store_SavePerPageLists(userKey, &stored));
    // The image is a local variable, so its arrays are released but the image itself is not
    // deleted.
    SetImage_Clear(&stored);

    state->pSelf = state->pSelfEnd = state.get();
    state->dwSize = kSheetStateSize;
    state->hPrinter = printer;
    // The byte counts include the terminator: "Edited" is 7 units or 14 bytes, "1-3" takes 8 and
    // "7" takes 4.
    memcpy(held.name, u"Edited", 14);
    held.count = 2;
    held.entries = edited.data();
    memcpy(edited.data(), u"1-3", 8);
    memcpy(edited.data() + kPerPageEntrySize, u"7", 4);
    state->sheetArea.workArea.apPerPageList[0] = &held;
    // The page passes the sheet on as an address in lParam. Through it the favourite builder
    // reaches the printer handle and the work area.
    page.lParam = reinterpret_cast<LPARAM>(state.get());
  }
  ~SheetWithStores() {
    if (printer) ClosePrinter(printer);
  }
};

TEST(EasySetRecords, AFavouriteFromASheetCarriesItsListsAndTheStoredFormsAndWatermarks) {
  Model model;
  SheetWithStores sheet;
  ASSERT_NE(sheet.printer, nullptr);
  // Sets the model's default tab paper. An empty list takes this 9, as slot 2 shows below.
  model.slot.context->defaultPaper.values[0] = 9;
  OEMDEV dev{};
  dev.nCopies = 3;
  // The printer argument is null, so the handle comes from the sheet behind the page.
  EasySetRecord* r = EasySet_BuildBlob(u"From sheet", nullptr, Restore(), 0, 0, 0, nullptr, &dev, &sheet.page);
  ASSERT_NE(r, nullptr) << GetLastError();
  OEMDEV live{};
  SettingsImage* im = EasySet_BlobToImage(sheet.printer, r, &live);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(live.nCopies, 3);
  ASSERT_NE(im->perPage[0], nullptr);
  EXPECT_EQ(std::u16string(im->perPage[0]->name), u"Edited");  // the sheet's list, not the stored one
  ASSERT_EQ(+im->perPage[0]->count, 2u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(im->perPage[0]->entries + kPerPageEntrySize)), u"7");
  EXPECT_EQ(std::u16string(im->perPage[1]->name), u"Stored");  // not loaded by the sheet: the user's
  EXPECT_EQ(+im->perPage[1]->count, 1u);
  EXPECT_EQ(+im->perPage[2]->count, 0u);
  EXPECT_EQ(+im->perPage[2]->tabPaper[0], 9);  // an empty list with the model's tab paper
  ASSERT_EQ(im->formCount, 1u);
  EXPECT_STREQ(im->forms[0].device.name, "Letterhead");
  EXPECT_EQ(+im->forms[0].device.resolution, 600);
  ASSERT_EQ(im->publicCount, 1u);
  EXPECT_STREQ(im->publicWmk[0].szKey, "WM_A");
  ASSERT_EQ(im->privateCount, 1u);
  EXPECT_EQ(std::u16string(im->privateWmk[0].szWmkTitle), u"Mine");
  // No order was stored, yet there are two entries, matching the one public and the one private
  // watermark.
  EXPECT_EQ(im->orderCount, 2u);
  SetImage_Delete(im);
  EasySet_FreeBlob(r);

  // Without the sheet: no forms, no stored watermarks, empty lists.
  r = EasySet_BuildBlob(u"Plain", nullptr, Restore(), 0, 0, 0, sheet.printer, &dev);
  ASSERT_NE(r, nullptr);
  im = EasySet_BlobToImage(sheet.printer, r, &live);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->formCount, 0u);
  EXPECT_EQ(im->privateCount, 0u);
  for (PerPageList* l : im->perPage) {
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(+l->count, 0u);
    EXPECT_EQ(+l->tabPaper[0], 9);
  }
  SetImage_Delete(im);
  EasySet_FreeBlob(r);
}

// A favourite saved from a sheet takes the watermark lists the sheet holds,
// with a watermark not yet applied; a list the sheet has not loaded comes
// from the store.
TEST(EasySetRecords, AFavouriteFromASheetTakesTheSheetsWatermarks) {
  Model model;
  SheetWithStores sheet;
  ASSERT_NE(sheet.printer, nullptr);
  WatermarkRecord held[2] = {SheetWithStores::Mark("", u"Mine"), SheetWithStores::Mark("", u"Not yet applied")};
  SheetWatermarks& w = sheet.state->sheetArea.workArea.watermarks;
  // The sheet's array holds the stored watermark and a new one. A count of 2 in the favourite
  // therefore means that it came from the sheet, as the store has just one.
  w.pPrivate = held;
  w.nPrivate = 2;
  OEMDEV dev{};
  EasySetRecord* r = EasySet_BuildBlob(u"From sheet", nullptr, Restore(), 0, 0, 0, nullptr, &dev, &sheet.page);
  // The array is a local variable, so the sheet lets go of it as soon as the favourite is built,
  // before an assertion can leave the test.
  w.pPrivate = nullptr;
  w.nPrivate = 0;
  ASSERT_NE(r, nullptr) << GetLastError();
  OEMDEV live{};
  SettingsImage* im = EasySet_BlobToImage(sheet.printer, r, &live);
  ASSERT_NE(im, nullptr);
  ASSERT_EQ(im->privateCount, 2u);
  char16_t title[32] = {};  // records of 449 bytes: the second one's text lies at an odd address
  std::memcpy(title, im->privateWmk[1].szWmkTitle, sizeof title);
  EXPECT_EQ(std::u16string(title), u"Not yet applied");
  // The sheet has no public list loaded, so this one comes from the printer's store. The two lists
  // are decided separately.
  ASSERT_EQ(im->publicCount, 1u);
  EXPECT_STREQ(im->publicWmk[0].szKey, "WM_A");
  SetImage_Delete(im);
  EasySet_FreeBlob(r);
}

TEST(EasySetRecords, ASheetWithoutAPrinterOrWithADamagedListGivesNoFavourite) {
  Model model;
  SheetWithStores sheet;
  ASSERT_NE(sheet.printer, nullptr);
  OEMDEV dev{};
  // The sheet's list is checked before it is copied: a count without entries is refused with an
  // error, and so is a count just above the limit an image allows.
  sheet.held.entries = nullptr;  // a count without entries
  EXPECT_EQ(EasySet_BuildBlob(u"Fav", nullptr, Restore(), 0, 0, 0, nullptr, &dev, &sheet.page), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
  sheet.held.entries = sheet.edited.data();
  sheet.held.count = kImageMaxListEntries + 1;
  EXPECT_EQ(EasySet_BuildBlob(u"Fav", nullptr, Restore(), 0, 0, 0, nullptr, &dev, &sheet.page), nullptr);
  sheet.held.count = 2;
  // With neither a printer argument nor a handle in the sheet there is nothing to read the stores
  // from.
  sheet.state->hPrinter = nullptr;
  EXPECT_EQ(EasySet_BuildBlob(u"Fav", nullptr, Restore(), 0, 0, 0, nullptr, &dev, &sheet.page), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // Neither a private part given nor one in the sheet.
  sheet.state->hPrinter = sheet.printer;
  EXPECT_EQ(EasySet_BuildBlob(u"Fav", nullptr, Restore(), 0, 0, 0, nullptr, nullptr, &sheet.page), nullptr);
  // The same sheet with its fields put back gives a favourite, so the failures above came from the
  // fields changed and not from the setup.
  EasySetRecord* r = EasySet_BuildBlob(u"Fav", nullptr, Restore(), 0, 0, 0, nullptr, &dev, &sheet.page);
  EXPECT_NE(r, nullptr);
  EasySet_FreeBlob(r);
}

TEST(EasySetRecords, IconCountFromTheImageModulesStrip) {
  vx::test::TempSysRoot root;
  // The image module is a setting of the whole process. The old one is kept and put back before
  // the library is freed, so no handle to an unloaded module stays behind.
  const HMODULE previous = Module_SetImageResModule(nullptr);
  // Without an image module the count is 0 and not an error.
  EXPECT_EQ(EasySet_GetIconCount(), 0);
  HMODULE images = LoadLibraryW(u"VORDEX_R.DLL");
  ASSERT_NE(images, nullptr);
  Module_SetImageResModule(images);
  EXPECT_EQ(EasySet_GetIconCount(), 80);  // the sample strip: 80 icons of 16 pixels side by side
  Module_SetImageResModule(previous);
  FreeLibrary(images);
}

TEST(DeviceSections, CustomMediaNamesReachTheMediaLists) {
  Model model;
  // The fifth element has a size but an empty keyword and ends the list, like the spare rows of
  // the option tables.
  DevCapMediaType types[5] = {};
  const LONG values[4] = {1, 1003, 1023, 7};
  for (int i = 0; i < 5; ++i) {
    types[i].h.dwSize = sizeof(DevCapMediaType);
    if (i < 4) {
      snprintf(types[i].h.szKeyword, 32, "M%d", int(values[i]));
      types[i].h.nValue = values[i];
    }
  }
  strcpy(types[0].szMediaName, "Plain");  // type 1 has a second text, type 7 none
  model.cap->pMediaType2 = types;
  MediaTypeListItem items[3] = {};
  strcpy(items[0].keyword, "C3");
  // CustomMedia[2] is the third slot. Its media has the value 1003, and 1023 stands for the second
  // side of the same media, hence the suffix checked below.
  items[0].value = 1003;
  strcpy(items[1].keyword, "C3b");
  items[1].value = 1023;
  MediaTypeLists lists{};
  lists.types = items;
  model.slot.context->mediaWork = &lists;

  DevOption opt{};
  CopyW(opt.CustomMedia[2].szName, "Recycled blue");
  opt.CustomMedia[2].wMediaValue = 1;
  Prc_ApplyCustomMediaNames(&opt);
  EXPECT_EQ(std::u16string(types[1].szDisplay), u"Recycled blue");
  EXPECT_EQ(std::u16string(types[2].szDisplay), u"Recycled blue(Side2)");
  EXPECT_EQ(std::u16string(items[0].text), u"Recycled blue");
  EXPECT_EQ(std::u16string(items[1].text), u"Recycled blue(Side2)");
  // A name longer than an entry holds is cut, still terminated.
  CopyW(opt.CustomMedia[2].szName, "A very long custom media name that goes on and on");
  Prc_ApplyCustomMediaNames(&opt);
  // The limit is 31 characters and the terminator. The cut name replaces the earlier one
  // completely.
  EXPECT_EQ(std::u16string(types[1].szDisplay).size(), 31u);

  EXPECT_EQ(Prc_IsCustomMediaNamed(1003, &opt), 1);
  EXPECT_EQ(Prc_IsCustomMediaNamed(1023, &opt), 1);  // based on type 1, which has a second text
  opt.CustomMedia[2].wMediaValue = 7;
  // The second side counts as named only if the basic type has a second text. Type 1 has one and
  // type 7 does not, so the same slot gives 1 before and 0 now.
  EXPECT_EQ(Prc_IsCustomMediaNamed(1023, &opt), 0);
  opt.CustomMedia[2].wMediaValue = 99;
  EXPECT_EQ(Prc_IsCustomMediaNamed(1023, &opt), 1);  // no such type
  EXPECT_EQ(Prc_IsCustomMediaNamed(5000, &opt), 1);  // beyond the slots
  // The lists and types are local variables, so the model lets go of them before they disappear
  // and before its context is released.
  model.slot.context->mediaWork = nullptr;
  model.cap->pMediaType2 = nullptr;
}

}  // namespace
