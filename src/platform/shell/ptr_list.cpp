/*
 * Nodes are linked both ways between first_ and last_, and the walking calls move the one cursor_
 * that RemoveCurrent then acts on. first_ and last_ are either both null or both set, and count_
 * changes together with the links.
 */
#include "platform/shell/ptr_list.h"

PtrList::PtrList() = default;

PtrList::~PtrList() {
  Clear();
}

int32_t PtrList::Append(void* item) {
  Node* node = new Node{nullptr, last_, item};
  if (last_) {
    last_->next = node;
  } else {
    first_ = node;
  }
  last_ = node;
  return ++count_;
}

void PtrList::Prepend(void* item) {
  // An empty list goes through Append, since last_ must be set as well as first_.
  if (!first_) {
    Append(item);
    return;
  }
  Node* node = new Node{first_, nullptr, item};
  first_->prev = node;
  first_ = node;
  ++count_;
}

void* PtrList::First() {
  cursor_ = first_;
  return cursor_ ? cursor_->item : nullptr;
}

void* PtrList::Last() {
  cursor_ = last_;
  return cursor_ ? cursor_->item : nullptr;
}

void* PtrList::Next() {
  if (cursor_) cursor_ = cursor_->next;
  return cursor_ ? cursor_->item : nullptr;
}

void* PtrList::Prev() {
  if (cursor_) cursor_ = cursor_->prev;
  return cursor_ ? cursor_->item : nullptr;
}

void* PtrList::At(int32_t index) {
  if (index < 0 || index >= count_) {
    cursor_ = nullptr;
    return nullptr;
  }
  void* item = First();
  for (int32_t i = 0; i < index; ++i) item = Next();
  return item;
}

void* PtrList::RemoveCurrent() {
  Node* p = cursor_;
  if (!p) return nullptr;
  void* result = nullptr;
  if (p->prev && p->next) {
    p->prev->next = p->next;
    p->next->prev = p->prev;
    cursor_ = p->next;
    result = cursor_->item;
  } else if (p->prev) {  // the last node, not the only one
    last_ = p->prev;
    last_->next = nullptr;
    // The result stays null although the cursor is set, so a removal loop ends here instead of
    // visiting the new last node a second time.
    cursor_ = last_;
  } else if (p->next) {  // the first node, not the only one
    first_ = p->next;
    first_->prev = nullptr;
    cursor_ = first_;
    result = cursor_->item;
  } else {  // the only node
    first_ = last_ = cursor_ = nullptr;
  }
  delete p;
  --count_;
  return result;
}

void PtrList::Clear() {
  Node* p = first_;
  while (p) {
    // The link is read before delete frees the node that holds it.
    Node* next = p->next;
    delete p;
    p = next;
  }
  first_ = last_ = cursor_ = nullptr;
  count_ = 0;
}
