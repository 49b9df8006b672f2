// New GUIDs for the COM base services.
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "combaseapi.h"

extern "C" HRESULT WINAPI CoCreateGuid(GUID* pguid) {
  if (!pguid) return E_POINTER;
  uint8_t bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return E_FAIL;
    }
    got += static_cast<size_t>(n);
  }
  // Version 4 in the high nibble of Data3, variant 1 in the top bits of Data4[0].
  GUID g;
  std::memcpy(&g.Data1, bytes, 4);
  std::memcpy(&g.Data2, bytes + 4, 2);
  std::memcpy(&g.Data3, bytes + 6, 2);
  std::memcpy(g.Data4, bytes + 8, 8);
  g.Data3 = static_cast<WORD>((g.Data3 & 0x0FFF) | 0x4000);
  g.Data4[0] = static_cast<BYTE>((g.Data4[0] & 0x3F) | 0x80);
  *pguid = g;
  return S_OK;
}
