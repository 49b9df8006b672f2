// A small list of pointer values (the option records the constraint engine
// marked during its current run).  It is a plain record: a zero-filled one is
// an empty list, so contexts that are never constructed can hold one.  Its
// nodes are heap blocks that PtrList_Clear gives back.
#pragma once
#include <cstddef>

struct PtrListNode {
  PtrListNode* next;
  void* value;
};

struct PtrList {
  PtrListNode* head;
  PtrListNode* tail;
};

static_assert(sizeof(PtrListNode) == 16);

// The list operations by their framework names.
void PtrList_Init(PtrList* list);
void PtrList_NodeInit(PtrListNode* node);
// The node holding `value`, else a new node appended at the tail; null when
// no node could be allocated.
PtrListNode* PtrList_AddUnique(PtrList* list, void* value);
// The first node holding `value` (pointer compare), or null.
PtrListNode* PtrList_Find(const PtrList* list, const void* value);
PtrListNode* PtrList_Head(const PtrList* list);

// Adds `value` unless the list holds it already; false when memory runs out.
bool PtrList_AddIfAbsent(PtrList* list, void* value);
bool PtrList_Contains(const PtrList* list, const void* value);
size_t PtrList_Count(const PtrList* list);
// Frees every node and leaves the list empty.
void PtrList_Clear(PtrList* list);
