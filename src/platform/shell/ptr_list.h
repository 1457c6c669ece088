// The adventure side's one container: a doubly linked list of untyped item
// pointers with a single built-in cursor. The list never owns its items;
// removing nodes or destroying the list frees only the nodes.
//
// Walks go through the cursor (First, then Next until null), so one list
// supports one walk at a time: a walk nested inside another walk of the same
// list (for example a callback that looks something up in the list it is
// called from) moves the outer walk's cursor.
#pragma once

#include <cstdint>

class PtrList {
 public:
  PtrList();
  virtual ~PtrList();
  PtrList(const PtrList&) = delete;
  PtrList& operator=(const PtrList&) = delete;

  // Adds a node after the last one; returns the new count. The cursor stays.
  int32_t Append(void* item);
  // Adds a node before the first one. The cursor stays.
  void Prepend(void* item);

  // Cursor to the first or last node; its item, or null when empty.
  void* First();
  void* Last();
  // Cursor to the next or previous node; its item, or null (cursor cleared)
  // when there is none or the cursor was already null.
  void* Next();
  void* Prev();
  // The item at `index` (from 0) with the cursor on its node; null with the
  // cursor cleared when the index is out of range. Linear in the index.
  void* At(int32_t index);

  // Unlinks the node at the cursor and returns the item the cursor moves on
  // to: the next node's item, or null when the removed node was the last
  // (the cursor then sits on the new last node) or the only one. Nothing
  // happens with a null cursor. The usual removal loop:
  //   for (T* p = First(); p;) p = drop(p) ? RemoveCurrent() : Next();
  void* RemoveCurrent();
  // Removes every node; items untouched.
  void Clear();

  int32_t Count() const { return count_; }

 private:
  struct Node {
    Node* next;  // toward the last node
    Node* prev;  // toward the first node
    void* item;
  };
  Node* first_ = nullptr;
  Node* last_ = nullptr;
  Node* cursor_ = nullptr;
  int32_t count_ = 0;
};
