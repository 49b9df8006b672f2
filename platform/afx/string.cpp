// The framework's ANSI string.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "afxwin.h"

namespace {
// Implements the searching, comparing, editing, formatting and loading of CString over the
// std::string s_. Positions and lengths count bytes, and a failed search answers -1. Case work
// touches ASCII letters only, so its result does not depend on the locale. Outside code writes
// into the string between GetBuffer and ReleaseBuffer, which sets the final length.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

int CString::CompareNoCase(const char* s) const {
  const std::string other = s ? s : "";
  const size_t n = std::min(s_.size(), other.size());
  for (size_t i = 0; i < n; ++i) {
    const char a = FoldAscii(s_[i]), b = FoldAscii(other[i]);
    // Compared as unsigned, bytes from 0x80 up sort after ASCII; as plain char they could be
    // negative and sort before it.
    if (a != b) return static_cast<unsigned char>(a) < static_cast<unsigned char>(b) ? -1 : 1;
  }
  return s_.size() == other.size() ? 0 : s_.size() < other.size() ? -1 : 1;
}

int CString::Find(char c, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  const size_t at = s_.find(c, static_cast<size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* s, int start) const {
  // start may equal the length: an empty s is found there, any other is not.
  if (!s || start < 0 || start > GetLength()) return -1;
  const size_t at = s_.find(s, static_cast<size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char c) const {
  const size_t at = s_.rfind(c);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(const char* from, const char* to) {
  // An empty from would match everywhere and the loop below would not end.
  if (!from || !*from) return 0;
  const std::string f = from, t = to ? to : "";
  int count = 0;
  // The search goes on behind the inserted text, so replacing "a" by "aa" turns "aba" into "aabaa"
  // and counts 2.
  for (size_t at = 0; (at = s_.find(f, at)) != std::string::npos; at += t.size(), ++count) s_.replace(at, f.size(), t);
  return count;
}

// Case changes touch ASCII letters only, and never the second byte of a
// double-byte character of the code page.
template <class Change>
void ChangeCase(std::string& s, Change change) {
  for (size_t i = 0; i < s.size(); ++i) {
    // The walk has to start at the front, since a byte's role depends on the bytes before it. In
    // code page 932, 0x83 0x61 is one character although 0x61 alone is "a".
    if (IsDBCSLeadByte(static_cast<BYTE>(s[i]))) {
      ++i;
      continue;
    }
    s[i] = change(s[i]);
  }
}
void CString::MakeUpper() {
  ChangeCase(s_, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
}
void CString::MakeLower() { ChangeCase(s_, FoldAscii); }

CString& CString::TrimLeft() {
  size_t n = 0;
  while (n < s_.size() && Blank(s_[n])) ++n;
  s_.erase(0, n);
  return *this;
}
CString& CString::TrimRight() {
  while (!s_.empty() && Blank(s_.back())) s_.pop_back();
  return *this;
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::FormatV(const char* format, va_list args) {
  if (!format) {
    s_.clear();
    return;
  }
  // The measuring call uses up its argument list, so it gets a copy and the second call the
  // original.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) {
    s_.clear();
    return;
  }
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), format, args);
  // s_ changes only here, so an argument may point into this very string.
  s_.assign(buf.data(), static_cast<size_t>(n));
}

BOOL CString::LoadString(UINT id) {
  // A string-table entry holds at most 4,095 characters.
  // The resource module first (a language module), then the program.
  char buf[4096 * 2];
  int n = LoadStringA(AfxGetResourceHandle(), id, buf, sizeof buf);
  if (n <= 0 && AfxGetResourceHandle() != AfxGetInstanceHandle())
    n = LoadStringA(AfxGetInstanceHandle(), id, buf, sizeof buf);
  // On failure the string keeps its earlier text.
  if (n <= 0) return FALSE;
  s_.assign(buf, static_cast<size_t>(n));
  return TRUE;
}

char* CString::GetBuffer(int minLength) {
  // The string is only ever made longer here. The added bytes are zero, which lets ReleaseBuffer
  // find the end of a shorter text.
  if (minLength > GetLength()) s_.resize(static_cast<size_t>(minLength));
  return s_.data();
}

void CString::ReleaseBuffer(int length) {
  // A negative length means up to the first zero byte: "abc" written into GetBuffer(32) gives 3.
  // The search stops at the string's size if there is none.
  if (length < 0) length = static_cast<int>(strnlen(s_.data(), s_.size()));
  s_.resize(static_cast<size_t>(std::min(length, GetLength())));
}
