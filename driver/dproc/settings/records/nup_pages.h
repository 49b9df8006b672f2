// The pages one sheet holds for each N-up code of the settings (`nNup` 1 to
// 5: 2, 4, 6, 9 and 16 up).  The UI core, the rendering core, the preview
// pictures and the job checker all count sheets by it.
#pragma once

inline constexpr int kNupPagesPerSheet[] = {2, 4, 6, 9, 16};

// The pages a sheet of N-up code `code` holds; 0 for any other code (the
// posters and no N-up).
constexpr int Nup_PagesPerSheet(int code) {
  return code >= 1 && code <= 5 ? kNupPagesPerSheet[code - 1] : 0;
}
