// The doubly linked entry chains of the form lists: each entry has
// `previous` and `next`, each chain its first and last entry.
#pragma once

template <typename Entry>
void Chain_Append(Entry*& first, Entry*& last, Entry* e) {
  e->previous = last;
  e->next = nullptr;
  if (last) last->next = e;
  else first = e;
  last = e;
}

template <typename Entry>
void Chain_Unlink(Entry*& first, Entry*& last, Entry* e) {
  if (e->previous) e->previous->next = e->next;
  else first = e->next;
  if (e->next) e->next->previous = e->previous;
  else last = e->previous;
}
