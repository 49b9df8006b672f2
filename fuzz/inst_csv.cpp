// Arbitrary bytes as the deciphered individual-settings table: lines and
// fields are read within their bounds and a found row has a value for
// every column.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "package/individual_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> fields;
  const int r = inst::ParseCsvLine(text.substr(0, text.find('\n')), fields);
  if (r != inst::kCsvParsed && r != inst::kCsvComment && r != inst::kCsvEmpty && r != inst::kCsvNoMemory) abort();
  inst::IndividualSettingsC reader;
  inst::IndividualUserC row;
  for (bool useDefault : {true, false}) {
    const int found = reader.FindUserInText(text, {"ann", "CORP\\ann", ""}, useDefault, row);
    if (found == 0) {
      if (!row.found || row.values.size() < row.columns.size()) abort();
      std::string name, value;
      for (int i = 0; i < row.ColumnCount(); ++i)
        if (!row.GetColumn(i, name, value)) abort();
    } else if (row.found) {
      abort();
    }
  }
  return 0;
}
