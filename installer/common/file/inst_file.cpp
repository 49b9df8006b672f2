/*
 * Reads, writes and appends whole files through Win32 handles and converts line ends between the
 * Windows and the LF form. Each file function opens its own handle, which a small guard closes on
 * every return path, and reports failure as false. The conversions work on strings only, so a
 * caller combines them with the byte-exact reads and writes as needed.
 */
#include "inst_file.h"

#include <algorithm>

#include "sddl.h"

namespace inst {

namespace {

struct Handle {
  HANDLE h;
  explicit Handle(HANDLE v) : h(v) {}
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool WriteAll(HANDLE h, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // Chunks of at most 1 MiB keep the size within a DWORD; a write that moves nothing counts as
    // failure, or the loop would not end.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 20));
    DWORD wrote = 0;
    if (!WriteFile(h, data.data() + done, chunk, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const char* path, std::string& out, bool create, size_t limit) {
  out.clear();
  if (!path || !*path) return false;
  Handle f(CreateFileA(path, GENERIC_READ, kShareAll, nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.ok()) return false;
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(f.h, buf, sizeof buf, &got, nullptr)) return false;
    if (got == 0) break;
    // Tested before appending, so a file of exactly `limit` bytes still passes. On failure `out`
    // may hold the part read so far.
    if (out.size() + got > limit) return false;
    out.append(buf, got);
  }
  return true;
}

bool WriteWholeFile(const char* path, const std::string& data) {
  if (!path || !*path) return false;
  Handle f(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  return f.ok() && WriteAll(f.h, data);
}

bool CreateOwnerOnlyFile(const char* path) {
  if (!path || !*path) return false;
  DeleteFileA(path);
  PSECURITY_DESCRIPTOR sd = nullptr;
  // A protected DACL with one entry, full access for the owner; the folder's inheritable entries
  // are not added.
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:P(A;;FA;;;OW)", SDDL_REVISION_1, &sd, nullptr))
    return false;
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), sd, FALSE};
  // CREATE_NEW fails if the name exists again after the deletion, instead of reusing a file with
  // other access rights.
  Handle f(CreateFileA(path, GENERIC_WRITE, 0, &sa, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  LocalFree(sd);
  return f.ok();
}

bool AppendToFile(const char* path, const std::string& data) {
  if (!path || !*path) return false;
  Handle f(CreateFileA(path, GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.ok()) return false;
  // The returned low half can equal the error value for a valid position, so GetLastError decides.
  if (SetFilePointer(f.h, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
    return false;
  return WriteAll(f.h, data);
}

std::string TextModeIn(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Only a CR directly before LF is dropped; a lone CR stays.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out.push_back(bytes[i]);
  }
  return out;
}

std::string TextModeOut(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

}  // namespace inst
