// A report-style list of operations with a small image per row: columns by
// relative weights or pixels, rows added at a given place whatever the sort
// style, columns that widen to their texts on request.
#pragma once
#include "afxcmn.h"

namespace parcelor2 {

struct ColumnSpec {
  const char* title;
  int width;  // 0 ends the list
};

class OprListCtrlC : public CListCtrl {
 public:
  // Full-row select; attaches `images` as the small images when given;
  // widths are pixels with `absolute`, else weights of the client width.
  void SetupColumns(const ColumnSpec* columns, int absolute, CImageList* images);
  int InsertColumn(int index, const char* title, int width, int format);
  // Column 0 inserts the row with its item data; other columns set the
  // sub-item text.
  void SetCellText(int row, int column, const char* text, LPARAM data);
  // One text per column, ended early by a null entry.
  void AddRow(int row, const char* const* texts, int select, int image);
  int GetFirstSelected() const { return GetNextItem(-1, LVNI_SELECTED); }
  void FocusFirstRow();
  LPARAM GetItemData(int row) const;
  void SetAutoWiden(int on) { autoWiden_ = on; }
  int ColumnCount() const { return columnCount_; }

 private:
  int columnCount_ = 0;
  CImageList* images_ = nullptr;
  int autoWiden_ = 0;
};

}  // namespace parcelor2
