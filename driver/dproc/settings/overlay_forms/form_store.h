// The registry values of the form lists, as both lists write them: every
// value of a save is made first and then written in one go.
#pragma once
#include <string>
#include <vector>

#include <windef.h>
#include <winreg.h>

struct FormStoreValue {
  std::u16string name;
  std::u16string text;  // REG_SZ with its terminator
  DWORD count;          // REG_DWORD when isCount
  bool isCount;
};

// A value name of a number ("Form%u").
std::u16string FormStore_Name(const char* format, unsigned n);
bool FormStore_ReadDword(HKEY key, const WCHAR* name, DWORD* out);
// A text value into `out` (`chars` characters, always terminated, also when
// stored without its terminator); false, with an empty text, when it can't
// be read.
bool FormStore_ReadText(HKEY key, const std::u16string& name, WCHAR* out, size_t chars);
// Writes the values in order and stops at the first failure; then deletes
// "Form%u" from newCount + 1 to oldCount.  True when every write succeeded.
bool FormStore_Write(HKEY key, const std::vector<FormStoreValue>& values, DWORD oldCount, DWORD newCount);
