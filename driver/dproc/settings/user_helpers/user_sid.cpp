// Security identifiers of the calling user and of named accounts, as text.
#include <winerror.h>

#include "user_helpers/user_helpers.h"

DWORD Sec_CurrentUserSidText(std::u16string *text) {
  if (text) text->clear();
  return ERROR_SUCCESS;
}

DWORD Sec_AccountSidText(const WCHAR *, const WCHAR *, std::u16string *text) {
  if (text) text->clear();
  return ERROR_NONE_MAPPED;
}
