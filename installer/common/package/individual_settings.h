// The individual-settings table QVIdvSet.dat (enciphered comma-separated
// text with a user_name column) and the row chosen for the user who runs a
// package.
#pragma once
#include <string>
#include <vector>

namespace inst {

// Results of reading one line of the table.
enum CsvLineResult { kCsvParsed = 0, kCsvComment = 100, kCsvEmpty = 101, kCsvNoMemory = 102 };
// Splits a line into its fields: commas separate; a field that begins with
// a double quote is quoted (commas inside are plain, "" is one quote); a
// field whose quotes are still open at the end is not stored.
int ParseCsvLine(const std::string& line, std::vector<std::string>& fields);

// Results of looking up a user's row.
enum FindUserResult {
  kFindUserFound = 0,
  kFindUserCannotOpen = 1,
  kFindUserNoHeader = 10,
  kFindUserBadHeader = 11,
  kFindUserNoColumns = 20,
  kFindUserNoUserColumn = 21,
  kFindUserNoRow = 30,
  kFindUserBadRow = 31,
};

// The chosen row.
class IndividualUserC {
 public:
  IndividualUserC() = default;
  virtual ~IndividualUserC();
  void Clear();
  bool GetColumn(int n, std::string& name, std::string& value) const;
  int ColumnCount() const { return static_cast<int>(columns.size()); }

  std::string userName;  // the candidate that matched; empty for the default row
  std::vector<std::string> columns;
  std::vector<std::string> values;
  bool found = false;
};

class IndividualSettingsC {
 public:
  // Reads the table at `path` and takes the first row, in file order, whose
  // user_name equals one of the non-empty candidates without regard to
  // case; with `useDefaultRow` the first row with an empty user_name is
  // taken when no row matches.
  int FindUser(const std::string& path, const std::vector<std::string>& candidates, bool useDefaultRow,
               IndividualUserC& out);
  // The same over a deciphered text (tests and the fuzz target).
  int FindUserInText(const std::string& text, const std::vector<std::string>& candidates, bool useDefaultRow,
                     IndividualUserC& out);
};

}  // namespace inst
