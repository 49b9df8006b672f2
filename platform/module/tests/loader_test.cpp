#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_sysroot.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "winbase.h"

namespace fs = std::filesystem;

namespace {

// Global because a DllMain is a plain function pointer with no room for a context; SetUp clears
// it.
std::vector<std::string> g_events;

// A non-null `reserved` would show as "+r". The loader passes nullptr on attach and detach, so
// expecting a bare "attach" or "detach" checks that argument too.
BOOL WINAPI LoggingMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  g_events.push_back(std::string(reason == DLL_PROCESS_ATTACH ? "attach" : "detach") + (reserved ? "+r" : ""));
  return TRUE;
}
// Answers FALSE to the attach only; the loader does not look at what a detach returns.
BOOL WINAPI RefusingMain(HINSTANCE, DWORD reason, LPVOID) {
  g_events.push_back(reason == DLL_PROCESS_ATTACH ? "attach" : "detach");
  return reason != DLL_PROCESS_ATTACH;
}
int Seven() { return 7; }

// The step through void* keeps compilers from warning about a cast between unlike function types.
// A missing export comes back as a null F, so callers assert on it before calling.
template <class F>
F Bind(HMODULE h, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(h, name)));
}

std::string BuiltModule() { return vx::test::ModuleDir() + "/VXTESTMOD.DLL"; }

class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    log_ = root_.path() + "/testmod.log";
    setenv("VXTESTMOD_LOG", log_.c_str(), 1);
    // Values inherited from the shell would change results: a VX_MODULE_PATH folder is searched
    // before the build's own and could supply another VXTESTMOD.DLL.
    unsetenv("VXTESTMOD_FAIL");
    unsetenv("VX_MODULE_PATH");
  }
  // Runs after a failed ASSERT as well, so a test may set these variables and leave them.
  void TearDown() override {
    unsetenv("VXTESTMOD_LOG");
    unsetenv("VXTESTMOD_FAIL");
    unsetenv("VX_MODULE_PATH");
  }
  // What the test module's DllMain logged so far.
  std::vector<std::string> ModuleLog() {
    // Reads the whole log again on each call. A log that was never created gives an empty list,
    // the same as a module that logged nothing.
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string MakeFolder(const std::string& name) {
    std::string dir = root_.path() + "/" + name;
    fs::create_directories(dir);
    return dir;
  }

  vx::test::TempSysRoot root_;
  std::string log_;
};

using Events = std::vector<std::string>;

// The three loads bring the count to 3; the frees take it to 2, 1 and 0, and only the last sends
// the detach. a, b and c are one handle value, so it doesn't matter which name is freed first.
TEST_F(Loader, StandInCountsReferencesAndCallsDllMainOnFirstLoadAndLastFree) {
  vx::ScopedStandInModule si(u"VXSTAND.DLL", {{"Seven", (void*)&Seven}}, &LoggingMain);
  HMODULE a = LoadLibraryW(u"VXSTAND.DLL");
  ASSERT_NE(a, nullptr);
  HMODULE b = LoadLibraryW(u"vxstand");  // default extension, any case
  EXPECT_EQ(a, b);
  HMODULE c = LoadLibraryA("VxStand.dll");
  EXPECT_EQ(a, c);
  EXPECT_TRUE(FreeLibrary(c));
  EXPECT_EQ(g_events, Events{"attach"});
  EXPECT_EQ(GetModuleHandleW(u"VxStand.dll"), a);

  auto seven = Bind<int (*)()>(a, "Seven");
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven(), 7);

  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(g_events, Events{"attach"});
  EXPECT_EQ(GetModuleHandleW(u"VXSTAND.DLL"), a);
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_EQ(g_events, (Events{"attach", "detach"}));

  // Cleared first so that the code checked below can only come from the call under test.
  SetLastError(0);
  EXPECT_EQ(GetModuleHandleW(u"VXSTAND.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(a));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST_F(Loader, GetModuleHandleExCountsUnlessToldNotTo) {
  vx::ScopedStandInModule si(u"VXSTAND.DLL", {}, &LoggingMain);
  HMODULE h = LoadLibraryW(u"VXSTAND.DLL");
  HMODULE same = nullptr;
  // The count stays at 1 here, and the plain call below raises it to 2, which is why h can then be
  // freed twice.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, u"VXSTAND.DLL", &same));
  EXPECT_EQ(same, h);
  ASSERT_TRUE(GetModuleHandleExW(0, u"VXSTAND.DLL", &same));
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(g_events, Events{"attach"});  // the extra reference keeps it
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(g_events, (Events{"attach", "detach"}));

  // Starts non-null so that the nullptr expected below proves the failing call wrote to it.
  HMODULE out = reinterpret_cast<HMODULE>(1);
  SetLastError(0);
  // The flags are rejected before the name is looked up. The module is already unloaded, so a
  // lookup would have given ERROR_MOD_NOT_FOUND instead.
  EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  u"VXSTAND.DLL", &out));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  EXPECT_EQ(out, nullptr);
}

TEST_F(Loader, RefusingDllMainFailsTheLoadAndIsToldOfTheUnload) {
  vx::ScopedStandInModule si(u"VXREFUSE.DLL", {{"Seven", (void*)&Seven}}, &RefusingMain);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"VXREFUSE.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DLL_INIT_FAILED);
  // Attach marks the module as attached before unloading it, and that is what makes Unload send
  // the detach to a DllMain that refused.
  EXPECT_EQ(g_events, (Events{"attach", "detach"}));
  EXPECT_EQ(GetModuleHandleW(u"VXREFUSE.DLL"), nullptr);
}

TEST_F(Loader, GetProcAddressAnswers) {
  vx::ScopedStandInModule si(u"VXSTAND.DLL", {{"Seven", (void*)&Seven}, {"#15", (void*)&Seven}});
  HMODULE h = LoadLibraryW(u"VXSTAND.DLL");
  ASSERT_NE(h, nullptr);
  struct Case {
    HMODULE module;
    const char* name;
    bool found;
    // 0 means the last error stays as the loop set it: a successful lookup does not touch it.
    DWORD error;
  } cases[] = {
      {h, "Seven", true, 0},
      {h, "seven", false, ERROR_PROC_NOT_FOUND},  // export names are exact
      {h, "Eight", false, ERROR_PROC_NOT_FOUND},
      {h, reinterpret_cast<const char*>(uintptr_t{1}), false, ERROR_PROC_NOT_FOUND},  // no such ordinal
      {h, reinterpret_cast<const char*>(uintptr_t{15}), true, 0},                      // ordinal 15
      {h, "#16", false, ERROR_PROC_NOT_FOUND},
      {reinterpret_cast<HMODULE>(uintptr_t{0x1234}), "Seven", false, ERROR_MOD_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    FARPROC p = GetProcAddress(c.module, c.name);
    // An ordinal is a small number in a pointer's place; streaming it as a string would read from
    // that address and crash.
    EXPECT_EQ(p != nullptr, c.found) << (uintptr_t(c.name) > 0xFFFF ? c.name : "ordinal");
    EXPECT_EQ(GetLastError(), c.error) << (uintptr_t(c.name) > 0xFFFF ? c.name : "ordinal");
  }
  FreeLibrary(h);
}

TEST_F(Loader, RealModuleBindsOnlyItsOwnExportsAndKnowsItself) {
  // The case differs from the file's name, so FindInFolder misses the exact path and matches by
  // reading the folder.
  HMODULE h = LoadLibraryW(u"vxtestmod.dll");
  ASSERT_NE(h, nullptr) << "built module expected in " << vx::test::ModuleDir();
  EXPECT_EQ(ModuleLog(), Events{"attach"});

  auto add = Bind<int (*)(int, int)>(h, "TestModAdd");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  auto self = Bind<HINSTANCE (*)()>(h, "TestModSelf");
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self(), h);  // DllMain got the same handle
  // Hidden names and names the module only takes from the platform are not its exports.
  for (const char* name : {"TestModHidden", "CloseHandle", "GetModuleFileNameW"})
    EXPECT_EQ(GetProcAddress(h, name), nullptr) << name;

  auto* data = static_cast<const char*>(vx::ModuleSymbol(h, "TestModData"));
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data, "vx test module");

  HMODULE from_addr = nullptr;
  // With the address flag the name argument is taken as an address inside the module. Leaving the
  // count unchanged keeps the two frees below enough to unload it.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(add), &from_addr));
  EXPECT_EQ(from_addr, h);

  std::string lpath = vx::ModuleLinuxPath(h);
  // The loader stores the path after realpath, so the expected one must be resolved as well.
  EXPECT_EQ(fs::path(lpath), fs::canonical(BuiltModule()));
  WCHAR name[MAX_PATH];
  DWORD n = GetModuleFileNameW(h, name, MAX_PATH);
  EXPECT_EQ(std::u16string(name, n), vx::WindowsPath(lpath));
  EXPECT_TRUE(std::u16string(name, n).ends_with(u"\\VXTESTMOD.DLL"));

  // By its Windows path it is the same module.
  HMODULE again = LoadLibraryW(vx::WindowsPath(BuiltModule()).c_str());
  // LoadFile matches on the real path and only raises the count to 2, so no second attach is
  // logged.
  EXPECT_EQ(again, h);
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(ModuleLog(), (Events{"attach", "detach"}));
  EXPECT_EQ(GetModuleHandleW(u"VXTESTMOD.DLL"), nullptr);

  // Loaded anew it attaches anew.
  h = LoadLibraryW(u"VXTESTMOD.DLL");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ModuleLog(), (Events{"attach", "detach", "attach"}));
  FreeLibrary(h);
}

TEST_F(Loader, RealModuleRefusingToAttachIsUnloaded) {
  setenv("VXTESTMOD_FAIL", "1", 1);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"VXTESTMOD.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DLL_INIT_FAILED);
  EXPECT_EQ(ModuleLog(), (Events{"attach", "detach"}));
  EXPECT_EQ(GetModuleHandleW(u"VXTESTMOD.DLL"), nullptr);
}

TEST_F(Loader, DataFileLoadRunsNoCodeAndBindsNothing) {
  // Not even the module's static constructors run.
  setenv("VXTESTMOD_CTOR_LOG", log_.c_str(), 1);
  HMODULE h = LoadLibraryExW(u"VXTESTMOD.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(h, nullptr);
  // GetProcAddress turns away every data-file module, even for a name it exports; ModuleSymbol
  // below still reads from the file's bytes.
  EXPECT_EQ(GetProcAddress(h, "TestModAdd"), nullptr);
  auto* data = static_cast<const char*>(vx::ModuleSymbol(h, "TestModData"));
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data, "vx test module");
  EXPECT_EQ(vx::ModuleSymbol(h, "TestModHidden"), nullptr);
  // Lookups by name skip data-file modules, so this load stays unseen though it is in the table.
  EXPECT_EQ(GetModuleHandleW(u"VXTESTMOD.DLL"), nullptr);
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_TRUE(ModuleLog().empty());
  // Loaded to run, it does construct and attach.
  HMODULE code = LoadLibraryW(u"VXTESTMOD.DLL");
  ASSERT_NE(code, nullptr);
  // Constructors run inside dlopen, and the loader calls DllMain only after dlopen returns, hence
  // this order.
  EXPECT_EQ(ModuleLog(), (Events{"construct", "attach"}));
  FreeLibrary(code);
  unsetenv("VXTESTMOD_CTOR_LOG");
}

// A module file cut short anywhere, or not a module at all, is refused
// before anything maps it, loaded to run or as data.
TEST_F(Loader, TruncatedOrForeignFilesAreBadFormat) {
  std::string whole;
  {
    std::ifstream in(BuiltModule(), std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Makes sure the fixed cuts at 4 and 64 bytes really are shorter than the file.
  ASSERT_GT(whole.size(), 4096u);
  std::string dir = MakeFolder("cut");
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"EMPTY.DLL", ""},
      {"MAGIC.DLL", whole.substr(0, 4)},
      {"HEADER.DLL", whole.substr(0, 64)},
      {"HALF.DLL", whole.substr(0, whole.size() / 2)},
      {"ALMOST.DLL", whole.substr(0, whole.size() - 1)},
      {"TEXT.DLL", std::string(8192, 'x')},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the load reads them.
    std::ofstream(dir + "/" + c.name, std::ios::binary) << c.bytes;
    std::u16string path = vx::WindowsPath(dir + "/" + c.name);
    // Flags 0 reach CheckModuleFile just before dlopen, while the two data flags go through
    // ModuleImage::Load; both ways must end in the same error.
    for (DWORD flags : {DWORD{0}, DWORD{LOAD_LIBRARY_AS_DATAFILE}, DWORD{LOAD_LIBRARY_AS_IMAGE_RESOURCE}}) {
      SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(flags));
      SetLastError(0);
      EXPECT_EQ(LoadLibraryExW(path.c_str(), nullptr, flags), nullptr);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
    }
  }
  // The whole file loads both ways.
  std::ofstream(dir + "/WHOLE.DLL", std::ios::binary) << whole;
  std::u16string path = vx::WindowsPath(dir + "/WHOLE.DLL");
  for (DWORD flags : {DWORD{0}, DWORD{LOAD_LIBRARY_AS_DATAFILE}}) {
    HMODULE h = LoadLibraryExW(path.c_str(), nullptr, flags);
    EXPECT_NE(h, nullptr) << flags;
    // Without this the data-file pass would be handed the module already loaded to run, since
    // LoadFile lets a data request share it.
    if (h) FreeLibrary(h);
  }
  // One pair for two loads: the data-file load adds nothing to the log.
  EXPECT_EQ(ModuleLog(), (Events{"attach", "detach"}));
}

TEST_F(Loader, SearchOrderAndAbsentNames) {
  // A copy of the module under another name in a folder of VX_MODULE_PATH,
  // one in System32, and garbage under a module name.
  std::string first = MakeFolder("first");
  fs::copy_file(BuiltModule(), first + "/PATHMOD.DLL");
  // The search stops at the first file with a matching name, so this one is chosen and then
  // refused; later folders are not tried.
  std::ofstream(first + "/BROKEN.DLL") << "not a module";
  std::string sys32 = vx::LinuxPath(u"C:\\Windows\\System32");
  fs::create_directories(sys32);
  fs::copy_file(BuiltModule(), sys32 + "/sysmod.dll");
  fs::copy_file(BuiltModule(), sys32 + "/VXTESTMOD.DLL");
  // The missing folder comes first to show that the search passes over it.
  setenv("VX_MODULE_PATH", ("/nonexistent:" + first).c_str(), 1);

  struct Case {
    const char16_t* name;
    std::string folder;  // where the module must come from; "" = fails
    DWORD error;
  } cases[] = {
      {u"pathmod", first, 0},
      {u"VXTESTMOD.DLL", vx::test::ModuleDir(), 0},  // the build's folder comes before System32
      {u"SYSMOD.DLL", sys32, 0},
      {u"C:\\WINDOWS\\system32\\SysMod.dll", sys32, 0},
      {u"NOSUCH.DLL", "", ERROR_MOD_NOT_FOUND},
      {u"C:\\nowhere\\NOSUCH.DLL", "", ERROR_MOD_NOT_FOUND},
      {u"BROKEN.DLL", "", ERROR_BAD_EXE_FORMAT},
  };
  for (const auto& c : cases) {
    std::string label = vx::ToUtf8(c.name);
    SetLastError(0);
    HMODULE h = LoadLibraryW(c.name);
    if (c.folder.empty()) {
      EXPECT_EQ(h, nullptr) << label;
      EXPECT_EQ(GetLastError(), c.error) << label;
      continue;
    }
    ASSERT_NE(h, nullptr) << label;
    EXPECT_EQ(fs::path(vx::ModuleLinuxPath(h)).parent_path(), fs::canonical(c.folder)) << label;
    FreeLibrary(h);
  }

  // A stand-in comes first, even for a path; an absent name is never found.
  {
    vx::ScopedStandInModule si(u"SYSMOD.DLL", {{"Seven", (void*)&Seven}});
    HMODULE h = LoadLibraryW(u"C:\\Windows\\System32\\SYSMOD.DLL");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(GetProcAddress(h, "Seven"), nullptr);
    // The real sysmod.dll in System32 does export this name, so a null answer shows that its file
    // was not used.
    EXPECT_EQ(GetProcAddress(h, "TestModAdd"), nullptr);
    EXPECT_EQ(vx::ModuleLinuxPath(h), "");
    FreeLibrary(h);
  }
  // The mark is kept under the folded name with its extension, so it also stops the bare
  // "vxtestmod" below. It must be taken back, as it would outlive this test.
  vx::MarkModuleAbsent(u"VXTESTMOD.DLL");
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"vxtestmod"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
  vx::MarkModuleAbsent(u"VXTESTMOD.DLL", false);
  HMODULE h = LoadLibraryW(u"vxtestmod");
  EXPECT_NE(h, nullptr);
  FreeLibrary(h);
}

TEST_F(Loader, GetModuleFileNameAnswersAsWindowsDoes) {
  vx::SetExecutableWindowsPath(u"C:\\Windows\\System32\\spoolsv.exe");
  const std::u16string full = u"C:\\Windows\\System32\\spoolsv.exe";
  // The path has 31 characters. Size 32 holds it with its terminator and answers 31; size 31 holds
  // 30 characters and the terminator and answers 31, the buffer's size; size 4 leaves "C:\" and
  // answers 4.
  struct Case {
    DWORD size;
    DWORD answer;
    std::u16string text;
    DWORD error;
  } cases[] = {
      {MAX_PATH, (DWORD)full.size(), full, 0},
      {(DWORD)full.size() + 1, (DWORD)full.size(), full, 0},
      {(DWORD)full.size(), (DWORD)full.size(), full.substr(0, full.size() - 1), ERROR_INSUFFICIENT_BUFFER},
      {4, 4, u"C:\\", ERROR_INSUFFICIENT_BUFFER},
  };
  for (const auto& c : cases) {
    // One element more than the size passed in, filled with '#', so that a write past the end
    // shows.
    std::vector<WCHAR> buf(c.size + 1, u'#');
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(nullptr, buf.data(), c.size), c.answer) << c.size;
    EXPECT_EQ(std::u16string(buf.data()), c.text) << c.size;
    EXPECT_EQ(buf[c.size], u'#') << c.size;  // nothing past the buffer
    EXPECT_EQ(GetLastError(), c.error) << c.size;
  }
  // An empty path drops the override, and the name comes from the program's real file again.
  vx::SetExecutableWindowsPath(u"");
  WCHAR buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(GetModuleHandleW(nullptr), buf, MAX_PATH);
  EXPECT_EQ(std::u16string(buf, n), vx::WindowsPath(fs::canonical("/proc/self/exe").string()));

  // An address in the program answers the program.
  HMODULE exe = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(&Seven), &exe));
  // The program is entered under its load base, the same base dladdr reports for &Seven, so both
  // lookups reach one entry.
  EXPECT_EQ(exe, GetModuleHandleW(nullptr));
}

}  // namespace
