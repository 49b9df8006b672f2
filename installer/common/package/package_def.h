// The package model: the package definition file (.pck) with its ordered
// operation entries and saved setup state, the operation records of the
// package's folders and the run-as account of QVpkgSet.dat.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "opr/opr_mang.h"

namespace inst {

constexpr const char* kAccountFileName = "QVpkgSet.dat";
constexpr const char* kIndividualSettingsFileName = "QVIdvSet.dat";
// Kind letters of the package entries, indexed by the kind.
constexpr const char* kPackageKindLetters = "AURT";

// Results of loading and saving a package definition.
enum PackageLoadResult {
  kPackageOk = 0,
  kPackageCannotOpen = 1,
  kPackageEntryTooShort = 2,
  kPackageEntryBadKind = 3,
  kPackageEntryNoColon = 4,
  kPackageDamaged = 5,  // no [Package] section, a Size that is no count, or no operation
  kPackagePathNoFolder = 9,
  kPackageAccountUnreadable = 19,
};

struct SetupState {
  int viewLog = 0;
  int rebooted = 0;
  int usingTemporaryDirectory = 0;
  int clean = 0;
  int setupPhase = 0;
  std::string logFilePath;
};

// The operation records of a package, owned.
class OprMangListC {
 public:
  OprMangListC() = default;
  virtual ~OprMangListC() = default;
  // Reads the record of the operation folder; a record that cannot be read
  // is not kept.
  bool LoadOperation(const std::string& folder, int kind, const std::string& name);
  // The first record of the kind whose target name equals `name` without
  // regard to case; -1 when none.
  int Find(int kind, const std::string& name) const;
  // Calls `fn` for each record until it answers true; whether one did.
  bool ForEach(const std::function<bool(OprMangC&)>& fn);
  int Count() const { return static_cast<int>(records_.size()); }
  OprMangC* Get(int n);
  void Clear() { records_.clear(); }

 private:
  std::vector<std::unique_ptr<OprMangC>> records_;
};

class PackageDefC {
 public:
  PackageDefC() = default;
  virtual ~PackageDefC();
  PackageDefC(const PackageDefC&) = delete;
  PackageDefC& operator=(const PackageDefC&) = delete;

  int Load(const std::string& path);
  int Save(const std::string& path);

  int GetOperationCount() const { return static_cast<int>(entries_.size()); }
  // Kind and name of entry n, and whether it carries the failure mark.
  bool GetOperation(int n, int* kind, std::string* name, int* failed) const;
  const std::string& EntryText(int n) const { return entries_.at(static_cast<size_t>(n)); }
  bool SetOperationFailed(int n, bool failed);
  // Moves every delete-driver entry to the front, keeping both groups'
  // order; answers their number.
  int MoveDeleteOperationsFirst();
  void RemoveLeadingOperations(int n);
  OprMangC* FindOperation(int kind, const std::string& name);
  OprMangListC& Operations() { return records_; }
  // Whether some add or update record uses individual settings, and
  // whether one of those asks to prompt for the user name.
  bool NeedsIndividualSettings(bool* prompt);
  bool HasPortType(int type);
  // The run-as account; the password is a copy the caller should wipe.
  void GetAccount(int* use, std::string* user, std::string* password, std::string* domain) const;

  void SetSetupState(int viewLog, int rebooted, int usingTemporaryDirectory, int clean, int setupPhase,
                     const std::string& logFilePath);
  const SetupState& GetSetupState() const { return setup_; }

  const std::string& LogPath() const { return logPath_; }
  const std::string& Comment() const { return comment_; }
  const std::string& IndividualSettingFile() const { return individualSettingFile_; }
  bool IndividualSettingUIEnabled() const { return !individualPageDisabled_; }
  bool IndividualSettingEnabled() const { return !individualDisabled_; }
  const std::string& IndividualSettingUserName() const { return individualUserName_; }
  void SetIndividualSettingUserName(const std::string& name) { individualUserName_ = name; }
  const std::string& Folder() const { return folder_; }

 private:
  void ClearAccount();
  int ReadAccount();

  std::vector<std::string> entries_;
  OprMangListC records_;
  int individualPageDisabled_ = 1;
  int individualDisabled_ = 1;
  std::string individualUserName_, individualSettingFile_, logPath_, comment_;
  int accountUse_ = 0;
  std::string accountUser_, accountPassword_, accountDomain_;
  SetupState setup_;
  std::string folder_;
};

}  // namespace inst
