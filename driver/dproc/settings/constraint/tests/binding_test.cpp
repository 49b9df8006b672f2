// Binding of items to their value fields for representative keywords under
// the switches, the build and the current values that decide the field.
#include "constraint/engine/cst_binding.h"
#include "cst_fixture.h"
#include "winuser.h"

namespace {

using csttest::CstTest;

// Checks which field of the settings a table item points at after a bind. The fixture keeps its
// own copies of the model's default job settings and device options, binds the item table to them,
// and compares addresses rather than values. Where a field depends on another value, such as a
// unit, a tray or a switch, a test changes that value and binds again, because the pointers are
// worked out at bind time and do not follow later changes.
class Binding : public CstTest {
 protected:
  // The copies are taken after Build, when the sample's defaults are in place. They are members,
  // so the addresses bound into the table stay valid for the whole test.
  void SetUp() override {
    CstTest::SetUp();
    LoadSample(u"VX-C4030");
    Build();
    dm = ctx->defaultOEMDEV;
    options = ctx->defaultDevOption;
  }
  void Bind() {
    // No window, control 0 and no work area: a whole-page bind that cannot look at a selection in
    // a list box. The custom paper test therefore calls Cst_BindItems itself.
    Cst_BindItems(nullptr, 0, ctx->constraintItemTable, &dm, &options,
                  nullptr, static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
  }
  void* At(const char* keyword, const char* option = "") { return Item(keyword, option).pValue; }
  int32_t Type(const char* keyword) { return Item(keyword).nValueType; }

  OEMDEV dm{};
  DevOption options{};
};

TEST_F(Binding, FieldsAndTypesOfTheJobSettings) {
  Bind();
  struct Case {
    const char* keyword;
    const void* field;
    int32_t type;
  };
  const Case cases[] = {
      {"PaperSize", &dm.nPaperSize, 5},          {"Copies", &dm.nCopies, 6},
      {"Staple_op", &dm.nStapleMode, 4},         {"OutputTray", &dm.nOutBin, 5},
      {"DPE_PageNumStartNum", &dm.DateTimePageNo.nPN_StartNum, 8},
      {"WM_Color", &dm.WmkInfo.crColor, 10},     {"OverlayForPPT", &dm.bPPTRmvWhiteBkg, 3},
      {"HF_Type", &dm.nNumberingType, 4},        {"Resolution", &dm.byResolution, 4},
      {"SelectColor", &dm.nColorMode, 4},        {"TwoColors", &dm.nSelectTwoColors, 4},
      {"CP_Angle", &dm.nAngle, 4},               {"BindingEdge_MFP", &dm.nBinding, 4},
      {"UserPaper_Length", &dm.sizInUserDefPaperMM.cy, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(At(c.keyword), c.field) << c.keyword;
    EXPECT_EQ(Type(c.keyword), c.type) << c.keyword;
  }
  EXPECT_EQ(At("Orientation", "Landscape"), &dm.nOrientation);
  // The sample shows its colour mode in a combo box: the radio items stay unbound.
  EXPECT_EQ(At("SelectColor_RB", "FullColor"), nullptr);
  // Buttons and copy-protect keywords of the other dialog type have no value.
  EXPECT_EQ(At("UserSetting"), nullptr);
  EXPECT_EQ(At("CSE_TextAngle"), nullptr);
  EXPECT_EQ(Item("Copies").bPrinterSide, 0);
}

TEST_F(Binding, DeviceOptionsAndPrinterSettingsLiveOnThePrinterSide) {
  Bind();
  // Control 1081 finds the first device option item. The second is reached as the next row of the
  // table, so the test relies on the two rows being adjacent and in the order of anOptionValue.
  const int dev = Cst_FindItemByControlId(ctx->constraintItemTable, 1081);
  EXPECT_EQ(ctx->constraintItemTable[dev].pValue, &options.anOptionValue[0]);
  EXPECT_EQ(ctx->constraintItemTable[dev + 1].pValue, &options.anOptionValue[1]);
  EXPECT_EQ(ctx->constraintItemTable[dev + 1].nValueType, 8);
  EXPECT_EQ(ctx->constraintItemTable[dev + 1].bPrinterSide, 1);
  EXPECT_EQ(At("DisplayConstMsg"), &options.DisplayConstMsg);
  EXPECT_EQ(Item("DisplayConstMsg").bPrinterSide, 1);
  EXPECT_EQ(At("Overlay_Shared"), &options.OverlayShared);
  EXPECT_EQ(At("RefreshOption"), nullptr);
  EXPECT_EQ(Item("RefreshOption").bPrinterSide, 1);

  // Without a device-option record the device items stay unbound.
  Cst_BindItems(nullptr, 0, ctx->constraintItemTable, &dm, nullptr, nullptr, nullptr);
  // The first bind had filled this pointer, so a null here proves that binding without options
  // clears the old address instead of leaving it. The job settings are bound as before.
  EXPECT_EQ(ctx->constraintItemTable[dev].pValue, nullptr);
  EXPECT_EQ(At("PaperSize"), &dm.nPaperSize);
}

TEST_F(Binding, DeviceOptionsPastTheValueArrayStayUnbound) {
  // A table of 65 options: the value array holds 64.
  std::vector<DeviceOptionEntry> table(66);
  // Entries 0 to 64 get names and the 66th stays all zero, which ends the table. DevOpt64 thus has
  // index 64, one past the last slot of the value array, while DevOpt63 has the last slot.
  for (int i = 0; i < 65; ++i) {
    table[i].head.size = sizeof(DeviceOptionEntry);
    snprintf(table[i].head.keyword, 32, "DevOpt%d", i);
  }
  ConstraintItem& item = ctx->constraintItemTable[Cst_FindItemByControlId(ctx->constraintItemTable, 1081)];
  // The table keyword is UTF-16 and the literal is narrow, so it is copied letter by letter. The
  // copy stops at the literal's terminator, after eight letters; index 8 then takes the zero and
  // index 7 is the final digit.
  for (int i = 0; i < 32 && "DevOpt64"[i]; ++i) item.szKeyword[i] = "DevOpt64"[i];
  item.szKeyword[8] = 0;
  Cst_BindItems(nullptr, 0, ctx->constraintItemTable, &dm, &options, nullptr, table.data());
  EXPECT_EQ(item.pValue, nullptr);
  item.szKeyword[7] = u'3';  // "DevOpt63"
  Cst_BindItems(nullptr, 0, ctx->constraintItemTable, &dm, &options, nullptr, table.data());
  EXPECT_EQ(item.pValue, &options.anOptionValue[63]);
}

TEST_F(Binding, MediaOfTheSelectedTray) {
  ASSERT_TRUE(ctx->devCap->bCapMediaTypeDetail);
  // A wrong control id is planted so that the check for 1003 proves that binding sets the id of
  // this item again.
  ctx->constraintItemTable[Find("MediaType")].nCtrlId = 4711;
  dm.nDefaultSource = 7;  // automatic selection
  Bind();
  EXPECT_EQ(At("MediaType"), &dm.PTInfoAuto.nPaperType2);
  EXPECT_EQ(Item("MediaType").nCtrlId, 1003u);
  EXPECT_EQ(At("MediaWeight"), &dm.PTInfoAuto.nPaperWeight);
  dm.nDefaultSource = 259;  // Tray 3
  Bind();
  EXPECT_EQ(At("MediaType"), &dm.PTInfoEach[2].nPaperType2);
  EXPECT_EQ(At("MediaPrePunched"), &dm.PTInfoEach[2].nPaperPrePunched);
  EXPECT_EQ(Type("MediaPrePunched"), 4);
  // A tray the model does not list has no record: nothing is bound.
  dm.nDefaultSource = 999;
  Bind();
  EXPECT_EQ(At("MediaType"), nullptr);
  // The Paper Settings dialog of the automatic tray.
  ctx->mediaDialogState = 1;
  // The source is still 999, which bound nothing a moment ago. With the dialog state at 1 the
  // automatic record is bound all the same, so here the state decides and not the source.
  Bind();
  EXPECT_EQ(At("MediaType"), &dm.PTInfoAuto.nPaperType2);
  ctx->mediaDialogState = 0;

  // Models with one media list keep the document media and per-tray media by key.
  ctx->devCap->bCapMediaTypeDetail = 0;
  // Eight bytes are the seven letters and the terminator. The two keys differ only in case and
  // both match MediaType_Tray2, so records 4 and 6 compete and the later one is bound.
  memcpy(dm.PTInfoEach[4].szKey, "intray2", 8);
  memcpy(dm.PTInfoEach[6].szKey, "InTray2", 8);
  Bind();
  EXPECT_EQ(At("MediaType"), &dm.nMediaType);
  EXPECT_EQ(At("MediaType_Tray2"), &dm.PTInfoEach[6].nPaperType2);  // the last record of that tray
}

TEST_F(Binding, UnitsAndColourAdjustmentGroupsFollowCurrentValues) {
  dm.byBindingUnit = 0;
  dm.byImageShiftUnit = 1;
  // The two units are independent: binding unit 0 selects the plain field, while image shift unit
  // 1 selects the inch field in the same bind.
  Bind();
  EXPECT_EQ(At("BindShift_Front"), &dm.nBindingUp);
  EXPECT_EQ(At("ImgShiftMFP_BackV"), &dm.ImgShiftBackSide.nY_Inch);
  dm.byBindingUnit = 1;
  Bind();
  EXPECT_EQ(At("BindShift_Back"), &dm.nBindingDown_Inch);

  OemColorAdjustMFP& ca = dm.ColorAdjustMFP;
  struct Case {
    int settings, type;
    const void* brightness;
  };
  ASSERT_EQ(ctx->devCap->nCapDlg_ColorAdjustType, 2);
  // With settings 0 the common group is bound. With settings 1 the type picks the group: 0 text, 1
  // photo, 2 the figure group of this dialog type.
  const Case cases[] = {{0, 1, &ca.MatchAll.nBrightness},
                        {1, 1, &ca.EachPhoto.Match.nBrightness},
                        {1, 2, &ca.EachEtcType2.Match.nBrightness},
                        {1, 0, &ca.EachText.Match.nBrightness}};
  for (const Case& c : cases) {
    ca.nMatchSettings = static_cast<BYTE>(c.settings);
    ca.nMatchType = static_cast<BYTE>(c.type);
    Bind();
    EXPECT_EQ(At("ColAdj_Brightness"), c.brightness) << c.settings << "/" << c.type;
    EXPECT_EQ(Type("ColAdj_Brightness"), 9);
  }
  // The figure group exists only in the type-2 dialog; elsewhere nothing is
  // bound, also what an earlier run bound.
  ctx->devCap->nCapDlg_ColorAdjustType = 3;
  ca.nMatchSettings = 1;
  ca.nMatchType = 2;
  // The same type 2 now leads to EachEtc, because dialog type 3 has no figure group. Smoothing has
  // no field there and must end up null.
  Bind();
  EXPECT_EQ(At("ColAdj_Smoothing"), nullptr);
  EXPECT_EQ(At("ColAdj_MatchBalance"), &ca.EachEtc.nMatchBalance);
}

TEST_F(Binding, CustomPaperDimensionsOfTheSelectedListEntry) {
  HWND page = CreateWindowExW(0, u"Static", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD, 0, 0, 50, 50, page, reinterpret_cast<HMENU>(1547),
                              nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  CustomPaperEntry entry{};
  entry.nWidth = 2100;
  entry.nLength = 9000;
  const LRESULT row = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Banner"));
  // The row carries a pointer to the entry as its item data. The bound addresses lie inside that
  // entry, so it must outlive every read through them.
  SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&entry));
  PageWorkArea work{};
  const auto* options = static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable);

  // Without a selection, and for a whole-page run, the entry is not bound.
  Cst_BindItems(page, 1553, ctx->constraintItemTable, &dm, nullptr, &work, options);
  EXPECT_EQ(At("Paper_Width"), nullptr);
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  Cst_BindItems(page, 0, ctx->constraintItemTable, &dm, nullptr, &work, options);
  EXPECT_EQ(At("Paper_Width"), nullptr);
  Cst_BindItems(page, 1553, ctx->constraintItemTable, &dm, nullptr, &work, options);
  BYTE* base = reinterpret_cast<BYTE*>(&entry);
  EXPECT_EQ(At("Paper_Width"), static_cast<void*>(base + offsetof(CustomPaperEntry, nWidth)));
  EXPECT_EQ(At("Paper_Length"), static_cast<void*>(base + offsetof(CustomPaperEntry, nLength)));
  EXPECT_EQ(Item("Paper_Length").bPrinterSide, 1);
  EXPECT_EQ(Cst_ReadBoundValue(At("Paper_Length"), Find("Paper_Length")), 9000);
  DestroyWindow(page);
}

TEST_F(Binding, ReadOnlyFieldsAreReadButNeverWritten) {
  dm.WmkInfo.crColor = 0x00C0FFEE;
  dm.nCopies = 3;
  Bind();
  const int32_t wm = Find("WM_Color"), copies = Find("Copies");
  // The write of 5 must have no effect: WM_Color is bound for reading, and the next line still
  // finds the old colour.
  Cst_WriteBoundValue(wm, At("WM_Color"), 5);
  EXPECT_EQ(Cst_ReadBoundValue(At("WM_Color"), wm), 0x00C0FFEE);
  Cst_WriteBoundValue(copies, At("Copies"), 0x10002);
  // 0x10002 does not fit the field, and its low 16 bits, 2, are what is stored. The unary plus
  // hands the macro a plain value instead of a reference into the settings.
  EXPECT_EQ(+dm.nCopies, 2);
  EXPECT_EQ(Cst_ReadBoundValue(nullptr, copies), 0);
}

}  // namespace
