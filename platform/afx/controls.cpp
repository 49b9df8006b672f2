// The framework's list view and image list, over the common controls.
#include "afxcmn.h"
#include "vx/text.h"

// Wraps an image list handle and sends list view messages, turning ANSI text into UTF-16 on the
// way in and back on the way out. Create destroys the earlier image list first, so the object
// holds one handle at most. CListCtrl remembers the CImageList objects set on it by address only,
// so they must outlive their use there.
BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  DeleteImageList();
  m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
  return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  ImageList_Destroy(m_hImageList);
  m_hImageList = nullptr;
  return TRUE;
}

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width) {
  std::u16string text = vx::FromAnsi(heading ? heading : "");
  LVCOLUMNW c{};
  // A negative width leaves LVCF_WIDTH out, so the control ignores cx and picks its own width.
  c.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM | (width >= 0 ? LVCF_WIDTH : 0);
  c.fmt = format;
  c.cx = width;
  c.pszText = text.data();
  c.iSubItem = column;
  return static_cast<int>(::SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)));
}

int CListCtrl::InsertItem(int item, const char* text, int image) {
  std::u16string w = vx::FromAnsi(text ? text : "");
  LVITEMW i{};
  // A negative image index means no image: the mask bit stays off and iImage is ignored.
  i.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
  i.iItem = item;
  i.pszText = w.data();
  i.iImage = image;
  return static_cast<int>(::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&i)));
}

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text) {
  std::u16string w = vx::FromAnsi(text ? text : "");
  LVITEMW i{};
  i.iSubItem = subItem;
  i.pszText = w.data();
  return ::SendMessageW(m_hWnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&i)) != 0;
}

CString CListCtrl::GetItemText(int item, int subItem) const {
  // Longer texts are asked for again with more room.
  for (int room = 256; room <= (1 << 20); room *= 4) {
    std::u16string w(static_cast<size_t>(room), u'\0');
    LVITEMW i{};
    i.iSubItem = subItem;
    i.pszText = w.data();
    i.cchTextMax = room;
    const LRESULT n = ::SendMessageW(m_hWnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&i));
    // A count of room - 1 may mean a cut-off text, so it is not accepted. With room for 256, a
    // count of 254 is taken, while 255 leads to another try with 1,024.
    if (n < room - 1) {
      w.resize(static_cast<size_t>(n > 0 ? n : 0));
      return CString(vx::ToAnsi(w));
    }
  }
  // A text that does not fit the last buffer, of 1,048,576 units, comes back empty.
  return CString();
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which) {
  // which is also the index into images_, so it is checked before either use.
  if (which < 0 || which > 3) return nullptr;
  CImageList* previous = images_[which];
  ::SendMessageW(m_hWnd, LVM_SETIMAGELIST, static_cast<WPARAM>(which),
                 reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr));
  images_[which] = list;
  return previous;
}
