#include "context/ptr_list.h"

#include "context/ctx_heap.h"

bool PtrList_Contains(const PtrList* list, const void* value) {
  for (const PtrListNode* n = list ? list->head : nullptr; n; n = n->next)
    if (n->value == value) return true;
  return false;
}

bool PtrList_AddIfAbsent(PtrList* list, void* value) {
  if (!list) return false;
  if (PtrList_Contains(list, value)) return true;
  auto* node = static_cast<PtrListNode*>(CtxHeap_Alloc(sizeof(PtrListNode)));
  if (!node) return false;
  node->value = value;
  if (list->tail)
    list->tail->next = node;
  else
    list->head = node;
  list->tail = node;
  return true;
}

size_t PtrList_Count(const PtrList* list) {
  size_t n = 0;
  for (const PtrListNode* p = list ? list->head : nullptr; p; p = p->next) ++n;
  return n;
}

void PtrList_Clear(PtrList* list) {
  if (!list) return;
  PtrListNode* n = list->head;
  while (n) {
    PtrListNode* next = n->next;
    CtxHeap_Free(n);
    n = next;
  }
  list->head = nullptr;
  list->tail = nullptr;
}
