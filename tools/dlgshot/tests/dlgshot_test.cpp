// Pictures of a dialog from a compiled resource module, compared with the
// stored reference picture: through the dlgshot program and in process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "temp_sysroot.h"
#include "vx/gdi_surface.h"
#include "vx/paths.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

// Both single-dialog tests compare with this picture, and the sheet test uses its size as a lower
// bound.
const std::string kReference = std::string(DLGSHOT_DATA) + "/sample_dialog.png";

// Pictures agree when at most a few pixels differ clearly (glyph edges may
// move by a pixel with another FreeType).
void ExpectLikeReference(const vx::gdi::Image& got, const std::string& keepAs) {
  vx::gdi::Image want;
  ASSERT_TRUE(vx::gdi::ReadPng(kReference, want)) << kReference;
  // The loop below reads both pictures with one index, so their sizes have to agree first. A
  // failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  size_t differ = 0;
  for (size_t i = 0; i < got.pixels.size(); ++i) {
    for (int s = 0; s < 24; s += 8) {
      int d = std::abs(static_cast<int>((got.pixels[i] >> s) & 0xFF) - static_cast<int>((want.pixels[i] >> s) & 0xFF));
      // A pixel counts once, however many of its three channels are off. A difference of 16 still
      // passes, 17 counts; the top byte is not compared.
      if (d > 16) {
        ++differ;
        break;
      }
    }
  }
  // Fails when more than one pixel in 200 differs: of 120000 pixels, 600 pass and 601 do not.
  if (differ * 200 > got.pixels.size()) {
    vx::gdi::WritePng(got, keepAs);
    ADD_FAILURE() << differ << " pixels differ from " << kReference << "; this picture is in " << keepAs;
  }
}

TEST(DialogPicture, ProgramWritesTheSampleDialog) {
  vx::test::TempSysRoot root;
  std::string out = ::testing::TempDir() + "dlgshot_sample.png";
  std::string cmd = std::string("'") + DLGSHOT_PROGRAM + "' '" + vx::test::ModuleDir() + "/VXRCTEST.DLL' 100 -o '" +
                    out + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  vx::gdi::Image got;
  ASSERT_TRUE(vx::gdi::ReadPng(out, got));
  ExpectLikeReference(got, out);
}

TEST(DialogPicture, ProgramWritesASheetOfPagesAndRefusesBadInput) {
  vx::test::TempSysRoot root;
  std::string module = vx::test::ModuleDir() + "/VXRCTEST.DLL";
  std::string out = ::testing::TempDir() + "dlgshot_sheet.png";
  // The arguments go to the shell as they stand, so callers quote their paths. Standard error is
  // dropped because the refusals below print messages.
  auto run = [&](const std::string& args) {
    return std::system((std::string("'") + DLGSHOT_PROGRAM + "' " + args + " 2>/dev/null").c_str());
  };
  // Two dialog names make the program build a property sheet instead of a single dialog.
  ASSERT_EQ(run("'" + module + "' 100 101 --caption Sheet -o '" + out + "'"), 0);
  vx::gdi::Image sheet, dialog;
  ASSERT_TRUE(vx::gdi::ReadPng(out, sheet));
  ASSERT_TRUE(vx::gdi::ReadPng(kReference, dialog));
  // The sheet holds the page plus its tab and buttons.
  EXPECT_GT(sheet.width, dialog.width);
  EXPECT_GT(sheet.height, dialog.height);
  // Only the exit status tells a refusal here, since the picture of the first run is still at
  // `out`.
  EXPECT_NE(run("'" + module + "' 555 -o '" + out + "'"), 0);      // no such dialog
  EXPECT_NE(run("'/no/such/module.dll' 100 -o '" + out + "'"), 0);  // no such module
  EXPECT_NE(run("'" + module + "'"), 0);                            // nothing to show
}

// TRUE for WM_INITDIALOG lets the system set the default focus; FALSE for the rest leaves them to
// the dialog's default handling.
INT_PTR CALLBACK Quiet(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST(DialogPicture, TemplateCreatedInProcessPaintsTheSame) {
  vx::test::TempSysRoot root;
  std::u16string path = vx::WindowsPath(vx::test::ModuleDir() + "/VXRCTEST.DLL");
  HMODULE m = LoadLibraryW(path.c_str());
  ASSERT_NE(m, nullptr);
  HRSRC res = FindResourceW(m, MAKEINTRESOURCEW(100), RT_DIALOG);
  ASSERT_NE(res, nullptr);
  // The template lies in the module's own memory, so the module stays loaded until the dialog is
  // gone.
  auto* tmpl = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(m, res)));
  HWND dlg = CreateDialogIndirectParamW(m, tmpl, nullptr, Quiet, 0);
  ASSERT_NE(dlg, nullptr);
  ShowWindow(dlg, SW_SHOW);
  vx::gdi::Image got;
  ASSERT_TRUE(vx::gdi::Snapshot(vx::ui::PaintWindow(dlg), got));
  ExpectLikeReference(got, ::testing::TempDir() + "dlgshot_inprocess.png");
  DestroyWindow(dlg);
  FreeLibrary(m);
}

}  // namespace
