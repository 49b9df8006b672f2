// Names of kernel objects that every process on the same system root sees.
// Each name is a lock file in a private folder of the root: every process
// with a handle to the object holds a shared lock on it, so the name exists
// while any process holds one and vanishes when the last handle closes or
// its process dies.
#pragma once
#include <string>

namespace vx {

class MachineNameLock {
 public:
  // Joins the name `name` (a non-empty object name).  `elsewhere` becomes
  // true when another process already holds it.  When the root cannot hold
  // lock files the lock stays empty and `elsewhere` false.
  MachineNameLock(const std::u16string& name, bool* elsewhere);
  ~MachineNameLock();
  MachineNameLock(const MachineNameLock&) = delete;
  MachineNameLock& operator=(const MachineNameLock&) = delete;

  // Ownership of the named object across processes (a mutex's): at most one
  // process owns it at a time.  Own() takes it without waiting; CanOwn()
  // only looks.  Without lock files every process owns it alone.
  bool Held() const { return fd_ >= 0; }
  bool Own();
  bool CanOwn();
  void Disown();

 private:
  int fd_ = -1;
  int owner_fd_ = -1;
  bool owned_ = false;
};

// The name as one file-name component: letters, digits, '-' and '_' stand,
// every other byte of its UTF-8 form becomes %XX; a long name is cut and
// ends in a hash of the whole.
std::string MachineNameFile(const std::u16string& name);

}  // namespace vx
