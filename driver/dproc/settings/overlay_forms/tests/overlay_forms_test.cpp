// What the form lists tell of a form: its resolution class and usable mark.
#include "overlay_forms/overlay_forms.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies exactly four magic bytes, so the array passed needs no terminator. The dpi is stored low
// byte first: 1200 is 0x04B0, so 0xB0 goes to offset 92 and 0x04 to 93.
FormEntry Form(const char* magic, unsigned dpi) {
  FormEntry e{};
  std::memcpy(e.header, magic, 4);
  e.header[92] = static_cast<uint8_t>(dpi & 0xFF);
  e.header[93] = static_cast<uint8_t>(dpi >> 8);
  return e;
}

TEST(OverlayForms, ResolutionClassOfAForm) {
  // Only "A" followed by three zero bytes is class 3 at 600 dpi; "AAAA" gives 0.
  const char kRaster[4] = {'A', 0, 0, 0};
  struct Case {
    FormEntry form;
    int cls;
  } cases[] = {
      {Form("VFM1", 1200), 1}, {Form("VFM2", 1200), 1}, {Form("VFM1", 600), 2}, {Form("VFM1", 300), 0},
      {Form(kRaster, 600), 3}, {Form("VFM3", 600), 0},  {Form("AAAA", 600), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Form_GetResolutionClass(&c.form), c.cls) << c.form.header[0] << c.form.header[3];
  EXPECT_EQ(Form_GetResolutionClass(nullptr), 0);
}

TEST(OverlayForms, UsableMarkLivesInTheHeaderCopy) {
  FormEntry e = Form("VFM1", 600);
  EXPECT_EQ(Form_IsUsable(&e), 0u);
  Form_SetUsable(&e, 1);
  EXPECT_EQ(Form_IsUsable(&e), 1u);
  // The mark is header byte 8, apart from the magic and the dpi bytes that decide the class.
  EXPECT_EQ(e.header[8], 1);
  EXPECT_EQ(Form_GetResolutionClass(&e), 2);  // the mark leaves the class alone
  EXPECT_EQ(Form_IsUsable(nullptr), 0u);
}

}  // namespace
