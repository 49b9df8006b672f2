/*
 * Keeps pointer values in a singly linked list in insertion order, with nodes taken from the
 * context heap. Adding searches from the head first, so a value goes in once and the cost grows
 * with the list.
 */
#include "context/ptr_list.h"

#include "context/ctx_heap.h"

void PtrList_Init(PtrList* list) {
  if (list) list->head = list->tail = nullptr;
}

void PtrList_NodeInit(PtrListNode* node) {
  if (node) {
    node->value = nullptr;
    node->next = nullptr;
  }
}

PtrListNode* PtrList_Head(const PtrList* list) { return list ? list->head : nullptr; }

PtrListNode* PtrList_Find(const PtrList* list, const void* value) {
  for (PtrListNode* n = PtrList_Head(list); n; n = n->next)
    if (n->value == value) return n;
  return nullptr;
}

PtrListNode* PtrList_AddUnique(PtrList* list, void* value) {
  if (!list) return nullptr;
  if (PtrListNode* found = PtrList_Find(list, value)) return found;
  auto* node = static_cast<PtrListNode*>(CtxHeap_Alloc(sizeof(PtrListNode)));
  // Nothing is linked yet, so a failed allocation leaves the list as it was.
  if (!node) return nullptr;
  PtrList_NodeInit(node);
  node->value = value;
  if (list->tail)
    list->tail->next = node;
  else
    list->head = node;
  list->tail = node;
  return node;
}

bool PtrList_Contains(const PtrList* list, const void* value) { return PtrList_Find(list, value) != nullptr; }

// True also when the value was already there; false for a null list as well as for no memory.
bool PtrList_AddIfAbsent(PtrList* list, void* value) { return PtrList_AddUnique(list, value) != nullptr; }

size_t PtrList_Count(const PtrList* list) {
  size_t n = 0;
  for (const PtrListNode* p = list ? list->head : nullptr; p; p = p->next) ++n;
  return n;
}

void PtrList_Clear(PtrList* list) {
  if (!list) return;
  PtrListNode* n = list->head;
  while (n) {
    // The link has to be read before the node is freed.
    PtrListNode* next = n->next;
    CtxHeap_Free(n);
    n = next;
  }
  list->head = nullptr;
  list->tail = nullptr;
}
