// The pointer set of the model context by its list operations.
#include <gtest/gtest.h>

#include "context/ptr_list.h"

namespace {

TEST(PtrList, AValueIsKeptOnceInTheOrderAdded) {
  PtrList list;
  PtrList_Init(&list);
  EXPECT_EQ(PtrList_Head(&list), nullptr);
  // The list's own address serves as a value that was never added.
  EXPECT_EQ(PtrList_Find(&list, &list), nullptr);
  int a = 0, b = 0;
  PtrListNode *first = PtrList_AddUnique(&list, &a);
  ASSERT_NE(first, nullptr);
  // Adding a value again returns its existing node, so the count below stays at 2 after three
  // calls.
  EXPECT_EQ(PtrList_AddUnique(&list, &a), first);
  PtrListNode *second = PtrList_AddUnique(&list, &b);
  EXPECT_EQ(PtrList_Head(&list), first);
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(list.tail, second);
  EXPECT_EQ(PtrList_Find(&list, &b), second);
  EXPECT_EQ(PtrList_Count(&list), 2u);
  PtrList_Clear(&list);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  // A second clear checks that an already empty list is accepted.
  PtrList_Clear(&list);
  EXPECT_EQ(PtrList_Head(&list), nullptr);
}

}  // namespace
