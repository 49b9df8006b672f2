/*
 * Takes snapshots of the spooler's drivers, printers and ports and looks up names in them. Each
 * constructor loads its list through the shared Enumerate template, and lookups read that buffer
 * without asking the spooler again. The entries handed out point into the buffer, so they must not
 * be used after Load, Release or the end of the list object. Driver names are compared without
 * regard to case, printer and port names exactly.
 */
#include "spool_lists.h"

#include <cstring>

#include "../utils/inst_utils.h"

namespace inst {

namespace {

// The two-call enumeration: the first call must ask for a buffer; a failed
// second call answers -1, a first call that does not ask leaves `count`.
template <class Enum>
int Enumerate(std::vector<BYTE>& buffer, DWORD* returned, int count, Enum call) {
  DWORD need = 0, got = 0;
  // An enumeration with nothing to list succeeds at once and ends here. The buffer is untouched on
  // this path, so for printers and ports the old count still fits it.
  if (call(nullptr, 0, &need, &got) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return count;
  // The spooler places the fixed-size entries first and their strings further back in the same
  // buffer, so the entries hold only while it is not reallocated.
  buffer.assign(need ? need : 1, 0);
  if (!call(buffer.data(), need, &need, &got)) {
    buffer.clear();
    return -1;
  }
  *returned = got;
  return static_cast<int>(got);
}

// Case-insensitive compare that respects double-byte characters.
bool SameNameNoCase(const char* a, const char* b) {
  // The lengths of -1 mean zero-terminated text. CompareStringA answers 0 when it fails, not when
  // the texts are equal, so the result must be compared with CSTR_EQUAL.
  return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

}  // namespace

// ---- drivers ----

DriverListC::DriverListC(const char* server, int flags) : server_(server ? server : "") {
  if (flags == 0) flags = SharedOSCode();
  // The first matching bit decides. 0x800 alone selects version 2, while 0x900 has further bits
  // and selects 3. Flags with none of these bits leave the environment empty, which Load passes as
  // null for the local environment, and the version at 3.
  if (flags & 0x200) {
    environment_ = "Windows 4.0";
    version_ = 0;
  } else if (flags & 0x800) {
    environment_ = "Windows NT x86";
    version_ = flags == 0x800 ? 2 : 3;
  } else if (flags & 0x1000) {
    environment_ = "Windows x64";
    version_ = 3;
  }
  Load();
}

void DriverListC::Load() {
  DWORD returned = 0;
  const int got = Enumerate(buffer_, &returned, count_, [&](BYTE* b, DWORD n, DWORD* need, DWORD* ret) {
    return EnumPrinterDriversA(server_.empty() ? nullptr : server_.data(),
                               environment_.empty() ? nullptr : environment_.data(), 2, b, n, need, ret);
  });
  // The cursor refers to positions in the previous buffer, so each load has to reset it.
  cursorIndex_ = -1;
  if (got <= 0) {
    // A failed enumeration stays visible as a count of -1, for which GetAt refuses every index.
    count_ = got;
    returned_ = 0;
    return;
  }
  returned_ = returned;
  count_ = 0;
  const auto* entries = reinterpret_cast<const DRIVER_INFO_2A*>(buffer_.data());
  // returned_ covers all entries, count_ those of the wanted version: with versions 3, 2, 3 and
  // version_ 3 they are 3 and 2.
  for (DWORD i = 0; i < returned_; ++i)
    if (static_cast<int>(entries[i].cVersion) == version_) ++count_;
}

void DriverListC::Release() {
  buffer_.clear();
  returned_ = 0;
  count_ = 0;
  cursorIndex_ = -1;
}

const DRIVER_INFO_2A* DriverListC::GetAt(int n) {
  if (n < 0 || n >= count_) return nullptr;
  const auto* entries = reinterpret_cast<const DRIVER_INFO_2A*>(buffer_.data());
  // The cursor remembers the last entry found, so that a forward walk does
  // not start over at every step.
  DWORD start = 0;
  // In the example in Load, GetAt(0) stops at entry 0, and GetAt(1) then starts at entry 1 and
  // stops at entry 2. An index below the cursor restarts from the front.
  if (cursorIndex_ < 0 || n < cursorIndex_) {
    cursorIndex_ = -1;
  } else if (n == cursorIndex_) {
    return &entries[cursorEntry_];
  } else {
    start = cursorEntry_ + 1;
  }
  for (DWORD i = start; i < returned_; ++i) {
    if (static_cast<int>(entries[i].cVersion) != version_) continue;
    ++cursorIndex_;
    cursorEntry_ = i;
    if (cursorIndex_ == n) return &entries[i];
  }
  return nullptr;
}

const DRIVER_INFO_2A* DriverListC::FindByName(const char* name) {
  if (!name) return nullptr;
  // Going upward lets each GetAt continue from the cursor, so the search is one pass over the
  // buffer.
  for (int i = 0; i < count_; ++i) {
    const DRIVER_INFO_2A* d = GetAt(i);
    if (d && d->pName && SameNameNoCase(d->pName, name)) return d;
  }
  return nullptr;
}

// ---- printers ----

PrinterListC::PrinterListC(const char* server, DWORD flags) : flags_(flags), server_(server ? server : "") { Load(); }

void PrinterListC::Load() {
  DWORD returned = 0;
  // Nothing is filtered here, so the spooler's number is the count. After a failure it is -1, and
  // the loop in FindByName does not run.
  count_ = Enumerate(buffer_, &returned, count_, [&](BYTE* b, DWORD n, DWORD* need, DWORD* ret) {
    return EnumPrintersA(flags_, server_.empty() ? nullptr : server_.data(), 2, b, n, need, ret);
  });
}

void PrinterListC::Release() {
  buffer_.clear();
  count_ = 0;
}

const PRINTER_INFO_2A* PrinterListC::GetAt(int i) const {
  if (i < 0 || i >= count_) return nullptr;
  return reinterpret_cast<const PRINTER_INFO_2A*>(buffer_.data()) + i;
}

const PRINTER_INFO_2A* PrinterListC::FindByName(const char* name) const {
  if (!name) return nullptr;
  for (int i = 0; i < count_; ++i) {
    const PRINTER_INFO_2A* p = GetAt(i);
    if (p->pPrinterName && strcmp(p->pPrinterName, name) == 0) return p;
  }
  return nullptr;
}

// ---- ports ----

PortListC::PortListC() { Load(); }

void PortListC::Load() {
  DWORD returned = 0;
  count_ = Enumerate(buffer_, &returned, count_, [&](BYTE* b, DWORD n, DWORD* need, DWORD* ret) {
    return EnumPortsA(nullptr, 2, b, n, need, ret);
  });
}

void PortListC::Release() {
  buffer_.clear();
  count_ = 0;
}

const PORT_INFO_2A* PortListC::FindByName(const char* name) const {
  if (!name) return nullptr;
  // The buffer may be empty here; the pointer is not followed then, because count_ is 0 or -1.
  const auto* entries = reinterpret_cast<const PORT_INFO_2A*>(buffer_.data());
  for (int i = 0; i < count_; ++i)
    if (entries[i].pPortName && strcmp(entries[i].pPortName, name) == 0) return &entries[i];
  return nullptr;
}

}  // namespace inst
