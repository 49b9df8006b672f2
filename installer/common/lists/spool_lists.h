// Snapshots of one spooler enumeration each, with a lookup by name:
// installed drivers of one environment and version, printers of given
// enumeration flags, and the local ports.
#pragma once
#include <string>
#include <vector>

#include "windows.h"
#include "winspool.h"

namespace inst {

class DriverListC {
 public:
  // `flags` 0: the shared OS code as last computed.
  DriverListC(const char* server, int flags);
  ~DriverListC() = default;
  void Load();
  void Release();
  const DRIVER_INFO_2A* FindByName(const char* name);
  const DRIVER_INFO_2A* GetAt(int n);
  int Count() const { return count_; }
  const std::string& Environment() const { return environment_; }
  int Version() const { return version_; }

 private:
  std::string server_, environment_;
  int version_ = 3;
  std::vector<BYTE> buffer_;
  DWORD returned_ = 0;
  int count_ = 0;
  int cursorIndex_ = -1;
  DWORD cursorEntry_ = 0;
};

class PrinterListC {
 public:
  PrinterListC(const char* server, DWORD flags);
  ~PrinterListC() = default;
  void Load();
  void Release();
  // Case-sensitive lookup by printer name.
  const PRINTER_INFO_2A* FindByName(const char* name) const;
  const PRINTER_INFO_2A* GetAt(int i) const;
  int Count() const { return count_; }

 private:
  DWORD flags_;
  std::string server_;
  std::vector<BYTE> buffer_;
  int count_ = 0;
};

class PortListC {
 public:
  PortListC();
  ~PortListC() = default;
  void Load();
  void Release();
  const PORT_INFO_2A* FindByName(const char* name) const;
  int Count() const { return count_; }

 private:
  std::vector<BYTE> buffer_;
  int count_ = 0;
};

}  // namespace inst
