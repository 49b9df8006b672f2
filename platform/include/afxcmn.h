// Common controls of the program framework: the list view and image lists.
#pragma once
#include "afxwin.h"
#include "commctrl.h"

// Thin wrappers hand each inline call to the common controls through a held handle. An image list
// owns its handle and frees it when destroyed, hence no copying. The list view keeps only raw
// pointers to image lists and has no destructor to delete them.
class CImageList {
 public:
  CImageList() = default;
  ~CImageList() { DeleteImageList(); }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  BOOL DeleteImageList();
  int Add(HBITMAP bitmap, HBITMAP mask) { return ImageList_Add(m_hImageList, bitmap, mask); }
  // Index -1 appends the icon instead of replacing one; the result is its new index, or -1 on
  // failure.
  int Add(HICON icon) { return ImageList_ReplaceIcon(m_hImageList, -1, icon); }
  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  operator HIMAGELIST() const { return m_hImageList; }  // NOLINT
  HIMAGELIST m_hImageList = nullptr;
};

class CListCtrl : public CWnd {
 public:
  int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1);
  int InsertItem(int item, const char* text, int image = -1);
  BOOL SetItemText(int item, int subItem, const char* text);
  CString GetItemText(int item, int subItem) const;
  int GetItemCount() const { return static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0)); }
  BOOL DeleteAllItems() { return ::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0) != 0; }
  int GetNextItem(int start, int flags) const {
    // The search excludes `start` itself, so -1 begins at item 0.
    return static_cast<int>(::SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
  }
  CImageList* SetImageList(CImageList* list, int which);
  DWORD SetExtendedStyle(DWORD style) {
    // A zero mask replaces the whole extended style, so styles left out of `style` are cleared.
    return static_cast<DWORD>(::SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style));
  }

 private:
  // The kinds run from LVSIL_NORMAL (0) to LVSIL_GROUPHEADER (3), hence four slots.
  CImageList* images_[4] = {};  // by LVSIL_ kind
};
