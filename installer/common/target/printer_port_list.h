// The target system's printers as the package programs see them: the
// printers on network ports (TCP/IP, Internet, share paths) and printer
// connections, with the kind of their port; whether a driver is installed;
// and the user's default printer.
#pragma once
#include <string>
#include <vector>

#include "windows.h"
#include "winspool.h"

namespace inst {

// Port kinds (the port type a reinstall record carries).
enum PortKind {
  kPortKindNone = -1,
  kPortKindTcpip = 0,
  kPortKindInternet = 1,
  kPortKindShared = 2,
  kPortKindInternetServer = 3,
};

struct PrinterPortEntry {
  const PRINTER_INFO_2A* printer = nullptr;
  int portKind = kPortKindNone;
  std::string portText;
  int connection = 0;
};

class PortListC;

class PrinterPortListC {
 public:
  PrinterPortListC() = default;
  virtual ~PrinterPortListC() = default;
  PrinterPortListC(const PrinterPortListC&) = delete;
  PrinterPortListC& operator=(const PrinterPortListC&) = delete;

  void SetDriverName(const std::string& name) { driverName_ = name; }
  void AddOtherDriverName(const std::string& name);

  void Load();
  bool Accept(const PRINTER_INFO_2A& printer, const PortListC& ports, int* kind, int connection) const;
  static bool GetPortKind(const char* monitor, const char* printerName, int* kind);
  static int GetInternetPortKind(const char* printerName);
  void Clear();
  void Sort();

  int Count() const { return static_cast<int>(entries_.size()); }
  int DefaultIndex() const { return defaultIndex_; }
  const PrinterPortEntry* GetAt(int n) const;
  int FindByName(const std::string& name) const;
  std::string GetPortTypeText(int n) const;

 private:
  std::vector<BYTE> local_, connections_;
  std::vector<PrinterPortEntry> entries_;
  std::vector<const PrinterPortEntry*> order_;
  int defaultIndex_ = -1;
  std::string driverName_;
  std::vector<std::string> otherNames_;
};

// Two backslashes and then only letters, digits, blanks, double-byte
// characters and ".-_/\~?=#,()@$".
bool IsSharePath(const char* text);
// 1 for an ASCII blank at the start, 2 for the double-byte blank, else 0.
int ParcelorGetLeadingSpace(const char* text);
// Whether a driver of the name (any case) is installed for the running
// system's own environment.
bool IsDriverInstalled(const std::string& driverName);
// Makes the printer (or, with none, the first listed printer in name order)
// the user's default printer, with log lines; whether the profile was written.
bool SelectDefaultPrinter(const char* printerName);

}  // namespace inst
