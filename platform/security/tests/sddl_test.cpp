// Security descriptors from text, and the permissions of files made with them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "sddl.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "windows.h"
#include "winerror.h"

namespace {

class Sddl : public ::testing::Test {
 protected:
  vx::test::TempSysRoot root_;
  // Creates `name` in the temporary folder with descriptor text `sddl`
  // (none for null) and answers its permission bits, or -1.
  int ModeOfNewFile(const char16_t* sddl, const std::u16string& name) {
    char16_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::u16string path = std::u16string(folder) + name;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (sddl && !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr)) return -1;
    SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, sddl ? &sa : nullptr, CREATE_NEW, 0, nullptr);
    if (sd) LocalFree(sd);
    if (h == INVALID_HANDLE_VALUE) return -1;
    // The file is usable through its handle whatever it grants others.
    DWORD wrote = 0;
    EXPECT_TRUE(WriteFile(h, "abc", 3, &wrote, nullptr));
    CloseHandle(h);
    struct stat st{};
    if (stat(vx::LinuxPath(path).c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 0777);
  }
};

TEST_F(Sddl, NewFilesGetWhatTheirDescriptorGrants) {
  const mode_t old = umask(0);  // the descriptor decides, not the process's mask
  EXPECT_EQ(ModeOfNewFile(u"D:P(A;;FA;;;OW)", u"owner.tmp"), 0600);
  EXPECT_EQ(ModeOfNewFile(u"D:P(A;;GA;;;OW)(A;;GR;;;WD)", u"shared.tmp"), 0644);
  EXPECT_EQ(ModeOfNewFile(u"D:PAI(A;;FA;;;CO)(A;;FA;;;SY)(A;;FA;;;BA)", u"admin.tmp"), 0600);
  EXPECT_EQ(ModeOfNewFile(nullptr, u"plain.tmp"), 0666);
  umask(old);
}

TEST_F(Sddl, TextItCannotReadIsRefused) {
  PSECURITY_DESCRIPTOR sd = reinterpret_cast<PSECURITY_DESCRIPTOR>(1);
  for (const char16_t* bad : {u"", u"O:BA", u"D:(A;;FA;;;XX)", u"D:(D;;FA;;;OW)", u"D:(A;;ZZ;;;OW)", u"D:(A;;FA;;OW)",
                              u"D:(A;;FA;;;OW"}) {
    SetLastError(0);
    EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(bad, SDDL_REVISION_1, &sd, nullptr))
        << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(sd, nullptr);
  }
  EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:P(A;;FA;;;OW)", 2, &sd, nullptr));
}

}  // namespace
