// Files of the program framework: plain and text.
#include <string>

#include "afxwin.h"

// Reads and writes files through a Win32 handle, where INVALID_HANDLE_VALUE stands for closed.
// CStdioFile adds lines on top: ReadString collects blocks in pending_ until they hold a line
// feed, and WriteString expands line feeds. Opening closes the file held before.
BOOL CFile::Open(const char* path, UINT flags) {
  Close();
  if (!path) return FALSE;
  DWORD access = GENERIC_READ;
  if (flags & modeWrite) access = GENERIC_WRITE;
  if (flags & modeReadWrite) access = GENERIC_READ | GENERIC_WRITE;
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (flags & shareDenyWrite) share = FILE_SHARE_READ;
  DWORD creation = OPEN_EXISTING;
  if (flags & modeCreate) creation = (flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  m_hFile = CreateFileA(path, access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  return m_hFile != INVALID_HANDLE_VALUE;
}

void CFile::Close() {
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
  // Resetting the handle lets Close run again, as at the start of Open, without closing it twice.
  m_hFile = INVALID_HANDLE_VALUE;
}

UINT CFile::Read(void* buffer, UINT count) {
  DWORD got = 0;
  if (m_hFile == INVALID_HANDLE_VALUE || !ReadFile(m_hFile, buffer, count, &got, nullptr)) return 0;
  return got;
}

void CFile::Write(const void* buffer, UINT count) {
  DWORD put = 0;
  if (m_hFile != INVALID_HANDLE_VALUE) WriteFile(m_hFile, buffer, count, &put, nullptr);
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size{};
  if (m_hFile == INVALID_HANDLE_VALUE || !GetFileSizeEx(m_hFile, &size)) return 0;
  return static_cast<ULONGLONG>(size.QuadPart);
}

BOOL CStdioFile::Open(const char* path, UINT flags) {
  // Text left over from the file before would otherwise come out as the first line of the new one.
  pending_.clear();
  eof_ = false;
  return CFile::Open(path, flags);
}

BOOL CStdioFile::ReadString(CString& line) {
  for (;;) {
    const size_t nl = pending_.find('\n');
    if (nl != std::string::npos || eof_) {
      // An ending line feed adds no empty line: "a\nb\n" gives "a", "b", then FALSE, while an
      // unfinished last line is still delivered.
      if (nl == std::string::npos && pending_.empty()) return FALSE;
      std::string text = pending_.substr(0, nl);
      pending_.erase(0, nl == std::string::npos ? pending_.size() : nl + 1);
      if (!text.empty() && text.back() == '\r') text.pop_back();
      line = CString(text);
      return TRUE;
    }
    char buf[4096];
    const UINT got = Read(buf, sizeof buf);
    // Read answers 0 at the end and on failure alike, so both end the file.
    if (got == 0) eof_ = true;
    pending_.append(buf, got);
  }
}

void CStdioFile::WriteString(const char* text) {
  if (!text) return;
  std::string out;
  for (const char* p = text; *p; ++p) {
    // Each line feed gains a carriage return, so callers pass bare line feeds.
    if (*p == '\n') out += '\r';
    out += *p;
  }
  Write(out.data(), static_cast<UINT>(out.size()));
}
