// Helpers shared by the kernel family's sources (not part of the platform's
// public surface).
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "winnt.h"

namespace vx::kernel {

// Simple Unicode case mapping of one UTF-16 unit, as Windows' file system and
// ignore-case compares use it (no locale-dependent special cases).
char16_t UpperUnit(char16_t c);
char16_t LowerUnit(char16_t c);
std::u16string UpperString(std::u16string_view s);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);
// -1, 0 or 1 comparing the upper-cased strings unit by unit.
int CompareNoCase(std::u16string_view a, std::u16string_view b);

// The Windows absolute form of a path: "X:\a\b", "\\server\share\a" or, for
// "\\?\" paths, the path as written.  Separators become "\", "." and ".."
// are resolved, trailing dots and spaces of the last component are dropped.
// Relative paths are taken from the current folder.  Empty on failure.
std::u16string FullWindowsPath(std::u16string_view path);
// Records a move or deletion for the next restart (MoveFileEx's delayed form).
BOOL QueueMoveAtRestart(LPCWSTR existing, LPCWSTR newname, DWORD flags);

// The process's current folder as a Windows absolute path.
std::u16string CurrentFolder();
void SetCurrentFolder(std::u16string path);

// 100 ns units since 1601-01-01 (UTC) of a Unix time.
uint64_t UnixToFileTime(int64_t sec, int64_t nsec);
void FileTimesOf(const struct stat& st, uint64_t* created, uint64_t* accessed, uint64_t* written);

// Windows attributes of a file from its status (and its remembered extra
// attributes, when the file system keeps them).
DWORD AttributesOf(const std::string& linux_path, const struct stat& st);

// Copies `s` with its terminator into `buf` of `cap` units, Windows-style:
// answers the length without the terminator when it fits, else the size
// needed with the terminator (nothing written).
DWORD CopyOutW(std::u16string_view s, WCHAR* buf, DWORD cap);

// The value of an environment variable as this process's Windows programs
// see it (real variables, then the defaults of the system root); false when
// it is not set.
bool EnvGet(std::u16string_view name, std::u16string* value);
// The variables a child inherits ("NAME=value", UTF-8): the real
// environment with this process's changes.
std::vector<std::string> InheritedEnvironment();

// Facts of the system root (settings with defaults for a current Windows).
std::u16string UserName();
std::u16string ComputerName();
std::u16string WindowsDir();   // "C:\Windows"
std::u16string UserProfile();  // "C:\Users\<user>"

// The locales and code pages of the system root.
LCID UserLcid();
LCID SystemLcid();
LCID UiLcid();
UINT AnsiCodePage();
UINT OemCodePage();
// A code page number as the conversions take it (CP_ACP and friends made
// concrete).
UINT ConcreteCodePage(UINT cp);
// Converts with the code page; unmappable characters become "?".
std::string NarrowFrom(std::u16string_view s, UINT cp);
std::u16string WideFrom(std::string_view s, UINT cp);

}  // namespace vx::kernel
