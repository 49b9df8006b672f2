// The setup family's INF files as read into memory (not part of the
// platform's public surface).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "setupapi.h"

namespace vx::setup {

// A piece of an INF file's text arena.
struct Span {
  uint32_t off = 0, len = 0;
};

struct Line {
  Span key;             // empty when the line has none
  uint32_t first = 0;   // index of its first field in InfFile::fields
  uint32_t count = 0;   // fields after the key
};

struct Section {
  std::u16string name;
  std::vector<uint32_t> lines;  // indices into InfFile::lines
};

struct InfFile {
  std::u16string path;   // Windows path it was read from
  std::u16string text;   // every key and field, one after the other
  std::vector<Span> fields;
  std::vector<Line> lines;
  std::vector<Section> sections;
  std::unordered_map<std::u16string, uint32_t> by_name;  // folded name -> section

  std::u16string_view View(Span s) const { return std::u16string_view(text).substr(s.off, s.len); }
  const Section* Find(std::u16string_view name) const;
  // Field `i` of a line (0 is its key); false when the line has no such field.
  bool Field(const Line& line, DWORD i, std::u16string_view* out) const;
};

// Reads INF text (already decoded).  False with the error and the
// 1-based line of a syntax error.
bool ParseInf(std::u16string_view text, InfFile* out, DWORD* error, UINT* error_line);
// Reads the bytes of an INF file (plain ASCII without converting it).
bool ParseInfBytes(std::string_view bytes, InfFile* out, DWORD* error, UINT* error_line);
// Decodes the bytes of an INF file: UTF-16 or UTF-8 with their marks, else
// the ANSI code page.
std::u16string DecodeInf(std::string_view bytes);

// An open INF: the file opened first and those appended to it.
struct Inf {
  std::vector<std::unique_ptr<InfFile>> files;
  std::map<DWORD, std::u16string> dirids;  // set with SetupSetDirectoryId
};

// The open INF behind a handle; null (ERROR_INVALID_HANDLE) for others.
Inf* InfOf(HINF h);
// The file and line a context points at; null (ERROR_INVALID_PARAMETER)
// when it points nowhere.
const Line* LineOf(const INFCONTEXT* ctx, const InfFile** file);

// Makes a folder and the folders above it.
void MakeFolders(const std::u16string& folder);
// The Windows folder ("C:\Windows").
std::u16string WindowsDir();
// The folder part of a Windows path.
std::u16string FolderOf(const std::u16string& path);

}  // namespace vx::setup
