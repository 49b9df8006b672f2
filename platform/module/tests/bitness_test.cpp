// A program that declares itself 32-bit on 64-bit Windows: the system it
// sees, the spooler environment it names by default, and the 64-bit
// modules it cannot load.
#include <gtest/gtest.h>

#include "temp_sysroot.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "windows.h"

namespace {

TEST(Bitness, ThirtyTwoBitProgramOnSixtyFourBitWindows) {
  vx::test::TempSysRoot root;
  const std::u16string module = vx::WindowsPath(vx::test::ModuleDir() + "/VXTESTMOD.DLL");
  struct Case {
    bool declared;
    WORD arch;
    BOOL wow64;
    const char16_t* env_dir;  // the default environment's driver folder ends so
    bool loads;
  } cases[] = {
      {false, PROCESSOR_ARCHITECTURE_AMD64, FALSE, u"\\x64", true},
      {true, PROCESSOR_ARCHITECTURE_INTEL, TRUE, u"\\W32X86", false},
  };
  for (const Case& c : cases) {
    vx::DeclareProcess32Bit(c.declared);
    SYSTEM_INFO si{}, native{};
    GetSystemInfo(&si);
    GetNativeSystemInfo(&native);
    EXPECT_EQ(si.wProcessorArchitecture, c.arch);
    EXPECT_EQ(native.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
    BOOL wow = -1;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow));
    EXPECT_EQ(wow, c.wow64);

    WCHAR dir[MAX_PATH];
    DWORD need = 0;
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &need));
    const std::u16string d(dir), tail(c.env_dir);
    EXPECT_EQ(d.substr(d.size() - tail.size()), tail) << c.declared;

    HMODULE m = LoadLibraryW(module.c_str());
    EXPECT_EQ(m != nullptr, c.loads) << c.declared;
    if (m)
      FreeLibrary(m);
    else
      EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_EXE_FORMAT));
    // The platform's own modules serve both kinds of program.
    HMODULE spooler = LoadLibraryW(u"winspool.drv");
    EXPECT_NE(spooler, nullptr);
    FreeLibrary(spooler);
  }
  vx::DeclareProcess32Bit(false);
}

}  // namespace
