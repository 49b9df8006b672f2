/*
 * Finds one user's row in an enciphered CSV file and hands it back as column names with their
 * values. FindUser deciphers the file into memory and passes the text to FindUserInText, which
 * takes lines from LineReader, splits them with ParseCsvLine and fills an IndividualUserC. The
 * first line that is not a comment must be the header, as it tells which column holds the user
 * name. The values can be passwords, so working copies are wiped along the way.
 */
#include "individual_settings.h"

#include <new>

#include "cipher/settings_cipher.h"
#include "inf/driver_data.h"
#include "utils/inst_utils.h"
#include "windows.h"

namespace inst {

namespace {

void Wipe(std::string& s) {
  WipeBytes(s.data(), s.size());
  s.clear();
}

// Lines of a text as the deciphered reader gives them: up to a line feed,
// without a carriage return before it; text after the last line feed is a
// last line.
class LineReader {
 public:
  // Keeps a reference, not a copy: the text must outlive the reader and stay unchanged, so a
  // temporary must not be passed.
  explicit LineReader(const std::string& text) : text_(text) {}
  bool Next(std::string& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) end = text_.size();
    size_t stop = end;
    // The test against pos_ keeps an empty line from looking at the byte before its own start:
    // "a\r\n\nb" gives "a", "" and "b".
    if (stop > pos_ && text_[stop - 1] == '\r') --stop;
    line.assign(text_, pos_, stop - pos_);
    pos_ = end + 1;
    return true;
  }

 private:
  const std::string& text_;
  size_t pos_ = 0;
};

}  // namespace

// Fields are split at commas outside quotes, and a doubled quote inside quotes stands for one:
// x,"a,""b""" gives x and a,"b". Empty and comment lines return with no fields.
int ParseCsvLine(const std::string& line, std::vector<std::string>& fields) {
  fields.clear();
  if (line.empty()) return kCsvEmpty;
  if (line[0] == '#') return kCsvComment;
  try {
    std::string field;
    bool quoted = false;  // inside quotes
    bool started = false; // the field has begun
    for (size_t i = 0, w = 1; i < line.size(); i += w) {
      // Double-byte characters are copied whole, so their second byte is not compared with a quote
      // or comma.
      w = AnsiCharWidth(line, i);
      const char c = line[i];
      if (w == 2) {
        field.append(line, i, 2);
      } else if (quoted) {
        if (c == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field.push_back('"');
            // Skips the second quote of the pair, which would otherwise end the quoted part.
            w = 2;
          } else {
            quoted = false;
          }
        } else {
          field.push_back(c);
        }
      } else if (c == ',') {
        fields.push_back(field);
        field.clear();
        started = false;
        // Jumps over the line that sets `started`, so a quote right after the comma can open the
        // next field. A quote later in an unquoted field is plain text: a"b stays as it is.
        continue;
      } else if (c == '"' && !started) {
        quoted = true;
      } else {
        field.push_back(c);
      }
      started = true;
    }
    // The last field has no comma after it and is added here, so "a," gives "a" and an empty
    // field. A field whose quote is still open is dropped.
    if (!quoted) fields.push_back(field);
  } catch (const std::bad_alloc&) {
    fields.clear();
    return kCsvNoMemory;
  }
  return kCsvParsed;
}

IndividualUserC::~IndividualUserC() { Clear(); }

// With `found` reset, GetColumn refuses every index until a new row is stored.
void IndividualUserC::Clear() {
  // The values hold identities and passwords: not left in freed memory.
  for (std::string& v : values) Wipe(v);
  values.clear();
  columns.clear();
  userName.clear();
  found = false;
}

// Checks both lists because a row may have more values than the header has names; such extra
// values cannot be reached. On false, `name` and `value` are left untouched.
bool IndividualUserC::GetColumn(int n, std::string& name, std::string& value) const {
  if (!found || n < 0 || n >= static_cast<int>(columns.size()) || n >= static_cast<int>(values.size())) return false;
  name = columns[static_cast<size_t>(n)];
  value = values[static_cast<size_t>(n)];
  return true;
}

// The order of the file decides, not that of `candidates`: the first row that matches any of them
// wins. A match further down also replaces a default row already stored.
int IndividualSettingsC::FindUserInText(const std::string& text, const std::vector<std::string>& candidates,
                                        bool useDefaultRow, IndividualUserC& out) {
  out.Clear();
  LineReader lines(text);
  std::string line;
  std::vector<std::string> header;
  for (;;) {
    if (!lines.Next(line)) return kFindUserNoHeader;
    const int r = ParseCsvLine(line, header);
    if (r == kCsvParsed) break;
    // Only comments may stand before the header; an empty line there ends the search with this
    // result.
    if (r != kCsvComment) return kFindUserBadHeader;
  }
  // Possible for a line that does parse: one that is a single field with an unclosed quote gives
  // no fields.
  if (header.empty()) return kFindUserNoColumns;
  size_t userColumn = header.size();
  for (size_t i = 0; i < header.size() && userColumn == header.size(); ++i)
    if (header[i] == "user_name") userColumn = i;
  if (userColumn == header.size()) return kFindUserNoUserColumn;

  std::vector<std::string> row;
  int result = kFindUserNoRow;
  while (lines.Next(line)) {
    const int r = ParseCsvLine(line, row);
    if (r == kCsvComment || r == kCsvEmpty) continue;
    if (r != kCsvParsed) {
      result = kFindUserBadRow;
      break;
    }
    // Short rows are filled with empty values, so that userColumn is a valid index: with three
    // columns, the row "u" becomes "u", "", "".
    if (row.size() < header.size()) row.resize(header.size());
    const std::string& user = row[userColumn];
    if (user.empty()) {
      // A row without a user name is the default row. The flag is cleared once one is stored, so
      // the first of several stays; userName remains empty, which sets it apart from a real match.
      if (useDefaultRow) {
        out.Clear();
        out.columns = header;
        out.values = row;
        out.found = true;
        useDefaultRow = false;
        result = kFindUserFound;
      }
      continue;
    }
    for (const std::string& c : candidates) {
      if (c.empty() || !EqualNoCase(c, user)) continue;
      out.Clear();
      out.columns = header;
      out.values = row;
      // Stores the caller's spelling of the name, which may differ in case from the one in the
      // file.
      out.userName = c;
      out.found = true;
      // `out` has its own copies by now, so wiping the working row and line does not touch the
      // result.
      for (std::string& v : row) Wipe(v);
      Wipe(line);
      return kFindUserFound;
    }
  }
  for (std::string& v : row) Wipe(v);
  Wipe(line);
  // A default row may have been stored before a bad row stopped the search; it is removed, so
  // `out` is filled only when the result is kFindUserFound.
  if (result != kFindUserFound) out.Clear();
  return result;
}

int IndividualSettingsC::FindUser(const std::string& path, const std::vector<std::string>& candidates,
                                  bool useDefaultRow, IndividualUserC& out) {
  out.Clear();
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return kFindUserCannotOpen;
  DDdecryptDataC dec;
  dec.SetInputFromFile(h);
  CloseHandle(h);
  dec.Decrypt();
  // A file that does not decipher gives no lines.
  std::string text(reinterpret_cast<const char*>(dec.GetData() ? dec.GetData() : reinterpret_cast<const uint8_t*>("")),
                   dec.GetLength());
  // The text is a separate copy, so the decipherer's buffer can be wiped before the search begins.
  // An empty text then ends as kFindUserNoHeader.
  if (dec.GetLength()) WipeBytes(const_cast<uint8_t*>(dec.GetData()), dec.GetLength());
  const int r = FindUserInText(text, candidates, useDefaultRow, out);
  Wipe(text);
  return r;
}

}  // namespace inst
