// The edit operations the record editors share over a list of records
// (techniques, steps, entries, bullets, AI rows). Each gives 1, or 0 when
// it changed nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A made record at index; past the end appends. Refused for a null list, a
// negative index, or a list already holding `limit` records (the most its
// count field holds).
template <typename T, typename Make>
int32_t ListInsert(std::vector<T>* list, int32_t index, size_t limit, Make make) {
  if (!list || index < 0 || list->size() >= limit) return 0;
  const size_t at = std::min(static_cast<size_t>(index), list->size());
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), make());
  return 1;
}

// Removes record index, closing the gap; a negative index empties the list.
template <typename T>
int32_t ListDelete(std::vector<T>* list, int32_t index) {
  if (!list) return 0;
  if (index < 0) {
    list->clear();
    return 1;
  }
  if (static_cast<size_t>(index) >= list->size()) return 0;
  list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
  return 1;
}

template <typename T>
bool ListHas(const std::vector<T>& list, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < list.size();
}

// Record `to` becomes a deep copy of record `from`; onto itself, nothing.
template <typename T>
int32_t ListCopy(std::vector<T>* list, int32_t from, int32_t to) {
  if (!list || !ListHas(*list, from) || !ListHas(*list, to)) return 0;
  if (from != to) (*list)[static_cast<size_t>(to)] = (*list)[static_cast<size_t>(from)];
  return 1;
}
