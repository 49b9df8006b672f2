// Naming an overlay form file over a printer of the sample model, the file
// dialogs answered by a script: the naming rules, the re-asking after a
// refused name, the shared-folder question, the remembered folder, the
// import preview, and the user's files left alone by the writability probe.
#include <gtest/gtest.h>

#include <commdlg.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "form_file/form_naming.h"
#include "overlay_forms/overlay_forms.h"
#include "sample_model.h"
#include "vx/gdi_surface.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;
namespace fs = std::filesystem;
using ui::Do;
using ui::Press;
using ui::SetText;

constexpr const char16_t* kPrinter = u"Office";

std::u16string Text(HWND dialog, int id) {
  WCHAR buffer[300] = {};
  GetDlgItemTextW(dialog, id, buffer, 300);
  return buffer;
}

// The naming dialog's own part inside the file dialog.
HWND HookOf(HWND dialog) {
  HWND hook = GetWindow(dialog, GW_CHILD);
  while (hook && !GetDlgItem(hook, 1281)) hook = GetWindow(hook, GW_HWNDNEXT);
  return hook;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FormNaming : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetScript();
    ASSERT_TRUE(sample_.Select(u"VX-C4030", kPrinter));
    dir_ = fs::path(::testing::TempDir()) / ("form-naming-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "shared");
    fs::create_directories(dir_ / "own");
  }
  void TearDown() override {
    EXPECT_EQ(ui::PendingDialogAnswers(), 0u);
    ui::ResetScript();
    fs::remove_all(dir_);
  }
  std::u16string Win(const fs::path& p) const { return vx::WindowsPath(p.string()); }
  FormFileRequest Request(int kind, bool shared = false) {
    FormFileRequest r{};
    r.kind = kind;
    r.vendorKey = Ctx_Current()->vendorKeyName;
    r.printerName = kPrinter;
    r.driverName = vx::test::SamplePrinters::kDriver;
    r.bSharedFolder = shared ? 1 : 0;
    const std::u16string folder = Win(dir_ / "shared");
    folder.copy(r.szSharedFolder, folder.size());
    return r;
  }
  std::u16string InitialDir() {
    WCHAR buffer[260] = {};
    Form_GetInitialDir(Ctx_Current()->vendorKeyName, kPrinter, vx::test::SamplePrinters::kDriver, buffer, 260);
    return buffer;
  }
  // Answers the save dialog with `typed` and OK.
  static void Choose(const std::u16string& typed) { ui::AnswerDialog({SetText(edt1, typed), Press(IDOK)}); }

  vx::test::SampleModel sample_;
  fs::path dir_;
};

TEST(FormNameRules, ExtensionAndLength) {
  struct Case {
    std::u16string path;
    const char16_t* expandedFolder;
    bool ok;
  };
  const std::u16string folder = u"C:\\Forms\\";
  const std::u16string at258 = folder + std::u16string(258 - folder.size() - 4, u'a') + u".VFM";
  const std::u16string at259 = folder + std::u16string(259 - folder.size() - 4, u'a') + u".VFM";
  const std::u16string longFolder = u"C:\\A Rather Long Folder Name\\";
  const Case cases[] = {
      {u"C:\\Forms\\a.VFM", nullptr, true},
      {u"C:\\Forms\\a.vfmx", nullptr, true},
      {u"C:\\Forms\\a.ab", nullptr, false},
      {u"C:\\Forms\\a.a", nullptr, false},
      {u"C:\\Forms\\a", nullptr, false},
      {u"C:\\Forms.d\\a", nullptr, false},  // the folder's dot is no extension
      {at258, nullptr, true},
      {at259, nullptr, false},
      // In the shared folder the path counts with the folder's long names,
      // and with the chosen extension rather than the default one.
      {u"C:\\FORMS~1\\a.VFM", longFolder.c_str(), true},
      {u"C:\\FORMS~1\\" + std::u16string(250 - longFolder.size(), u'b') + u".VFM", longFolder.c_str(), true},
      {u"C:\\FORMS~1\\" + std::u16string(250 - longFolder.size(), u'b') + u".VFMLONGER", longFolder.c_str(), false},
      {u"C:\\FORMS~1\\" + std::u16string(256 - longFolder.size(), u'b') + u".VFM", longFolder.c_str(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Form_IsAcceptableName(c.path.c_str(), c.expandedFolder), c.ok) << vx::ToUtf8(c.path);
}

TEST_F(FormNaming, FilterAndProbe) {
  WCHAR filter[262] = {};
  ASSERT_EQ(Form_GetFileFilter(filter, 260), 24);
  EXPECT_EQ(std::u16string(filter), u"Form file(*.VFM)");
  EXPECT_EQ(std::u16string(filter + 17), u"*.VFM");
  EXPECT_EQ(filter[23], 0);
  WCHAR tight[8] = {};
  EXPECT_EQ(Form_GetFileFilter(tight, 4), 4);
  EXPECT_EQ(std::u16string(tight), u"Form");

  // A new name: writable, and nothing is left behind.
  EXPECT_EQ(Form_CanCreateFile(Win(dir_ / "own" / "new.VFM").c_str()), 1);
  EXPECT_FALSE(fs::exists(dir_ / "own" / "new.VFM"));
  // The user's file: asked, never removed or emptied.
  const fs::path mine = dir_ / "own" / "mine.VFM";
  std::ofstream(mine, std::ios::binary) << "VFM1 the user's form";
  EXPECT_EQ(Form_CanCreateFile(Win(mine).c_str()), 1);
  EXPECT_EQ(ReadAll(mine), "VFM1 the user's form");
  // A folder of that name, a missing folder, nothing.
  EXPECT_EQ(Form_CanCreateFile(Win(dir_ / "own").c_str()), 0);
  EXPECT_EQ(Form_CanCreateFile(Win(dir_ / "missing" / "a.VFM").c_str()), 0);
  EXPECT_EQ(Form_CanCreateFile(nullptr), 0);
}

TEST_F(FormNaming, CreateTakesANameAndRemembersItsFolder) {
  EXPECT_EQ(GetFormFileName_Impl(nullptr), 0);

  FormFileRequest r = Request(0);
  HWND seen = nullptr;
  std::u16string caption, label;
  bool limited = false;
  ui::AnswerDialog({Do([&](HWND d) {
                      seen = d;
                      WCHAR c[100] = {};
                      GetWindowTextW(d, c, 100);
                      caption = c;
                      // The hook's child: the "Form Name:" field, enabled.
                      HWND hook = HookOf(d);
                      ASSERT_NE(hook, nullptr);
                      label = Text(hook, 1282);
                      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hook, 1281)));
                      ui::Type(GetDlgItem(hook, 1281), u"Letterhead with a very long name beyond the limit");
                      limited = Text(hook, 1281).size() == 31;
                      std::filesystem::create_directories("pictures");
                      HBITMAP shot = ui::PaintWindow(d);
                      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, "pictures/form_name_108.png"));
                    }),
                    SetText(edt1, Win(dir_ / "own" / "letterhead")), Press(IDOK)});
  ASSERT_EQ(GetFormFileName_Impl(&r), 1);
  EXPECT_EQ(caption, u"Create New Overlay Form File");
  EXPECT_EQ(label, u"Form Name:");
  EXPECT_TRUE(limited);
  EXPECT_EQ(std::u16string(r.szFilePath), Win(dir_ / "own" / "letterhead.VFM"));  // the default extension added
  EXPECT_EQ(std::u16string(r.szFormName), u"Letterhead with a very long nam");
  EXPECT_FALSE(fs::exists(dir_ / "own" / "letterhead.VFM"));  // the caller makes the file
  EXPECT_EQ(InitialDir(), Win(dir_ / "own") + u"\\");

  // The next request starts there; Cancel leaves everything.
  FormFileRequest again = Request(0);
  ui::AnswerDialog({Do([&](HWND d) {
                      WCHAR folder[260] = {};
                      SendMessageW(d, CDM_GETFOLDERPATH, 260, reinterpret_cast<LPARAM>(folder));
                      EXPECT_EQ(std::u16string(folder), Win(dir_ / "own") + u"\\");
                    }),
                    Press(IDCANCEL)});
  EXPECT_EQ(GetFormFileName_Impl(&again), 0);
  EXPECT_EQ(again.szFilePath[0], 0);
}

TEST_F(FormNaming, RefusedNamesAskAgain) {
  FormFileRequest r = Request(0);
  Choose(Win(dir_ / "own" / "short.ab"));                          // extension too short
  Choose(u"x.a");                                                 // one letter, in the start folder
  Choose(Win(dir_ / "own" / "fine.frm"));
  ASSERT_EQ(GetFormFileName_Impl(&r), 1);
  EXPECT_EQ(std::u16string(r.szFilePath), Win(dir_ / "own" / "fine.frm"));
  ASSERT_EQ(ui::MessageBoxes().size(), 2u);
  EXPECT_NE(ui::MessageBoxes()[0].text.find(u"short.ab"), std::u16string::npos) << vx::ToUtf8(ui::MessageBoxes()[0].text);
  EXPECT_NE(ui::MessageBoxes()[1].text.find(u"x.a"), std::u16string::npos);
  EXPECT_EQ(ui::MessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
}

// An existing form: the overwrite question, then the shared-folder question
// answered No, then Cancel: the user's file is as it was.
TEST_F(FormNaming, ExistingFileSurvivesTheProbeAndNo) {
  const fs::path mine = dir_ / "own" / "mine.VFM";
  std::ofstream(mine, std::ios::binary) << "VFM1 keep me";
  FormFileRequest r = Request(0, true);
  Choose(Win(mine));
  ui::AnswerMessageBox(IDYES);  // replace it?
  ui::AnswerMessageBox(IDNO);   // outside the shared folder?
  ui::AnswerDialog({Press(IDCANCEL)});
  EXPECT_EQ(GetFormFileName_Impl(&r), 0);
  EXPECT_EQ(ReadAll(mine), "VFM1 keep me");
  EXPECT_EQ(r.bSharedFolder, 1);
  ASSERT_EQ(ui::MessageBoxes().size(), 2u);
  EXPECT_EQ(ui::MessageBoxes()[1].type, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION));
}

TEST_F(FormNaming, SharedFolderQuestion) {
  const std::u16string before = InitialDir();
  // Inside the shared folder (named with another case): no question, the
  // remembered folder stays.
  FormFileRequest inside = Request(0, true);
  std::u16string upper = Win(dir_ / "shared" / "a");
  ui::AnswerDialog({Do([&](HWND d) {
                      WCHAR folder[260] = {};
                      SendMessageW(d, CDM_GETFOLDERPATH, 260, reinterpret_cast<LPARAM>(folder));
                      EXPECT_EQ(std::u16string(folder), Win(dir_ / "shared"));
                    }),
                    SetText(edt1, u"a"), Press(IDOK)});
  ASSERT_EQ(GetFormFileName_Impl(&inside), 1);
  EXPECT_EQ(std::u16string(inside.szFilePath), upper + u".VFM");
  EXPECT_EQ(inside.bSharedFolder, 1);
  EXPECT_TRUE(ui::MessageBoxes().empty());
  EXPECT_EQ(InitialDir(), before);

  // Elsewhere: No asks again, Yes takes it, clears the flag and remembers.
  FormFileRequest outside = Request(0, true);
  Choose(Win(dir_ / "own" / "b.VFM"));
  ui::AnswerMessageBox(IDNO);
  Choose(Win(dir_ / "own" / "c.VFM"));
  ui::AnswerMessageBox(IDYES);
  ASSERT_EQ(GetFormFileName_Impl(&outside), 1);
  EXPECT_EQ(std::u16string(outside.szFilePath), Win(dir_ / "own" / "c.VFM"));
  EXPECT_EQ(outside.bSharedFolder, 0);
  EXPECT_EQ(InitialDir(), Win(dir_ / "own") + u"\\");
}

TEST_F(FormNaming, ImportShowsTheSelectedFormsName) {
  // A form file with its 8-bit name, one with only the wide name, one whose
  // header is damaged (no terminator anywhere), one that is no form.
  auto header = [](const char* ansi, const char16_t* wide, bool fill) {
    std::vector<uint8_t> h(224, fill ? 'Z' : 0);
    std::memcpy(h.data(), "VFM1", 4);
    h[4] = 2;
    h[5] = 0;
    h[6] = 224;
    h[7] = 0;
    if (!fill) {
      std::memset(h.data() + 16, 0, 64);
      std::memset(h.data() + 96, 0, 128);
    }
    if (ansi) std::memcpy(h.data() + 16, ansi, std::strlen(ansi));
    if (wide) std::memcpy(h.data() + 96, wide, std::char_traits<char16_t>::length(wide) * 2);
    return std::string(h.begin(), h.end());
  };
  std::ofstream(dir_ / "own" / "ansi.VFM", std::ios::binary) << header("Invoice", nullptr, false);
  std::ofstream(dir_ / "own" / "wide.VFM", std::ios::binary) << header(nullptr, u"Lieferschein", false);
  std::ofstream(dir_ / "own" / "full.VFM", std::ios::binary) << header(nullptr, nullptr, true);
  std::ofstream(dir_ / "own" / "plain.VFM", std::ios::binary) << "no form at all";

  FormFileRequest r = Request(1);
  std::vector<std::u16string> shown;
  bool disabled = false;
  std::u16string caption;
  ui::AnswerDialog({Do([&](HWND d) {
                      WCHAR c[100] = {};
                      GetWindowTextW(d, c, 100);
                      caption = c;
                      HWND hook = HookOf(d);
                      ASSERT_NE(hook, nullptr);
                      disabled = !IsWindowEnabled(GetDlgItem(hook, 1281));
                      for (const char16_t* name : {u"ansi.VFM", u"wide.VFM", u"full.VFM", u"plain.VFM"}) {
                        ui::Type(GetDlgItem(d, edt1), Win(dir_ / "own") + u"\\" + name);
                        shown.push_back(Text(hook, 1281));
                      }
                      ui::Type(GetDlgItem(d, edt1), Win(dir_ / "own" / "ansi.VFM"));
                    }),
                    Press(IDOK)});
  ASSERT_EQ(GetFormFileName_Impl(&r), 1);
  EXPECT_EQ(caption, u"Import Overlay Form File");
  EXPECT_TRUE(disabled);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], u"Invoice");
  EXPECT_EQ(shown[1], u"Lieferschein");
  EXPECT_EQ(shown[2], std::u16string(63, u'Z'));  // bounded by the field
  EXPECT_EQ(shown[3], std::u16string(63, u'Z'));  // not a form: left as it was
  EXPECT_EQ(std::u16string(r.szFilePath), Win(dir_ / "own" / "ansi.VFM"));
  EXPECT_EQ(r.szFormName[0], 0);  // import names no form
  EXPECT_EQ(InitialDir(), Win(dir_ / "own") + u"\\");
}

}  // namespace
