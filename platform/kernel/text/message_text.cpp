// The system's texts of error codes (FormatMessage from the system table).
// The table holds the codes programs of this system report to users; a code
// without a text fails as the system does.
#include <cstring>
#include <string>

#include "errhandlingapi.h"
#include "vx/text.h"
#include "winbase.h"
#include "winerror.h"

namespace {

// One system message, stored without the line end that FormatMessageW appends.
struct Text {
  DWORD code;
  const char16_t* text;
};

// Lookup scans from the top, so the rows need no order, but a repeated code would be hidden by its
// first row. Texts are delivered as written: the %1 of code 193 stays in the output, since no
// inserts are expanded.
constexpr Text kTexts[] = {
    {0, u"The operation completed successfully."},
    {1, u"Incorrect function."},
    {2, u"The system cannot find the file specified."},
    {3, u"The system cannot find the path specified."},
    {5, u"Access is denied."},
    {6, u"The handle is invalid."},
    {8, u"Not enough memory resources are available to process this command."},
    {32, u"The process cannot access the file because it is being used by another process."},
    {29, u"The system cannot write to the specified device."},
    {52, u"You were not connected because a duplicate name exists on the network."},
    {62, u"Space to store the file waiting to be printed is not available on the server."},
    {87, u"The parameter is incorrect."},
    {112, u"There is not enough space on the disk."},
    {122, u"The data area passed to a system call is too small."},
    {183, u"Cannot create a file when that file already exists."},
    {193, u"%1 is not a valid Win32 application."},
    {1056, u"An instance of the service is already running."},
    {1062, u"The service has not been started."},
    {1223, u"The operation was canceled by the user."},
    {1326, u"The user name or password is incorrect."},
    {1392, u"The file or directory is corrupted and unreadable."},
    {1722, u"The RPC server is unavailable."},
    {1796, u"The specified port is unknown."},
    {1797, u"The printer driver is unknown."},
    {1801, u"The printer name is invalid."},
    {1802, u"The printer already exists."},
    {3005, u"The specified print processor has already been installed."},
    {3006, u"The specified print monitor has already been installed."},
};

// The text of a code with its closing CR LF; null when there is none.
const char16_t* Lookup(DWORD code) {
  for (const Text& t : kTexts)
    if (t.code == code) return t.text;
  return nullptr;
}

// The system table has to be asked for, and the other sources are refused. So is
// FORMAT_MESSAGE_ALLOCATE_BUFFER, under which the buffer argument would be the address of a
// pointer and not room for text. Other flag bits pass without effect.
bool Supported(DWORD flags) {
  return (flags & FORMAT_MESSAGE_FROM_SYSTEM) &&
         !(flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER));
}

}  // namespace

extern "C" DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID, DWORD code, DWORD, LPWSTR buffer, DWORD size,
                                       va_list*) {
  if (!Supported(flags) || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t* t = Lookup(code);
  if (!t) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  // Code 5, "Access is denied.", has 17 characters; with CR LF the call returns 19 and needs a
  // size of at least 20.
  const std::u16string text = std::u16string(t) + u"\r\n";
  // The terminator counts for the size needed but not for the result. A short buffer is left
  // untouched, never partly filled.
  if (text.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return static_cast<DWORD>(text.size());
}

// Formats in UTF-16 first and converts the result, so both forms share the table and the checks.
extern "C" DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD code, DWORD lang, LPSTR buffer, DWORD size,
                                       va_list* args) {
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Longer than any text in the table, so the size that can fail is the caller's.
  WCHAR wide[2048];
  DWORD n = FormatMessageW(flags, source, code, lang, wide, 2048, args);
  // FormatMessageW has already set the last error.
  if (!n) return 0;
  const std::string ansi = vx::ToAnsi(std::u16string_view(wide, n));
  // Measured after the conversion, because size counts bytes here and the ANSI text may differ in
  // length from the wide one.
  if (ansi.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(buffer, ansi.c_str(), ansi.size() + 1);
  return static_cast<DWORD>(ansi.size());
}
