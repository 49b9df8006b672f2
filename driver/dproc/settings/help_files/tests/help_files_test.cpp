// Help-file choice and request, path helpers and the shared-folder test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "help_files/help_files.h"
#include "temp_sysroot.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/shell.h"
#include "vx/sysroot.h"

namespace fs = std::filesystem;

namespace {

// Each test runs in a temporary root of its own, with a copy of the test module in its driver
// folder set as the current module. The help routines look for help files beside that module, so a
// test picks the help kind by adding or removing files in `folder_`.
class HelpFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    folder_ = root_->path() + "/driver";
    fs::create_directories(folder_);
    // This module, as the help routines see it: a module in the driver folder.
    fs::copy_file(vx::test::ModuleDir() + "/VXTESTMOD.DLL", folder_ + "/VXTESTMOD.DLL");
    self_ = LoadLibraryW(vx::WindowsPath(folder_ + "/VXTESTMOD.DLL").c_str());
    ASSERT_NE(self_, nullptr);
    previous_ = Module_GetInstance();
    Module_SetInstance(self_);
  }
  void TearDown() override {
    // The help binding is module-wide state, so it is dropped here to keep one test's control from
    // reaching the next.
    Help_Release();
    Module_SetInstance(previous_);
    FreeLibrary(self_);
    vx::SetWinHelpHandler(nullptr);
    // The root goes last because the loaded module's file lives inside it.
    root_.reset();
  }
  // A failed ASSERT leaves this helper only; the calling test goes on.
  void Version(const char* major) { ASSERT_TRUE(vx::SetSysSetting("os.major", major)); }
  std::u16string Win(const std::string& p) { return vx::WindowsPath(p); }

  std::unique_ptr<vx::test::TempSysRoot> root_;
  std::string folder_;
  HMODULE self_ = nullptr, previous_ = nullptr;
};

std::vector<std::pair<std::u16string, UINT>> g_htmlHelp;
// Stands in for the HTML help control: it records file and command, and its non-null answer lets a
// shown request be told from a refused one.
HWND WINAPI HtmlHelpW(HWND, LPCWSTR file, UINT command, DWORD_PTR) {
  g_htmlHelp.emplace_back(file, command);
  return reinterpret_cast<HWND>(uintptr_t{1});
}

TEST_F(HelpFiles, HelpFileByVersionAndPresence) {
  WCHAR name[260];
  // Version and presence both count: major 5 takes the .HLP when it exists and falls back to 1
  // without it, while major 6 answers 1 although the .HLP is there.
  struct Case {
    const char* major;
    bool hlpExists;
    int expected;
  } cases[] = {{"5", true, 0}, {"5", false, 1}, {"6", true, 1}, {"10", false, 1}};
  for (const Case& c : cases) {
    Version(c.major);
    // The cases share one folder, so a file left by the case before would spoil the "not there"
    // cases.
    fs::remove(folder_ + "/VORDEX__.HLP");
    if (c.hlpExists) std::ofstream(folder_ + "/VORDEX__.HLP") << "help";
    EXPECT_EQ(Help_GetFileName(name, 260), c.expected) << c.major << c.hlpExists;
    // No .CHM is ever created here: its name is expected whether or not the file exists.
    std::u16string expected = Win(folder_ + (c.expected ? "/VORDEX__.CHM" : "/VORDEX__.HLP"));
    EXPECT_EQ(std::u16string(name), expected);
  }
  // A buffer too small for the name is cut, never overrun.
  WCHAR small[8];
  // Major 10 still holds from the last case, so the kind is 1 even though the name is cut; the
  // last of the 8 units must be the terminator.
  EXPECT_EQ(Help_GetFileName(small, 8), 1);
  EXPECT_EQ(small[7], 0);
}

TEST_F(HelpFiles, HelpRequestsByFileKind) {
  Version("10");
  g_htmlHelp.clear();
  // Without the HTML help control nothing is shown, now and later.
  EXPECT_EQ(Help_Show(nullptr, HELP_CONTEXT, 12), 0);
  Help_Release();
  vx::ScopedStandInModule hh(u"hhctrl.ocx", {{"#15", reinterpret_cast<void*>(&HtmlHelpW)}});
  EXPECT_NE(Help_Show(nullptr, HELP_CONTEXT, 12), 0);
  EXPECT_EQ(Help_Show(nullptr, HELP_WM_HELP, 0), 0);
  EXPECT_EQ(Help_Show(nullptr, HELP_CONTEXTMENU, 0), 0);
  // Three requests were made but one arrived: HELP_WM_HELP and HELP_CONTEXTMENU answer 0 without
  // reaching the control.
  ASSERT_EQ(g_htmlHelp.size(), 1u);
  EXPECT_EQ(g_htmlHelp[0].second, 15u);  // HH_HELP_CONTEXT
  EXPECT_EQ(g_htmlHelp[0].first, Win(folder_ + "/VORDEX__.CHM"));

  // The WinHelp file: every command, unless the cursor is on the caption.
  Version("5");
  std::ofstream(folder_ + "/VORDEX__.HLP") << "help";
  std::vector<UINT> commands;
  // The handler's TRUE is what Help_Show is expected to hand back below.
  vx::SetWinHelpHandler([&](const vx::HelpRequest& r) {
    commands.push_back(r.command);
    return TRUE;
  });
  HWND window = CreateWindowExW(0, u"STATIC", u"Caption", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
  RECT r{};
  GetWindowRect(window, &r);
  // The window is 300 by 200, so an offset of 150, 150 lies inside it and well below the caption.
  SetCursorPos(r.left + 150, r.top + 150);  // inside the client area
  EXPECT_EQ(Help_Show(window, HELP_WM_HELP, 5), TRUE);
  SetCursorPos(r.left + 100, r.top + 5);  // on the caption
  // Confirms first that the point really hits the caption, so that a failure of the next check can
  // be laid to Help_Show.
  EXPECT_EQ(DefDlgProcW(window, WM_NCHITTEST, 0, MAKELPARAM(r.left + 100, r.top + 5)), HTCAPTION);
  EXPECT_EQ(Help_Show(window, HELP_CONTEXT, 5), 0);
  EXPECT_EQ(commands, (std::vector<UINT>{HELP_WM_HELP}));
  DestroyWindow(window);
}

TEST_F(HelpFiles, PathsAndShortNames) {
  WCHAR out[260];
  Cmn_BuildPath(out, u"C:\\Forms", u"a.vfm");
  EXPECT_EQ(std::u16string(out), u"C:\\Forms\\a.vfm");
  Cmn_BuildPath(out, u"C:\\Forms\\", u"a.vfm");
  EXPECT_EQ(std::u16string(out), u"C:\\Forms\\a.vfm");
  Cmn_BuildPath(out, u"\\", u"a.vfm");  // a one-character folder gets no separator
  EXPECT_EQ(std::u16string(out), u"\\a.vfm");
  // 250 characters, a separator and a 14-character name make 265, more than the 260 that `out`
  // holds.
  std::u16string longFolder(250, u'f');
  Cmn_BuildPath(out, longFolder.c_str(), u"0123456789.vfm");
  EXPECT_EQ(out[0], 0);  // does not fit: empty

  EXPECT_EQ(Cmn_ExpandShortPath(u"C:\\Forms\\", out, sizeof out), 9);
  EXPECT_EQ(std::u16string(out), u"C:\\Forms\\");
  // Components that exist come back as the folder names them.
  fs::create_directories(vx::SysRootDriveC() + "/Form Files~1/Sub");
  // The case differs from the folders made above, so the result shows that names are read back
  // from disk. The length of 20 is 3 for the drive, 12 and 3 for the names and 2 for the
  // separators after them.
  std::u16string in = u"C:\\FORM FILES~1\\sub\\";
  int n = Cmn_ExpandShortPath(in.c_str(), out, sizeof out);
  EXPECT_EQ(std::u16string(out), u"C:\\Form Files~1\\Sub\\");
  EXPECT_EQ(n, 20);
  WCHAR tiny[8];
  // The size is in bytes: 16 bytes are 8 characters, too few for the 20 of the result.
  EXPECT_EQ(Cmn_ExpandShortPath(in.c_str(), tiny, sizeof tiny), 0);  // does not fit
  EXPECT_EQ(tiny[0], 0);

  WCHAR text[10] = u"def";
  EXPECT_EQ(Cmn_PrependString(text, 10, u"abc"), 6);
  EXPECT_EQ(std::u16string(text), u"abcdef");
  // Four more characters would make exactly 10, which leaves no place for the terminator, so the
  // call is refused and the text stays.
  EXPECT_EQ(Cmn_PrependString(text, 10, u"xyzw"), -1);
  EXPECT_EQ(std::u16string(text), u"abcdef");

  std::ofstream(folder_ + "/there.txt") << "x";
  EXPECT_EQ(Cmn_FileExists(Win(folder_ + "/there.txt").c_str()), 1);
  EXPECT_EQ(Cmn_FileExists(Win(folder_ + "/missing.txt").c_str()), 0);
}

TEST_F(HelpFiles, SharedFolderCodes) {
  ModelInstanceSlot slot{};
  // The context is built by hand and made current, because the shared-folder check reads the
  // model's capabilities as well as the record.
  slot.context = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
  Ctx_InitDefaults(&slot);
  auto* cap = static_cast<CmnDevCap*>(calloc(1, sizeof(CmnDevCap)));
  cap->bCapOverlay_Shared = 1;
  slot.context->devCap = cap;
  ModelContext* previous = Ctx_Current();
  Ctx_SetCurrent(slot.context);

  const std::string writable = root_->path() + "/shared", readOnly = root_->path() + "/readonly";
  fs::create_directories(writable);
  fs::create_directories(readOnly);
  std::ofstream(readOnly + "/form.vfm") << "form";
  // Read and search rights without write let the folder be listed but take no new file, which
  // gives code 1.
  chmod(readOnly.c_str(), 0555);
  // Somebody's file of the probe's old fixed name is never touched.
  std::ofstream(writable + "/~wr@tst~.tmp") << "precious";

  auto d = std::make_unique<DevOption>();
  memset(d.get(), 0, sizeof(DevOption));
  struct Case {
    std::string folder;
    int shared, switchOn;
    int code;
  } cases[] = {
      {writable, 1, 1, 17},
      {readOnly, 1, 1, 1},
      {root_->path() + "/missing", 1, 1, 0},
      {"", 1, 1, 0},
      {writable, 0, 1, 0},  // the record does not use the folder
      {writable, 1, 0, 0},  // the model has no shared folder
  };
  for (const Case& c : cases) {
    std::u16string w = c.folder.empty() ? u"" : Win(c.folder);
    // The copy below brings no terminator, so the field is cleared first; this also removes the
    // rest of a longer path from the case before.
    memset(d->szSharedFormFolder, 0, sizeof d->szSharedFormFolder);
    memcpy(d->szSharedFormFolder, w.c_str(), w.size() * 2);
    d->Overlay_Shared = static_cast<SHORT>(c.shared);
    cap->bCapOverlay_Shared = c.switchOn;
    // 99 is none of the codes, so a check that stored nothing would show up.
    d->nSharedFormFolderAccess = 99;
    Cmn_CheckSharedFolder(d.get());
    // The unary plus makes a plain int value, so EXPECT_EQ does not bind a reference to the
    // record's field.
    EXPECT_EQ(+d->nSharedFormFolderAccess, c.code) << c.folder;
    // 17 is 16 + 1, so bit 0 is set for both usable codes, and a writable folder counts as
    // readable too.
    EXPECT_EQ(Cmn_IsFolderReadable(d.get()), c.code & 1);
    EXPECT_EQ(Cmn_IsFolderWritable(d.get()), c.code == 17 ? 1 : 0);
  }
  std::ifstream kept(writable + "/~wr@tst~.tmp");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "precious");
  // The probes leave nothing behind.
  size_t files = 0;
  for (auto& e : fs::directory_iterator(writable)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
  // Write access is given back so that the temporary root can be removed.
  chmod(readOnly.c_str(), 0755);

  Ctx_SetCurrent(previous);
  // The capability block came from calloc in this test, so it is detached before the context is
  // released and freed here.
  slot.context->devCap = nullptr;
  free(cap);
  Ctx_Release(&slot);
  CtxHeap_Free(slot.context);
}

}  // namespace
