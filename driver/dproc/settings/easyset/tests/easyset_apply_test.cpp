// Favourites on a document sheet of a sample printer: the default entry, the
// sheet's list, selection from the settings with verification, matching and
// applying (restore items, the default entry's rules), and the list
// positions' check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "easyset/easyset_apply.h"
#include "easyset/easyset_store.h"
#include "records/devmode.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "transfer/sections/oemdev_section.h"
#include "transfer/document/settings_doc.h"
#include "transfer/document/settings_header.h"
#include "user_helpers/user_helpers.h"
#include "winspool.h"

namespace {

struct ListDeleter {
  void operator()(EasySetList* l) const { EasySet_FreeList(l); }
};
using ListPtr = std::unique_ptr<EasySetList, ListDeleter>;

// Gives a missing record a name of its own, so that a table can expect "no selection" like any
// other result.
std::u16string Name(const EasySetRecord* r) { return r ? std::u16string(r->header.name) : u"<none>"; }

// What the sheet-list hooks were asked to replace.
struct Replaced {
  int perPage = 0, forms = 0, shared = 0, personal = 0, order = 0;
};
Replaced g_replaced;

class EasySetApply : public ::testing::Test {
 protected:
  // The sample printer must be selected before the sheet, which is built on it, and before the
  // names that address the personal store are read.
  void SetUp() override {
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    WCHAR name[260] = {}, driver[260] = {};
    Cmn_GetPrinterName(sample_.printer, name, 260);
    Cmn_GetDriverName(sample_.printer, driver, 260);
    printerName_ = name;
    driverName_ = driver;
    g_replaced = {};
    EasySetSheetLists hooks{};
    hooks.replacePerPageLists = [](const PageContext*, PerPageList* const*) { ++g_replaced.perPage; };
    hooks.replaceFormList = [](const PageContext*, const FormListEntry*, DWORD) { ++g_replaced.forms; };
    hooks.replaceSharedWatermarks = [](const PageContext*, const WatermarkRecord*, DWORD) { ++g_replaced.shared; };
    hooks.replacePersonalWatermarks = [](const PageContext*, const WatermarkRecord*, DWORD) {
      ++g_replaced.personal;
    };
    hooks.replaceWatermarkOrder = [](const PageContext*, const WatermarkOrderEntry*, DWORD) { ++g_replaced.order; };
    EasySet_SetSheetLists(hooks);
    // The sample's presets are not part of these lists.
    EasySetList* none = EasySet_CreateList();
    // Storing an empty list writes a count of 0 and deletes the old chunks, so a test sees only
    // the shared favourites it adds.
    ASSERT_TRUE(EasySet_WriteSharedList(none, sample_.printer));
    EasySet_FreeList(none);
  }
  // The hooks are not tied to one sheet, so they are taken out again before another test runs.
  void TearDown() override { EasySet_SetSheetLists({}); }

  OEMDEV& settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  const WCHAR* vendor() { return Ctx_Current()->vendorKeyName; }

  // A favourite of `dev` saved in the store of its kind.
  void Store(const std::u16string& name, const OEMDEV& dev, bool personal, RestoreItems restore = {}) {
    // Reads the store first because a save replaces all of it; a second call thus keeps the
    // favourite of the first.
    ListPtr list(EasySet_CreateList());
    if (personal)
      EasySet_ReadPersonalList(vendor(), printerName_.c_str(), driverName_.c_str(), list.get());
    else
      EasySet_ReadSharedList(sample_.printer, list.get());
    // EasySet_BuildBlob takes a pointer it may write through, so it gets a copy and `dev` stays
    // usable for the next call.
    OEMDEV copy = dev;
    EasySetRecord* r = EasySet_BuildBlob(name.c_str(), nullptr, restore, 0, 0, 0, sample_.printer, &copy);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(EasySet_Append(list.get(), r, personal));
    if (personal)
      ASSERT_TRUE(EasySet_SavePersonalList(list.get(), vendor(), printerName_.c_str(), driverName_.c_str()));
    else
      ASSERT_TRUE(EasySet_WriteSharedList(list.get(), sample_.printer));
  }
  ListPtr Load() { return ListPtr(EasySet_LoadList(&sheet_.context, vendor())); }

  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
  std::u16string printerName_, driverName_;
};

// Four entries are expected: the default one, the shared Office, and the two personal ones in the
// order they were saved. With kind none, nothing may be selected even though the default entry is
// there.
TEST_F(EasySetApply, TheListStartsWithTheDefaultEntryOfTheModelsSettingsThenSharedThenPersonal) {
  OEMDEV other = settings();
  other.nDuplex = other.nDuplex == 1 ? 2 : 1;
  Store(u"Office", other, false);
  Store(u"Office", other, true);  // the same name as the shared one, kept apart
  Store(u"Mine", other, true);
  settings().byEasySetKind = kEasySetKindNone;
  ListPtr list = Load();
  ASSERT_NE(list, nullptr);
  std::vector<std::u16string> names;
  for (const EasySetRecord* r = EasySet_GetHead(list.get()); r; r = r->next)
    names.push_back(std::u16string(r->isPersonal ? u"p:" : u"s:") + r->header.name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"s:" + std::u16string(Ctx_Current()->easySetDefaultName),
                                                u"s:Office", u"p:Office", u"p:Mine"}));
  const EasySetRecord* def = EasySet_GetHead(list.get());
  EXPECT_EQ(def->isDefaultEntry, 1u);
  EXPECT_EQ(def->header.locked, 1);
  EXPECT_EQ(EasySet_GetFirst(list.get()), nullptr);  // kind 3: nothing selected

  // Without "DefaultEasySet" or "DefaultOEMDEV" the default entry carries the
  // model's default settings.
  OEMDEV read = settings();
  // A field the read skipped would still hold 77, so the comparison shows that the document was
  // really applied.
  read.nTTFont = 77;
  ASSERT_TRUE(EasySet_ReadSettingsInto(nullptr, def, &read));
  EXPECT_EQ(read.nTTFont, Ctx_Current()->defaultOEMDEV.nTTFont);
  EXPECT_EQ(read.nDuplex, Ctx_Current()->defaultOEMDEV.nDuplex);
}

// An entry is selected only when the kind and name noted in the settings find it and the settings
// still agree with it. The table has a miss for both conditions: a name that exists only as shared
// is not found for the personal kind, and a changed duplex value undoes a selection whose name is
// still stored.
TEST_F(EasySetApply, SelectionFromTheSettingsKeepsOnlyAnEntryThatStillMatches) {
  OEMDEV fav = settings();
  fav.nTTFont = fav.nTTFont ? 0 : 1;
  fav.nDuplex = fav.nDuplex == 1 ? 2 : 1;
  Store(u"Shared fav", fav, false);
  Store(u"Own fav", fav, true);

  struct Case {
    const char* what;
    BYTE kind;
    const char16_t* name;
    bool sameAsFavourite;
    const char16_t* selected;
  } cases[] = {
      {"shared set matching its settings", kEasySetKindShared, u"Shared fav", true, u"Shared fav"},
      {"personal set matching", kEasySetKindPersonal, u"Own fav", true, u"Own fav"},
      {"a personal set of a shared name", kEasySetKindPersonal, u"Shared fav", true, u"<none>"},
      {"personal set no longer stored", kEasySetKindPersonal, u"Gone", true, u"<none>"},
      {"settings changed by an application", kEasySetKindShared, u"Shared fav", false, u"<none>"},
      {"nothing chosen", kEasySetKindNone, u"", true, u"<none>"},
  };
  const OEMDEV base = settings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts from the same settings, so neither the kind and name of the last case nor
    // anything loading changed carries over.
    settings() = base;
    settings().nTTFont = fav.nTTFont;
    // In the changed case the font still agrees and only the duplex value is the sheet's old one;
    // a single differing field must be enough.
    settings().nDuplex = c.sameAsFavourite ? fav.nDuplex : base.nDuplex;
    settings().byEasySetKind = c.kind;
    memset(settings().szEasySetName, 0, sizeof settings().szEasySetName);
    memcpy(settings().szEasySetName, c.name, std::char_traits<char16_t>::length(c.name) * 2);
    ListPtr list = Load();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Name(EasySet_GetFirst(list.get())), std::u16string(c.selected));
  }
}

// Gives the sheet and the favourite different fonts, then follows one apply through the private
// settings, the public devmode, the mark and the hooks. The entry must not match before and must
// match after, so the mark written by applying does not spoil the match.
TEST_F(EasySetApply, ApplyingSetsBothDevmodePartsTheMarkAndTheListsItsRestoreItemsCarry) {
  OEMDEV fav = settings();
  fav.nTTFont = 0;
  RestoreItems restore{};
  restore.item[kRestoreWatermark] = 1;  // without sharing: the shared watermarks stay
  restore.item[kRestorePerPage] = 1;
  Store(u"Fonts on printer", fav, false, restore);
  settings().nTTFont = 1;
  settings().byEasySetKind = kEasySetKindNone;
  ListPtr list = Load();
  ASSERT_NE(list, nullptr);
  const EasySetRecord* entry = EasySet_FindByName(list.get(), u"Fonts on printer", 0);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(EasySet_MatchesSettings(&sheet_.context, entry));

  DEVMODEW* pub = Sheet_GetPublicDevMode(&sheet_.context);
  ASSERT_NE(pub, nullptr);
  // Starts on another option so that the change to DMTT_SUBDEV, which goes with nTTFont 0, is
  // visible.
  pub->dmTTOption = DMTT_DOWNLOAD;
  EasySet_ApplyToSheet(entry, &sheet_.context);
  EXPECT_EQ(settings().nTTFont, 0);
  EXPECT_EQ(pub->dmTTOption, DMTT_SUBDEV);
  EXPECT_EQ(settings().byEasySetKind, kEasySetKindShared);
  EXPECT_EQ(std::u16string(settings().szEasySetName), u"Fonts on printer");
  // Two restore items are set: the per-page one calls its hook once, the watermark one calls those
  // of the personal list and the order. The forms item is off, so that hook stays silent.
  EXPECT_EQ(g_replaced.perPage, 1);
  EXPECT_EQ(g_replaced.forms, 0);
  EXPECT_EQ(g_replaced.shared, 0);  // flag 6 is off, administrator or not
  EXPECT_EQ(g_replaced.personal, 1);
  EXPECT_EQ(g_replaced.order, 1);
  EXPECT_TRUE(EasySet_MatchesSettings(&sheet_.context, entry));

  // An entry without its document changes nothing and never matches.
  EasySetRecord broken = *entry;
  broken.text = nullptr;
  const OEMDEV before = settings();
  EasySet_ApplyToSheet(&broken, &sheet_.context);
  EXPECT_EQ(memcmp(&before, &settings(), sizeof(OEMDEV)), 0);
  EXPECT_FALSE(EasySet_MatchesSettings(&sheet_.context, &broken));
}

TEST_F(EasySetApply, TheDefaultEntryIsRecognisedWhenItsDocumentDisagreesWithItsOwnRules) {
  // The printer's install-time document says another output method than
  // the sheet's default; applying the default entry puts the sheet default
  // back over it, so matching must do the same to see the entry selected.
  OEMDEV doc = settings();
  doc.nOutputMethod = static_cast<BYTE>(settings().nOutputMethod == 1 ? 0 : 1);
  SettingsDoc* d = SetDoc_Create();
  ASSERT_TRUE(SetIO_WriteOEMDEV(d, &doc));
  DWORD cb = 0;
  WCHAR* text = SetDoc_ToText(d, &cb);
  ASSERT_NE(text, nullptr);
  // Must be stored before Load, which builds the default entry from this value; the text can be
  // freed once it is in the printer data.
  ASSERT_EQ(SetPrinterDataW(sample_.printer, const_cast<LPWSTR>(u"DefaultEasySet"), REG_BINARY,
                            reinterpret_cast<BYTE*>(text), cb),
            ERROR_SUCCESS);
  SetDoc_FreeText(text);
  SetDoc_Free(d);

  settings().byEasySetKind = kEasySetKindDefault;
  ListPtr list = Load();
  ASSERT_NE(list, nullptr);
  const EasySetRecord* def = EasySet_GetHead(list.get());
  EXPECT_EQ(std::u16string(def->header.name), std::u16string(Ctx_Current()->easySetDefaultName));
  EXPECT_EQ(def->header.locked, 1);
  // Selected although the stored document names another output method, and the sheet still has its
  // own default afterwards.
  EXPECT_EQ(EasySet_GetFirst(list.get()), def);
  EXPECT_EQ(settings().nOutputMethod, Sheet_InitDefaultPrivateDevMode(&sheet_.context)->nOutputMethod);
  EXPECT_EQ(settings().byEasySetKind, kEasySetKindDefault);
}

// A sheet that has not loaded its lists keeps the positions; once its
// watermarks are loaded, a position beyond them goes back to the first.
TEST_F(EasySetApply, ASheetChecksOnlyTheListsItHasLoaded) {
  OEMDEV s = settings();
  s.bOverlay = 1;
  s.nOverlay_Switch_op = 2;
  s.nFormListPos = 4;
  s.wWmkListPos = 9;
  OEMDEV kept = s;
  // 0 means nothing was corrected, even with a watermark position of 9, since no list is there to
  // measure it against.
  EXPECT_EQ(Sheet_FixListPositions(&sheet_.context, &kept), 0);
  EXPECT_EQ(memcmp(&kept, &s, sizeof s), 0);

  // One shared watermark makes position 0 the only valid one, so 9 falls back to 0 and the call
  // reports 1.
  WatermarkRecord one[1] = {};
  PageWorkArea* work = Sheet_GetWorkArea(&sheet_.context);
  work->watermarks.pPublic = one;
  work->watermarks.nPublic = 1;
  EXPECT_EQ(Sheet_FixListPositions(&sheet_.context, &kept), 1);
  EXPECT_EQ(kept.wWmkListPos, 0);
  EXPECT_EQ(kept.nFormListPos, 4);  // the forms are still not loaded
  EXPECT_EQ(kept.nOverlay_Switch_op, 2);
  // The array lives in this stack frame; the sheet must not hold it when the fixture is torn down.
  work->watermarks.pPublic = nullptr;
  work->watermarks.nPublic = 0;
}

TEST(EasySetListPositions, FormsAndWatermarkPositionsFitTheirLists) {
  // List sizes come first, then the fields going in, the same fields as expected out, and the
  // result. Valid form positions run from 0 to forms - 1. Watermark positions count shared and
  // personal together, so 1 and 1 allow 0 and 1, and 2 goes back to 0. Without forms the form
  // position becomes -1 and the overlay 0, yet the result stays 0.
  struct Case {
    int forms, shared, personal;
    SHORT formPos;
    BYTE overlay, switchOp;
    WORD wmkPos;
    SHORT wantFormPos;
    BYTE wantOverlay, wantSwitch;
    WORD wantWmk;
    int result;
  } cases[] = {
      {3, 1, 1, 2, 1, 2, 1, 2, 1, 2, 1, 0},    // all within their lists
      {3, 1, 1, 3, 1, 2, 2, 0, 1, 2, 0, 1},    // past both lists
      {3, 0, 0, -1, 1, 1, 0, 0, 1, 1, 0, 1},   // negative form position; no watermark at all
      {0, 2, 0, 1, 1, 2, 1, -1, 0, 0, 1, 0},   // no form: overlay off, shared-folder switch off
      {0, 2, 0, 1, 1, 3, 1, -1, 0, 3, 1, 0},   // other switches stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.forms << "/" << c.formPos << "/" << c.wmkPos);
    OEMDEV s{};
    s.nFormListPos = c.formPos;
    s.bOverlay = c.overlay;
    s.nOverlay_Switch_op = c.switchOp;
    s.wWmkListPos = c.wmkPos;
    EXPECT_EQ(Settings_FixListPositions(c.forms, c.shared, c.personal, &s), c.result);
    EXPECT_EQ(s.nFormListPos, c.wantFormPos);
    EXPECT_EQ(s.bOverlay, c.wantOverlay);
    EXPECT_EQ(s.nOverlay_Switch_op, c.wantSwitch);
    EXPECT_EQ(s.wWmkListPos, c.wantWmk);
  }
}

}  // namespace
