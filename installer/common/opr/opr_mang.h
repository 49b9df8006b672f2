// The record of one package operation (add a printer, update or delete a
// driver, run a tool), stored as QVoprCnf.ini in the operation's folder, and
// the binding to the driver's settings DLL with its settings-transfer calls.
#pragma once
#include <string>
#include <vector>

#include "windows.h"

namespace inst {

constexpr const char* kOperationFileName = "QVoprCnf.ini";
constexpr int kMaxOtherNames = 20;
constexpr int kMaxSubDlls = 20;
// Kind letters, indexed by the kind (0 to 5).
constexpr const char* kKindLetters = "AURTS.";
enum OprKind { kOprAdd = 0, kOprUpdate = 1, kOprDelete = 2, kOprTool = 3 };

// A settings call that found no settings DLL loaded, or no entry point of
// the name: no call was made.  (The settings interface's own results are
// 0 and above.)
constexpr int kSettingDllMissing = -1;
constexpr int kSettingEntryMissing = -2;

// The name of an operation written safely into a folder name: each of
// \ / : * ? " < > | % becomes % and a letter of "yscaqdlgb%"; double-byte
// characters of the ANSI code page are copied whole.
std::string EscapeOperationName(const std::string& name);
// The reverse; % before any other character is kept with that character.
void UnescapeOperationName(std::string& out, const std::string& escaped);
// <base>\<letter><escaped name>[\<file>]; empty for a kind without a letter.
std::string MakeOperationPath(const std::string& base, int kind, const std::string& name,
                              const char* file = nullptr);
// "\\http...\printer" -> "printer - server" (with the flag) or "printer".
std::string MakeHttpPrinterName(const std::string& printerName, bool withServer);
// Whether `name` is a plain file name: not empty, no path separator, drive
// colon, quote or control character, and not "." or "..".
bool IsPlainFileName(const std::string& name);
// The printer-driver folder of the caller's own environment (ANSI).
std::string OwnDriverDirectory();
// True when the file exists in the "3" sub-folder of that folder.
bool IsDriverFileInstalled(const std::string& fileName);

typedef int(WINAPI* SettingTransferFn)(LPCSTR printerName, LPCSTR path);
typedef LPCSTR(WINAPI* SettingErrorMsgFn)(int code);

struct OprPortInfo {
  int type = -1;
  std::string typeText;
  std::string name;
};

class OprMangC {
 public:
  OprMangC();
  virtual ~OprMangC();
  OprMangC(const OprMangC&) = default;
  OprMangC& operator=(const OprMangC&) = default;

  // `heldRecord`, when given, tells whether the file held any section of a
  // record (an empty or garbled file reads as a record of defaults).
  bool ReadConfig(const std::string& base, int kind, const std::string& name, bool* heldRecord = nullptr);
  bool WriteConfig(const std::string& base);
  int WriteConfigNoIndex(const std::string& base);
  void MakeFilePaths(const std::string& base);
  int Validate() const { return 1; }
  const std::string& GetTargetName() const;

  void SetInterfaceDll(int use, const std::string& name, const std::vector<std::string>& subDlls);
  bool LoadInterfaceDll();
  bool HasInterfaceDll() const { return dll_ != nullptr; }
  int CallSettingExport(const std::string& printer, const std::string& path);
  int CallSettingImport(const std::string& printer, const std::string& path);
  int CallPersonalInfoImport(const std::string& printer, const std::string& path);
  int CallFixSetting(const std::string& printer, const std::string& path);
  int CallDefaultSetting(const std::string& printer, const std::string& path);
  std::string GetSettingErrorMsg(int code) const;

  // Fields (file section / key in the comments of the .cpp).
  int state = -1;
  int kind = 0;
  std::string printerName, propName, comment;
  int defaultPrinter = 0, strictPrinterName = 0;
  std::string driverName;
  std::vector<std::string> otherNames;  // at most 20
  int useDriverInterface = 0;
  std::string interfaceDllName;
  std::vector<std::string> subDllNames;  // at most 20
  std::string windows98, windowsNT4, windows2000, windowsXP, windowsXPx64, driverVersion;
  int sameDriverFor2kXP = 1, downloadFromServer = 0;
  OprPortInfo port;
  int capture = 0;
  std::string propertyFile, propertyDataFile;
  int defaultProperty = 0;
  int userIndividualSetting = 0, userIndivPromptUsername = 0, userAuthEnable = 0, userAuthType = 0;
  std::string userId, userPassword;
  int sectionAuthEnable = 0;
  std::string sectionId, sectionPassword;
  std::string toolName, toolSetupFile, toolSetupOption, toolDescription;
  int shared = 0;
  std::string shareName;
  int protocol = 1;
  std::string snmpCommunity = "public", lprQueue;
  int portNumber = 9100, snmpEnabled = 1, snmpDevIndex = 1;
  int folderIndex = 0;

 private:
  int CallTransfer(const char* entry, const std::string& printer, const std::string& path);
  HMODULE dll_ = nullptr;  // never unloaded: it stays until the process ends
};

}  // namespace inst
