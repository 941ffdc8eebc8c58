// Ordered lists and the search of ordered arrays.
//
// Comparisons are three-way: -1 for less, 1 for greater, 0 for equal. Those of the trimming code
// have tolerances and tie-breaks that make them no strict ordering, so the sequence in which these
// routines compare is part of their meaning.
#pragma once

#include "nurbs/core/ItemList.h"

template <class T, swp::Items kItems = swp::Items::Owned>
class VekSortItemList : public VekItemList<T, kItems> {
 public:
  using Node = typename VekItemList<T, kItems>::Node;
  using Item = typename VekItemList<T, kItems>::Item;

  // Inserts before the first item for which compare(new item, that item) is -1, so equal items keep
  // their order of arrival. With `unique`, meeting an equal item drops the new one and gives null.
  template <class Compare>
  T* insert(Item item, Compare compare, bool unique = false) {
    for (Node* node = this->head; node; node = node->next) {
      const int order = compare(std::to_address(item), node->data);
      if (unique && order == 0) return nullptr;
      if (order == -1) return add_before(node, std::move(item));
    }
    return add_last(std::move(item));
  }

  T* add_last(Item item) { return this->add(std::move(item)); }

  // `node` is null only for an empty list.
  T* add_before(Node* node, Item item) {
    return this->link(node ? node->prev : this->tail, node, std::move(item));
  }
  T* add_after(Node* node, Item item) {
    return this->link(node, node ? node->next : this->head, std::move(item));
  }

  // The items change places; the nodes stay where they are.
  void reverse() {
    Node* front = this->head;
    Node* back = this->tail;
    for (int pair = 0; pair < this->count / 2; ++pair, front = front->next, back = back->prev) {
      std::swap(front->data, back->data);
    }
  }
};

// Bisects a sorted array with compare(key, element). Gives the element equal to the key, otherwise
// the last one below it, otherwise null.
template <class Key, class T, class Compare>
T* VekiNuBsearchRange(const Key& key, T* base, int count, Compare compare) {
  int low = 0;
  int high = count - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    switch (compare(key, base[middle])) {
      case -1: high = middle - 1; break;
      case 1: low = middle + 1; break;
      default: return base + middle;
    }
  }
  return high >= 0 ? base + high : nullptr;
}
