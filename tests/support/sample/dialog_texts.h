// What a dialog shows, control by control, against the words a test
// expects.  Header only.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "windows.h"

namespace vx::test {

// Control 0 stands for the dialog's caption.  Each control that shows
// other words is one failure, named by its id.
inline void ExpectDialogTexts(HWND dialog, const std::vector<std::pair<int, std::u16string>> &texts) {
  for (const auto &[id, text] : texts) {
    WCHAR shown[260] = {};
    if (id)
      GetDlgItemTextW(dialog, id, shown, 260);
    else
      GetWindowTextW(dialog, shown, 260);
    EXPECT_EQ(std::u16string(shown), text) << "control " << id;
  }
}

}  // namespace vx::test
