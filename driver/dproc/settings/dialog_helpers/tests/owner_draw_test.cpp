// Item backgrounds of owner-drawn lists and combos, bitmap sizes, and the
// check-state image list cut from the built image module.
#include <gtest/gtest.h>

#include "dialog_helpers/owner_draw.h"
#include "temp_sysroot.h"
#include "windows.h"

namespace {

// Selection and disabling combine only for the combo box, where a selected but disabled item gets
// the inactive caption colour.
TEST(OwnerDraw, BackgroundColourBySelectionAndDisabledState) {
  struct Case {
    UINT type, state;
    int colour;
  } cases[] = {
      {ODT_COMBOBOX, ODS_SELECTED, COLOR_HIGHLIGHT},
      {ODT_COMBOBOX, ODS_SELECTED | ODS_DISABLED, COLOR_INACTIVECAPTION},
      {ODT_COMBOBOX, ODS_DISABLED, COLOR_BTNFACE},
      {ODT_COMBOBOX, 0, COLOR_WINDOW},
      // A list box ignores its disabled state: the selected row keeps the
      // selection colour, the others the window colour.
      {ODT_LISTBOX, ODS_SELECTED, COLOR_HIGHLIGHT},
      {ODT_LISTBOX, ODS_SELECTED | ODS_DISABLED, COLOR_HIGHLIGHT},
      {ODT_LISTBOX, ODS_DISABLED, COLOR_WINDOW},
  };
  for (const Case& c : cases) {
    // The colour depends on the control type and the item state alone, so no device context is
    // needed.
    DRAWITEMSTRUCT item{};
    item.CtlType = c.type;
    item.itemState = c.state;
    EXPECT_EQ(Dlg_ItemBackgroundColour(&item), c.colour) << c.type << " " << c.state;
  }
}

TEST(OwnerDraw, FillPaintsTheInflatedItemRectangle) {
  vx::test::TempSysRoot root;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP surface = CreateCompatibleBitmap(screen, 40, 20);
  HGDIOBJ old = SelectObject(dc, surface);
  RECT all{0, 0, 40, 20};
  // Starting from black makes pixels outside the fill recognisable.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_COMBOBOX;
  item.itemState = ODS_SELECTED;
  item.hDC = dc;
  item.rcItem = {10, 5, 30, 15};
  // Growing {10, 5, 30, 15} by 2 gives {8, 3, 32, 17}. Right and bottom are exclusive, so (31, 16)
  // is the last pixel painted and column 7 stays black.
  Dlg_FillItemBackground(&item, 2);
  EXPECT_EQ(GetPixel(dc, 8, 3), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(GetPixel(dc, 31, 16), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(GetPixel(dc, 7, 3), RGB(0, 0, 0));
  // The surface is taken out of the device context first, as a selected bitmap cannot be deleted.
  SelectObject(dc, old);
  DeleteObject(surface);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

TEST(OwnerDraw, BitmapSizeAndCheckStates) {
  vx::test::TempSysRoot root;
  HBITMAP bmp = CreateBitmap(12, 7, 1, 1, nullptr);
  EXPECT_EQ(Bmp_GetSize(bmp).width, 12);
  EXPECT_EQ(Bmp_GetSize(bmp).height, 7);
  DeleteObject(bmp);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  // A handle of another object kind yields 0 by 0 instead of leftover or random sizes.
  EXPECT_EQ(Bmp_GetSize(reinterpret_cast<HBITMAP>(brush)).width, 0);
  EXPECT_EQ(Bmp_GetSize(reinterpret_cast<HBITMAP>(brush)).height, 0);
  DeleteObject(brush);

  HMODULE images = LoadLibraryW(u"VORDEX_R.DLL");
  ASSERT_NE(images, nullptr);
  // The list is the caller's to destroy. It holds its own copies of the pictures, so the order of
  // the two clean-up calls does not matter.
  HIMAGELIST list = ImageList_CreateCheckStatesFrom(images);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list), 3);
  ImageList_Destroy(list);
  FreeLibrary(images);
  // Without the image module the list is there but empty.
  list = ImageList_CreateCheckStatesFrom(nullptr);
  // Even the empty list is a real handle, so it has to be destroyed like the full one.
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  ImageList_Destroy(list);
}

}  // namespace
