/*
 * Reads a package definition into memory, lets callers query, mark and reorder its operations, and
 * writes it back. Load fills two views: entries_, the ordered entry texts, and records_, the
 * operation records read from the package's folder. FindOperation joins the two by kind and name,
 * not by position, so entries can be moved or removed without touching the records. Load also
 * reads the run-as account from its own file beside the definition. Save writes the entries and
 * settings but not the account, and adds the setup state only when its rebooted value is set.
 */
#include "package_def.h"

#include <algorithm>
#include <cstring>

#include "cipher/settings_cipher.h"
#include "inf/driver_data.h"
#include "ini/ini_file.h"

namespace inst {

namespace {

std::string Str(const INIfileC& ini, const char* section, const char* key) {
  std::string v;
  ini.GetString(section, key, "", v);
  return v;
}

// The characters are overwritten before clear(), because clear() only sets the length to zero and
// would leave the old text in the buffer.
void Wipe(std::string& s) {
  WipeBytes(s.data(), s.size());
  s.clear();
}

// Whether `text` is a count as the definition writes one: decimal digits,
// blanks around them allowed.
bool IsCount(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  const size_t last = text.find_last_not_of(" \t");
  // Blank or empty text has no first character to test, so it is refused before the loop uses the
  // positions.
  if (first == std::string::npos) return false;
  for (size_t i = first; i <= last; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  // At most nine digits, so the number fits an int: " 120 " gives first 1 and last 3, and 2
  // passes; ten digits give 9 and are refused.
  return last - first < 9;
}

// The result has no trailing backslash ("C:\pkg\a.pck" gives "C:\pkg"), so callers put one in
// before a file name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// ---- OprMangListC ----

bool OprMangListC::LoadOperation(const std::string& folder, int kind, const std::string& name) {
  auto record = std::make_unique<OprMangC>();
  if (!record->ReadConfig(folder, kind, name)) return false;
  // Records are held by pointer, so one handed out by Get stays valid while the vector grows;
  // Clear ends it.
  records_.push_back(std::move(record));
  return true;
}

int OprMangListC::Find(int kind, const std::string& name) const {
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i]->kind == kind && EqualNoCase(records_[i]->GetTargetName(), name)) return static_cast<int>(i);
  return -1;
}

bool OprMangListC::ForEach(const std::function<bool(OprMangC&)>& fn) {
  for (auto& r : records_)
    if (fn(*r)) return true;
  return false;
}

OprMangC* OprMangListC::Get(int n) {
  return n >= 0 && n < Count() ? records_[static_cast<size_t>(n)].get() : nullptr;
}

// ---- PackageDefC ----

PackageDefC::~PackageDefC() { ClearAccount(); }

void PackageDefC::ClearAccount() {
  accountUse_ = 0;
  Wipe(accountUser_);
  Wipe(accountPassword_);
  Wipe(accountDomain_);
}

int PackageDefC::ReadAccount() {
  const std::string file = folder_ + "\\" + kAccountFileName;
  // Other programs may read the file meanwhile but not change it.
  HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // The error is read before any other call can replace it. A missing file only means that the
    // package has no run-as account; any other failure to open it is reported.
    const DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? kPackageOk : kPackageAccountUnreadable;
  }
  // Clearing first means that a file with fewer lines cannot leave fields of an account read
  // earlier.
  ClearAccount();
  DDdecryptDataC dec;
  dec.SetInputFromFile(h);
  CloseHandle(h);
  std::string line;
  if (dec.GetLine(line)) {
    // The lines are, in order, the use flag, user, password and domain. Only the first character
    // of the flag line counts, and an empty line means off.
    accountUse_ = !line.empty() && line[0] == '1';
    std::string* fields[] = {&accountUser_, &accountPassword_, &accountDomain_};
    for (std::string* f : fields) {
      line.clear();
      // A text that ends early leaves the remaining fields empty.
      if (!dec.GetLine(line)) break;
      *f = line;
    }
  }
  Wipe(line);
  // The deciphered text holds the password: not kept beyond this read.
  if (dec.GetLength()) WipeBytes(const_cast<uint8_t*>(dec.GetData()), dec.GetLength());
  return kPackageOk;
}

// The account is read even when the definition is refused, and an unreadable account replaces the
// earlier result code. Entries accepted before a bad one stay in entries_, so the result has to be
// checked before they are used.
int PackageDefC::Load(const std::string& path) {
  if (path.find('\\') == std::string::npos) return kPackagePathNoFolder;
  folder_ = FolderOf(path);
  int result = kPackageOk;
  INIfileC ini;
  if (!ini.Load(path.c_str(), true)) {
    result = kPackageCannotOpen;
  } else {
    // Set back before parsing, so a definition refused below leaves individual settings off
    // instead of keeping those of an earlier load.
    individualPageDisabled_ = 1;
    individualDisabled_ = 1;
    individualSettingFile_.clear();
    logPath_.clear();
    individualUserName_.clear();
    int size = 0;
    // A definition without its [Package] section (an empty file, a pipe, a
    // text in another encoding, bytes that are no text) or with a Size that
    // is no count is damaged: it is refused, not run as an empty package.
    std::string sizeText = "0";
    ini.GetString("Package", "Size", "0", sizeText);
    if (!ini.HasSection("Package") || !IsCount(sizeText)) {
      result = kPackageDamaged;
    } else {
      comment_ = Str(ini, "Package", "Comment");
      size = ini.GetInt("Package", "Size", 0);
      individualSettingFile_ = Str(ini, "Package", "IndividualSettingFile");
      logPath_ = Str(ini, "Package", "LogPath");
      individualPageDisabled_ = ini.GetInt("Package", "EnableIndividualSettingUI", 0) == 0;
      individualDisabled_ = ini.GetInt("Package", "EnableIndividualSetting", 0) == 0;
      individualUserName_ = Str(ini, "Package", "IndividualSettingUserName");
    }
    entries_.clear();
    records_.Clear();
    // A definition that names no operation says nothing to run: refused as
    // damaged, except the one saved for the continuation after a restart
    // whose operations all ran before it.  A count without its [Operations]
    // section lacks every entry it counts.
    const bool resumed = ini.HasSection("Setup") && ini.GetInt("Setup", "Rebooted", 0) != 0;
    // Size=0 without a [Setup] section ends here as damaged; the same Size with Rebooted=1 is
    // accepted.
    if (result == kPackageOk && size == 0 && !resumed) result = kPackageDamaged;
    if (size > 0 && !ini.HasSection("Operations")) result = kPackageEntryTooShort;
    if (size > 0 && ini.HasSection("Operations")) {
      // Numbering starts at 0, so Size=2 reads Operation0 and Operation1. The first bad entry ends
      // the loop.
      for (int n = 0; n < size; ++n) {
        std::string entry = Str(ini, "Operations", ("Operation" + std::to_string(n)).c_str());
        // The shortest usable entry is a letter, a colon and one more character, such as "A:x".
        if (entry.size() < 3) {
          result = kPackageEntryTooShort;
          break;
        }
        const char* letter = strchr(kPackageKindLetters, entry[0]);
        // strchr also matches the terminating zero of the letters, so a zero character would pass
        // as kind 4 without the second test.
        if (!letter || !entry[0]) {
          result = kPackageEntryBadKind;
          break;
        }
        // Entries come with or without a mark character between letter and colon. "U:Foo" becomes
        // "U :Foo", so from here on the mark is at index 1 and the name starts at index 3.
        if (entry[2] != ':') {
          if (entry[1] != ':') {
            result = kPackageEntryNoColon;
            break;
          }
          entry.insert(1, 1, ' ');
        }
        const int kind = static_cast<int>(letter - kPackageKindLetters);
        entries_.push_back(entry);
        // Delete entries have no record. A record that fails to load does not change the result
        // here; PackageStatusC later finds it missing and makes the package fatal.
        if (kind != kOprDelete) records_.LoadOperation(folder_, kind, entry.substr(3));
      }
    }
    if (ini.HasSection("Setup")) {
      setup_.viewLog = ini.GetInt("Setup", "ViewLog", 0);
      setup_.rebooted = ini.GetInt("Setup", "Rebooted", 0);
      setup_.usingTemporaryDirectory = ini.GetInt("Setup", "UsingTemporaryDirectory", 0);
      setup_.clean = ini.GetInt("Setup", "Clean", 0);
      setup_.setupPhase = ini.GetInt("Setup", "SetupPhase", 0);
      setup_.logFilePath = Str(ini, "Setup", "LogFilePath");
    }
  }
  if (const int account = ReadAccount(); account != kPackageOk) result = account;
  return result;
}

int PackageDefC::Save(const std::string& path) {
  if (path.find('\\') == std::string::npos) return kPackagePathNoFolder;
  INIfileC ini;
  if (!ini.Load(path.c_str(), false)) return kPackageCannotOpen;
  ini.SetString("Package", "Comment", comment_.c_str());
  // The count and the numbering follow the entries held now, so after RemoveLeadingOperations the
  // remaining ones are saved from Operation0 again.
  ini.SetInt("Package", "Size", GetOperationCount());
  ini.SetString("Package", "IndividualSettingFile", individualSettingFile_.c_str());
  ini.SetString("Package", "LogPath", logPath_.c_str());
  ini.SetInt("Package", "EnableIndividualSettingUI", individualPageDisabled_ ? 0 : 1);
  ini.SetInt("Package", "EnableIndividualSetting", individualDisabled_ ? 0 : 1);
  ini.SetString("Package", "IndividualSettingUserName", individualUserName_.c_str());
  for (int n = 0; n < GetOperationCount(); ++n)
    ini.SetString("Operations", ("Operation" + std::to_string(n)).c_str(), entries_[static_cast<size_t>(n)].c_str());
  // The Rebooted value written here is what lets Load accept a definition with no operations left.
  if (setup_.rebooted) {
    ini.SetInt("Setup", "ViewLog", setup_.viewLog);
    ini.SetInt("Setup", "Rebooted", setup_.rebooted);
    ini.SetInt("Setup", "UsingTemporaryDirectory", setup_.usingTemporaryDirectory);
    ini.SetInt("Setup", "Clean", setup_.clean);
    ini.SetInt("Setup", "SetupPhase", setup_.setupPhase);
    ini.SetString("Setup", "LogFilePath", setup_.logFilePath.c_str());
  }
  return ini.Save() ? kPackageOk : kPackageCannotOpen;
}

// For "UE:Foo" this gives kind 1, name "Foo" and failed 1. Each output pointer may be null.
bool PackageDefC::GetOperation(int n, int* kind, std::string* name, int* failed) const {
  if (n < 0 || n >= GetOperationCount()) return false;
  const std::string& e = entries_[static_cast<size_t>(n)];
  const char* letter = e.empty() ? nullptr : strchr(kPackageKindLetters, e[0]);
  if (!letter) return false;
  if (kind) *kind = static_cast<int>(letter - kPackageKindLetters);
  if (name) *name = e.size() > 3 ? e.substr(3) : std::string();
  if (failed) *failed = e.size() > 1 && e[1] == 'E';
  return true;
}

bool PackageDefC::SetOperationFailed(int n, bool failed) {
  if (n < 0 || n >= GetOperationCount()) return false;
  std::string& e = entries_[static_cast<size_t>(n)];
  // The mark is part of the entry text, so Save stores it and a later Load brings it back.
  if (e.size() > 1) e[1] = failed ? 'E' : ' ';
  return true;
}

// Entries named A x, R y, T z, R w come out as R y, R w, A x, T z, with 2 returned.
int PackageDefC::MoveDeleteOperationsFirst() {
  auto isDelete = [](const std::string& e) { return !e.empty() && e[0] == 'R'; };
  const int count = static_cast<int>(std::count_if(entries_.begin(), entries_.end(), isDelete));
  std::stable_partition(entries_.begin(), entries_.end(), isDelete);
  return count;
}

void PackageDefC::RemoveLeadingOperations(int n) {
  if (n <= 0) return;
  // A number above the entry count is cut down to it and empties the list.
  entries_.erase(entries_.begin(), entries_.begin() + std::min<size_t>(static_cast<size_t>(n), entries_.size()));
}

// Find answers -1 when nothing matches, and Get turns that into null.
OprMangC* PackageDefC::FindOperation(int kind, const std::string& name) {
  return records_.Get(records_.Find(kind, name));
}

bool PackageDefC::NeedsIndividualSettings(bool* prompt) {
  bool needs = false, asks = false;
  records_.ForEach([&](OprMangC& r) {
    if ((r.kind == kOprAdd || r.kind == kOprUpdate) && r.userIndividualSetting) {
      needs = true;
      asks = asks || r.userIndivPromptUsername;
    }
    // Answering false keeps ForEach going through every record, since a later one may still ask
    // for the prompt.
    return false;
  });
  if (prompt) *prompt = asks;
  return needs;
}

bool PackageDefC::HasPortType(int type) {
  return records_.ForEach([type](OprMangC& r) { return r.port.type == type; });
}

void PackageDefC::GetAccount(int* use, std::string* user, std::string* password, std::string* domain) const {
  if (use) *use = accountUse_;
  if (user) *user = accountUser_;
  if (password) *password = accountPassword_;
  if (domain) *domain = accountDomain_;
}

// This changes memory only; the state reaches the file with the next Save, and only if rebooted is
// not 0.
void PackageDefC::SetSetupState(int viewLog, int rebooted, int usingTemporaryDirectory, int clean, int setupPhase,
                                const std::string& logFilePath) {
  setup_ = {viewLog, rebooted, usingTemporaryDirectory, clean, setupPhase, logFilePath};
}

}  // namespace inst
