// The doubly linked list in which the trimming code keeps its loops, vertices, chains and regions.
//
// A list either owns its items, takes them as unique_ptr and deletes those it still holds when it
// dies, or it borrows them as plain pointers. Walk it with a range-for, or with its cursor when the
// walk removes items.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace swp {
enum class Items { Owned, Borrowed };
}

template <class T>
struct VekItemListItem {
  T* data = nullptr;
  VekItemListItem* next = nullptr;
  VekItemListItem* prev = nullptr;
};

template <class T, swp::Items kItems = swp::Items::Owned>
class VekItemList {
  static constexpr bool kOwned = kItems == swp::Items::Owned;

 public:
  using Node = VekItemListItem<T>;
  using Item = std::conditional_t<kOwned, std::unique_ptr<T>, T*>;

  struct Iterator {
    Node* node = nullptr;

    T* operator*() const { return node->data; }
    void operator++() { node = node->next; }
    bool operator==(const Iterator&) const = default;
  };

  VekItemList() = default;
  VekItemList(const VekItemList&) = delete;
  VekItemList& operator=(const VekItemList&) = delete;
  virtual ~VekItemList() { empty(); }

  Iterator begin() const { return {head}; }
  Iterator end() const { return {}; }
  T* first() const { return data_of(head); }
  T* last() const { return data_of(tail); }

  // The items beside the cursor, or null. The cursor does not move.
  T* next() const { return cursor ? data_of(cursor->next) : nullptr; }
  T* prev() const { return cursor ? data_of(cursor->prev) : nullptr; }

  T* add(Item item) { return link(tail, nullptr, std::move(item)); }
  T* add_first(Item item) { return link(nullptr, head, std::move(item)); }

  // Searches round the list from the node after the cursor.
  Node* find(const T* data) const {
    Node* node = cursor;
    for (int visited = 0; visited < count; ++visited) {
      node = node && node->next ? node->next : head;
      if (node->data == data) return node;
    }
    return nullptr;
  }

  // Unlinks a node and hands its item to the caller. A cursor on it moves to the next node.
  Item take(Node* node) {
    if (!node) return nullptr;
    const std::unique_ptr<Node> unlinked(node);
    (node->prev ? node->prev->next : head) = node->next;
    (node->next ? node->next->prev : tail) = node->prev;
    if (cursor == node) cursor = node->next;
    --count;
    return Item(node->data);
  }

  // These three delete the items that they remove, if the list owns them.
  void remove_item(Node* node) { delete_item(take(node)); }
  bool remove(const T* data) {
    Node* const node = find(data);
    const bool found = node != nullptr;
    remove_item(node);
    return found;
  }
  void empty() {
    while (head) remove_item(head);
  }

  // Shares the items of another list, up to its first null one.
  template <swp::Items kOther>
  void copy(const VekItemList<T, kOther>& other) {
    static_assert(!kOwned, "an item has one owner");
    empty();
    for (Node* node = other.head; node && node->data; node = node->next) add(node->data);
  }

  Node* head = nullptr;
  Node* tail = nullptr;
  Node* cursor = nullptr;  // the one field that callers write
  int count = 0;

 protected:
  // A new node between two neighbours, either of which is null at an end of the list.
  T* link(Node* before, Node* after, Item item) {
    Node* const node = new Node{nullptr, after, before};
    if constexpr (kOwned) {
      node->data = item.release();
    } else {
      node->data = item;
    }
    (before ? before->next : head) = node;
    (after ? after->prev : tail) = node;
    ++count;
    return node->data;
  }

 private:
  static T* data_of(const Node* node) { return node ? node->data : nullptr; }
  static void delete_item(Item) {}  // an owning handle deletes its item as it goes out of scope
};
