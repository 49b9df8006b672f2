// Free functions the installer programs share: folder trees, path checks,
// the single-instance mutex, the shared OS code, the administrator test,
// system error texts, the warning box and small path and text helpers.
// Texts are ANSI strings of the system code page; "\" separates paths.
#pragma once
#include <cstdarg>
#include <functional>
#include <string>

#include "windows.h"

namespace inst {

bool DeleteFolderTree(const std::string& folder);
bool CopyFolderTree(const std::string& source, const std::string& destination, bool makeSubFolder);
// 0 usable, 1 missing or unreadable, 2 a folder, 3 wrong extension, 4 access denied.
int CheckFilePath(const std::string& path, const char* extension, bool create, int* created);
// 0 usable, 1 not found, 2 a file, -1 another error.
int CheckFolderPath(const std::string& path);
// Exactly "\\server\share" with an optional backslash after the share.
bool IsNetworkPathSyntax(const char* text);
bool IsFirstInstance(const char* mutexName);

// The shared OS code.  The package programs' build maps every 6.1 and
// later 6.x system as 6.0; Setwright's build keeps them apart.
enum class OSCodeBuild { kSetwright, kPackagePrograms };
void SetOSCodeBuild(OSCodeBuild build);
void GetOSCode();
int SharedOSCode();  // 0 until GetOSCode has run
int GetOSCodeWin52();
int GetOSCodeWin60();
int GetOSCodeWin61();

// Whether the caller's token holds the enabled BUILTIN group of `rid`; a
// group kept for deny entries only (a filtered administrator) does not count.
bool IsTokenInBuiltinGroup(DWORD rid);
bool IsUserAdmin();

// The system's text for an error code (empty when it has none); a final
// CR LF becomes one LF.
std::string GetErrorText(DWORD code);

// "WARNING: " and the text in a Yes/No box captioned "Bundlewright".
int ShowWarningBox(HWND owner, const std::string& text);
int ShowWarningBoxId(HWND owner, UINT id, ...);

// The shell's folder browser, opened on `folder` and titled by the string
// `titleId`; false on cancel (the folder text unchanged).
bool BrowseForFolder(HWND owner, UINT titleId, std::string& folder);

// The width in bytes (1 or 2) of the character of the ANSI code page that
// starts at `i`: a lead byte and the byte after it make one character.
size_t AnsiCharWidth(const std::string& text, size_t i);

bool AppendPathComponent(std::string& path, const std::string& name);
void GetFileName(const std::string& path, std::string& name);
// Position of the first occurrence of `part` in `text` that starts on a
// character of the multi-byte code page; npos when none.
size_t FindText(const std::string& text, const std::string& part);

// The folder of the running program and the process's current folder
// (ANSI, without a final backslash; empty when they cannot be read).
std::string OwnProgramFolder();
std::string CurrentFolder();
// ANSI <-> UTF-16 in the system code page.
std::string ToAnsiText(const std::u16string& wide);
std::u16string FromAnsiText(const std::string& ansi);
// A command line's text after the program name (quoted or not) and the
// blanks that follow it, as the process was given it.
std::u16string TextAfterProgramName(const std::u16string& line);

}  // namespace inst
