/*
 * Fills a report list with weighted columns and rows that carry a status image. SetupColumns must
 * run before AddRow, because it sets the column count and the image list that AddRow relies on.
 * AddRow writes the cells from left to right through SetCellText, where column 0 creates the row
 * and the later ones fill it.
 */
#include "confirm/opr_list_ctrl.h"

#include "vx/text.h"

namespace parcelor2 {

void OprListCtrlC::SetupColumns(const ColumnSpec* columns, int absolute, CImageList* images) {
  SetExtendedStyle(LVS_EX_FULLROWSELECT);
  if (images) {
    SetImageList(images, LVSIL_SMALL);
    images_ = images;
  }
  int count = 0, weights = 0;
  // A zero width ends the table, so its last entry must have one.
  for (; columns[count].width != 0; ++count) weights += columns[count].width;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int clientWidth = client.right - client.left;
  for (int i = 0; i < count; ++i) {
    // A client width of 475 with weights 15, 30 and 50 gives 75, 150 and 250 pixels. Division
    // rounds down, so the columns never exceed the client width.
    const int width = absolute || weights == 0 ? columns[i].width : clientWidth * columns[i].width / weights;
    InsertColumn(i, columns[i].title, width, LVCFMT_LEFT);
  }
  columnCount_ = count;
}

int OprListCtrlC::InsertColumn(int index, const char* title, int width, int format) {
  return CListCtrl::InsertColumn(index, title, format, width);
}

void OprListCtrlC::SetCellText(int row, int column, const char* text, LPARAM data) {
  // Inserting happens for column 0 alone, so it must come first, and data is ignored for the other
  // columns.
  if (column == 0) {
    std::u16string w = vx::FromAnsi(text ? text : "");
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = w.data();
    item.lParam = data;
    ::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  } else {
    SetItemText(row, column, text);
  }
  // Columns grow but never shrink: a text 100 pixels wide asks for 120, and a wider column stays
  // as it is.
  if (autoWiden_ && text) {
    const std::u16string w = vx::FromAnsi(text);
    const int needed =
        static_cast<int>(::SendMessageW(m_hWnd, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(w.c_str()))) + 20;
    if (static_cast<int>(::SendMessageW(m_hWnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0)) < needed)
      ::SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), needed);
  }
}

void OprListCtrlC::AddRow(int row, const char* const* texts, int select, int image) {
  // Sorting would move the row away from its place.
  const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
  const LONG_PTR sorts = LVS_SORTASCENDING | LVS_SORTDESCENDING;
  if (style & sorts) ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style & ~sorts);
  // A null text ends the row early, leaving the remaining cells empty.
  for (int column = 0; column < columnCount_ && texts[column]; ++column) SetCellText(row, column, texts[column], 0);
  if (images_) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = image;
    ::SendMessageW(m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  if (select) {
    LVITEMW state{};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    ::SendMessageW(m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
  }
  // Restored after the row's image and selection are set, since those steps address it by its
  // index.
  if (style & sorts) ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
}

void OprListCtrlC::FocusFirstRow() {
  if (GetItemCount() <= 0) return;
  LVITEMW state{};
  // Focus without LVIS_SELECTED leaves the selection unchanged.
  state.stateMask = state.state = LVIS_FOCUSED;
  ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  ::SendMessageW(m_hWnd, LVM_ENSUREVISIBLE, 0, FALSE);
}

LPARAM OprListCtrlC::GetItemData(int row) const {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  // The answer -1 means the item could not be read, for example a row out of range.
  if (!::SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return -1;
  return item.lParam;
}

}  // namespace parcelor2
