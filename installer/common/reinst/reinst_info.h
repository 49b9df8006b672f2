// The folders of printers saved before a driver update, one per printer
// below a reinstall base folder, each with the add-printer record that
// recreates it; written before the update and walked again afterwards.
#pragma once
#include <string>

#include "../opr/opr_mang.h"
#include "windows.h"

namespace inst {

class ReinstInfoC {
 public:
  ReinstInfoC() = default;
  virtual ~ReinstInfoC();
  ReinstInfoC(const ReinstInfoC&) = delete;
  ReinstInfoC& operator=(const ReinstInfoC&) = delete;

  void SetBaseFolder(const std::string& path) { base_ = path; }
  // The record's folder ("A" and the escaped driver name with the folder
  // index); nonzero when it was created now.
  int GetDirForOnePrinter(const OprMangC& record, std::string& path);
  bool SaveOperation(OprMangC& record);
  // The next saved record that reads; false at the end of the walk (the
  // next call starts a new walk).  A folder whose record cannot be read is
  // passed over.
  bool ReadNext(OprMangC& record);
  // The folder of the record ReadNext answered last.
  const std::string& CurrentFolder() const { return current_; }

 private:
  void EndWalk();
  std::string base_;
  std::string current_;
  HANDLE finder_ = INVALID_HANDLE_VALUE;
  bool started_ = false;
  bool more_ = false;
  WIN32_FIND_DATAA entry_{};
};

}  // namespace inst
