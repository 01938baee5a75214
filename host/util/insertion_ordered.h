// Values under unique keys, kept in the order they were added and found through a hash
// index: the host's lists report creation order, while stores of many thousand items
// (a view's member slots, a layer's items) must find, add and remove one without a scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace yrlhost {

// Finding, adding and removing cost about log n; removing keeps the others' order, and a
// key added again after its removal comes last. Iterating gives the values in order.
// Copies and moves keep no reference into another instance.
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class InsertionOrdered {
 public:
  Value* find(const Key& key) {
    auto found = position_.find(key);
    return found == position_.end() ? nullptr : &values_.find(found->second)->second;
  }
  const Value* find(const Key& key) const {
    auto found = position_.find(key);
    return found == position_.end() ? nullptr : &values_.find(found->second)->second;
  }
  bool contains(const Key& key) const { return position_.count(key) != 0; }

  // Adds value under key after the others; a key already there keeps its value and
  // place. The value under key, and whether it was added. key must not refer into the
  // argument value is moved from.
  std::pair<Value*, bool> add(const Key& key, Value value) {
    auto [at, added] = position_.try_emplace(key, next_);
    if (!added) return {&values_.find(at->second)->second, false};
    return {&values_.emplace(next_++, std::move(value)).first->second, true};
  }
  // Removes the value under key; false when there is none.
  bool remove(const Key& key) {
    auto found = position_.find(key);
    if (found == position_.end()) return false;
    const std::uint64_t order = found->second;
    position_.erase(found);  // first: key may refer into the value that goes
    values_.erase(order);
    return true;
  }
  void clear() {
    values_.clear();
    position_.clear();
  }

  std::size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  // The value added last; the container must not be empty.
  Value& back() { return values_.rbegin()->second; }

  using Values = std::map<std::uint64_t, Value>;  // by the order of adding

  // Walks the values in order.
  template <typename MapIterator, typename Element>
  class Iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = std::remove_const_t<Element>;
    using difference_type = std::ptrdiff_t;
    using pointer = Element*;
    using reference = Element&;

    Iterator() = default;
    explicit Iterator(MapIterator at) : at_(at) {}
    reference operator*() const { return at_->second; }
    pointer operator->() const { return &at_->second; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) { return Iterator(at_++); }
    Iterator& operator--() {
      --at_;
      return *this;
    }
    Iterator operator--(int) { return Iterator(at_--); }
    bool operator==(const Iterator&) const = default;

   private:
    MapIterator at_{};
  };
  using iterator = Iterator<typename Values::iterator, Value>;
  using const_iterator = Iterator<typename Values::const_iterator, const Value>;

  iterator begin() { return iterator(values_.begin()); }
  iterator end() { return iterator(values_.end()); }
  const_iterator begin() const { return const_iterator(values_.begin()); }
  const_iterator end() const { return const_iterator(values_.end()); }

 private:
  Values values_;
  std::unordered_map<Key, std::uint64_t, Hash> position_;
  std::uint64_t next_ = 0;
};

}  // namespace yrlhost
