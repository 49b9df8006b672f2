// The sending side of the private escapes to the graphics module.
#include <climits>

#include "uc_internal.h"

int Udc_Escape(HDC dc, uint32_t code, const void* in, size_t inBytes, void* out, size_t outBytes) {
  if (!dc || inBytes > INT_MAX || outBytes > INT_MAX) return 0;
  return ExtEscape(dc, static_cast<int>(code), static_cast<int>(inBytes), static_cast<LPCSTR>(in),
                   static_cast<int>(outBytes), static_cast<LPSTR>(out));
}
