// Personal data and fixed settings imported from INI files prepared by an
// administrator or a deployment tool, and the small INI reader that reads
// the user password.
#pragma once
#include <winnt.h>

#include <string>
#include <string_view>
#include <vector>

#include "records/oemdev.h"
#include "transfer/sections/credentials.h"

// ---- The INI reader: a file as a list of lines cut only at CR LF.
class IniTextLine {
 public:
  IniTextLine(const WCHAR* text, size_t length) : text(text, length) {}
  virtual ~IniTextLine() = default;
  std::u16string text;
};

class IniTextFile {
 public:
  virtual ~IniTextFile() = default;
  std::vector<IniTextLine> lines;
};

// Reads the file in `codePage` and cuts it into lines; 0 when it cannot be
// opened, read or converted (an empty file included).
int IniFile_Read(IniTextFile* file, const WCHAR* path, UINT codePage);
int IniFile_AddLine(IniTextFile* file, const WCHAR* text, size_t length);
// Index of the first header line of the section (ASCII case ignored), or -1.
long IniFile_FindSection(const IniTextFile* file, const WCHAR* section);
// The value of the key in the lines after the header; the search stops at
// the next header, a comment or a line that is no key=value line.
bool IniFile_FindKey(const IniTextFile* file, long header, const WCHAR* key, WCHAR* buffer, DWORD size);
// The value, or the default when the key is missing; an unknown section
// leaves the buffer untouched and answers 0.  Answers the text's length.
DWORD IniFile_GetValue(const IniTextFile* file, const WCHAR* section, const WCHAR* key, const WCHAR* dflt,
                       WCHAR* buffer, DWORD size);
bool IniLine_IsSection(const IniTextLine& line, const WCHAR* name);
bool IniLine_IsComment(const IniTextLine& line);
bool IniLine_SplitKeyValue(const IniTextLine& line, WCHAR* key, DWORD keySize, WCHAR* value, DWORD valueSize);

// ---- The exports (result codes of transfer/settings_transfer.h).
int ZUDEROV_PersonalInfoImport_Impl(const char* printerName, const char* path);
int ZUDEROV_FixSetting_Impl(const char* printerName, const char* path);
// Whether the text passes the model's input limit of the field.
int ZUDEROV_CheckInputLimit(const char* fieldName, const WCHAR* text, int maxChars);
