/*
 * Stores add-printer records in folders below a base folder and walks them back with one Win32
 * find handle. ReadNext keeps the handle, the current entry and two flags between calls, so a call
 * resumes after the folder answered last; EndWalk resets them.
 */
#include "reinst_info.h"

#include "../log/install_log.h"

namespace inst {

ReinstInfoC::~ReinstInfoC() { EndWalk(); }

void ReinstInfoC::EndWalk() {
  if (finder_ != INVALID_HANDLE_VALUE) FindClose(finder_);
  finder_ = INVALID_HANDLE_VALUE;
  started_ = more_ = false;
}

int ReinstInfoC::GetDirForOnePrinter(const OprMangC& record, std::string& path) {
  if (base_.empty()) return 0;
  OutputDebugStringA("ReinstInfoC::GetDirForOnePrinter <START>");
  path = MakeOperationPath(base_, kOprAdd, record.driverName + std::to_string(record.folderIndex));
  return CreateDirectoryA(path.c_str(), nullptr) ? 1 : 0;
}

bool ReinstInfoC::SaveOperation(OprMangC& record) {
  if (base_.empty()) return false;
  // The record goes into the same (escaped) folder the walk reads.
  const int kind = record.kind;
  // The record is written as an add operation whatever its kind, because ReadNext reads with
  // kOprAdd; the caller's kind is put back afterwards.
  record.kind = kOprAdd;
  const bool ok = record.WriteConfig(base_);
  record.kind = kind;
  return ok;
}

bool ReinstInfoC::ReadNext(OprMangC& record) {
  if (base_.empty()) return false;
  if (!started_) {
    finder_ = FindFirstFileA((base_ + "\\*.*").c_str(), &entry_);
    if (finder_ == INVALID_HANDLE_VALUE) return false;
    started_ = more_ = true;
  } else if (more_) {
    // entry_ still holds the folder answered last, so a resumed walk steps on first.
    more_ = FindNextFileA(finder_, &entry_) != FALSE;
  }
  while (more_) {
    const std::string name = entry_.cFileName;
    const bool folder = (entry_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folder && name != "." && name != ".." && name.size() > 1 && name[0] == 'A') {
      std::string unescaped;
      // The leading A is cut off: folder AFoo0 hands Foo0 to the unescaping.
      UnescapeOperationName(unescaped, name.substr(1));
      if (record.ReadConfig(base_, kOprAdd, unescaped)) {
        current_ = base_ + "\\" + name;
        return true;
      }
      OutputDebugStringA(("ReinstInfoC::ReadNext: unreadable record in " + name).c_str());
    }
    more_ = FindNextFileA(finder_, &entry_) != FALSE;
  }
  EndWalk();
  return false;
}

}  // namespace inst
