// Version resources of loaded modules: size, copy and the fixed part, for
// the program itself given a version block, and for files without one.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "version_block.h"
#include "windows.h"
#include "winver.h"

namespace {

std::u16string ProgramPath() {
  WCHAR path[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
  return path;
}

TEST(VersionInfo, TheProgramsProductVersionFromItsVersionBlock) {
  const std::vector<uint8_t> blob = vx::test::VersionResources(14, 2);
  HMODULE self = GetModuleHandleW(nullptr);
  vx::SetModuleResources(self, blob.data(), blob.size());
  const std::u16string path = ProgramPath();
  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  ASSERT_GT(size, sizeof(VS_FIXEDFILEINFO));
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  void* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), u"\\", &fixed, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO f;
  std::memcpy(&f, fixed, sizeof f);
  EXPECT_EQ(f.dwProductVersionMS, 0x000E0002u);
  EXPECT_EQ(HIWORD(f.dwProductVersionMS), 14);
  // Only the fixed part is offered.
  EXPECT_FALSE(VerQueryValueW(info.data(), u"\\StringFileInfo", &fixed, &length));
  EXPECT_EQ(fixed, nullptr);

  // A block whose fixed part lost its signature has none.
  info[40] ^= 0xFF;
  EXPECT_FALSE(VerQueryValueW(info.data(), u"\\", &fixed, &length));
  // A block whose length cannot hold the fixed part has none either.
  info[40] ^= 0xFF;
  info[0] = 40;
  info[1] = 0;
  EXPECT_FALSE(VerQueryValueW(info.data(), u"\\", &fixed, &length));

  vx::SetModuleResources(self, nullptr, 0);
  EXPECT_EQ(GetFileVersionInfoSizeW(path.c_str(), &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST(VersionInfo, FilesThatAreNoLoadedModuleHaveNone) {
  DWORD handle = 0;
  EXPECT_EQ(GetFileVersionInfoSizeW(u"C:\\NoSuchFolder\\NOTHERE.EXE", &handle), 0u);
  EXPECT_EQ(GetFileVersionInfoSizeW(nullptr, &handle), 0u);
  BYTE buf[64];
  EXPECT_FALSE(GetFileVersionInfoW(u"C:\\NoSuchFolder\\NOTHERE.EXE", 0, sizeof buf, buf));
}

}  // namespace
