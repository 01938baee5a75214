/*
 * Checks the vek priority queues, sorted pointer lists and red-black tree against standard-library
 * models. The plain Pqueue is pushed and drained in both directions and compared with
 * std::priority_queue. For the positioned Pqueued, a callback fills a Positions map with each
 * item's slot, and expect_positions checks that map and the heap order after every step. Pointer
 * lists kept in xar arrays are compared with a std::set. The red-black tree is checked after every
 * random insert or delete for key order, parent links, colours and equal black heights, and each
 * test that frees everything checks that live_blocks is zero.
 */
#include "runtime/memory/pqueue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/diag/console.h"
#include "runtime/memory/xar.h"
#include "tests/support/console_capture.h"
#include "tests/support/runtime_test.h"
#include "tests/support/serious_reports.h"

namespace {

using vek::Btree;
using vek::BtreeNode;
using vek::Pqueue;
using vek::Pqueued;
using vek::RbtreeNode;
using yrltest::live_blocks;

// Empty fixture: setup and teardown of the runtime come from yrltest::RuntimeTest.
class PqueueTest : public yrltest::RuntimeTest {};

// The data word points to an int that counts the calls, so a test can prove the queue used this
// compare. It answers -1, 0 or 1 by comparing rather than subtracting, so items far apart cannot
// overflow.
int compare_words(VynWord data, VynWord a, VynWord b) {
  ++*reinterpret_cast<int*>(data);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Pops until pqueue_is_empty says so, which gives the items in the queue's own pop order. The
// queue is left empty but still allocated, so the caller must still free it.
std::vector<VynWord> drain(Pqueue* queue) {
  std::vector<VynWord> out;
  while (!vek::pqueue_is_empty(queue)) out.push_back(vek::pqueue_pop(queue));
  return out;
}

TEST_F(PqueueTest, PlainQueueWithoutCompareOrdersBothDirections) {
  // Each row pairs a direction with the pop order expected for the pushes 5, 3, 9, 1: direction 0
  // pops smallest first and direction 1 pops largest first.
  const struct {
    int direction;
    std::vector<VynWord> popped;
  } rows[] = {{0, {1, 3, 5, 9}}, {1, {9, 5, 3, 1}}};
  for (const auto& row : rows) {
    // No compare function is given, so the queue orders the words themselves by its default.
    Pqueue* queue = vek::pqueue_alloc(nullptr, 0, 2, row.direction);
    for (VynWord v : {5, 3, 9, 1}) vek::pqueue_push(queue, v);
    EXPECT_EQ(queue->capacity, 4);  // grown one slot at a time
    EXPECT_EQ(drain(queue), row.popped) << "direction " << row.direction;
    vek::pqueue_free(&queue);
    // pqueue_free takes the address of the caller's pointer and leaves that pointer null.
    EXPECT_EQ(queue, nullptr);
  }
  // Zero live blocks after both rows shows that every allocation made by the two queues was
  // released.
  EXPECT_EQ(live_blocks(), 0);
}

// Items far apart: a - b overflows and would order them the wrong way.
TEST_F(PqueueTest, DefaultCompareIsThreeWayForDistantItems) {
  // INTPTR_MAX minus (INTPTR_MIN + 1) does not fit in a VynWord, so only a three-way default
  // compare pops these four in ascending order.
  Pqueue* queue = vek::pqueue_alloc(nullptr, 0, 0, 0);
  for (VynWord v : {INTPTR_MAX, INTPTR_MIN + 1, VynWord{0}, VynWord{-7}})
    vek::pqueue_push(queue, v);
  EXPECT_EQ(drain(queue), (std::vector<VynWord>{INTPTR_MIN + 1, -7, 0, INTPTR_MAX}));
  vek::pqueue_free(&queue);

  // A positioned queue with no compare and no position callback uses the same default: the most
  // negative item comes out first, then 3.
  Pqueued* positioned = vek::pqueued_alloc(nullptr, nullptr, 0, 0, 0);
  for (VynWord v : {INTPTR_MAX, INTPTR_MIN + 1, VynWord{3}}) vek::pqueued_push(positioned, v);
  EXPECT_EQ(vek::pqueued_pop(positioned), INTPTR_MIN + 1);
  EXPECT_EQ(vek::pqueued_pop(positioned), 3);
  vek::pqueued_free(&positioned);
}

// The slot at the count holds a stale item that would win; heapify must not look at it.
TEST_F(PqueueTest, HeapifyLooksOnlyBelowTheCount) {
  VynWord items[] = {5, 7, 0};
  // With a count of 2, the only parent and child are slots 0 and 1, since (1 - 1) / 2 = 0. Because
  // 5 ≤ 7 in direction 0, nothing moves, and the 0 in slot 2 is left as it was.
  vek::heapify(nullptr, 0, 0, items, 2, 0);
  EXPECT_EQ(items[0], 5);
  EXPECT_EQ(items[1], 7);
  EXPECT_EQ(items[2], 0);
}

TEST_F(PqueueTest, EmptyQueuesAnswerMinusOneWithTheirReports) {
  // SeriousReports collects report lines in order. The expected list below pairs each failing call
  // with its message; the null-queue emptiness query adds none.
  yrltest::SeriousReports reports;
  Pqueue* queue = vek::pqueue_alloc(nullptr, 0, 1, 0);
  Pqueued* positioned = vek::pqueued_alloc(nullptr, nullptr, 0, 1, 0);
  // A null queue counts as empty and answers 1.
  EXPECT_EQ(vek::pqueue_is_empty(nullptr), 1);
  EXPECT_EQ(vek::pqueue_pop(queue), -1);
  // inquire_top reports under the name pqueue_inquire_smallest.
  EXPECT_EQ(vek::pqueue_inquire_top(queue), -1);
  // pqueued_pop's empty-queue report carries the name pqueue_pop.
  EXPECT_EQ(vek::pqueued_pop(positioned), -1);
  EXPECT_EQ(vek::pqueued_inquire_top(positioned), -1);
  // Slot 0 of an empty queue is out of bounds, and any slot of a null queue is too; each call
  // gives -1 and its own report.
  EXPECT_EQ(vek::pqueued_del(positioned, 0), -1);
  EXPECT_EQ(vek::pqueued_del(nullptr, 0), -1);
  // Direction 2 is neither 0 nor 1. The push reports an unknown direction, yet the item is still
  // stored and can be popped.
  Pqueue* odd = vek::pqueue_alloc(nullptr, 0, 1, 2);
  vek::pqueue_push(odd, 4);
  EXPECT_EQ(vek::pqueue_pop(odd), 4);
  EXPECT_EQ(reports.lines(),
            (std::vector<std::string>{"pqueue_pop:  queue is empty",
                                      "pqueue_inquire_smallest:  queue is empty",
                                      "pqueue_pop:  queue is empty",
                                      "pqueued_inquire_top:  queue is empty",
                                      "pqueued_del:  out of bounds", "pqueued_del:  out of bounds",
                                      "pqueue_push:  unknown direction"}));
  vek::pqueue_free(&queue);
  vek::pqueue_free(&odd);
  vek::pqueued_free(&positioned);
}

TEST_F(PqueueTest, PlainQueueMatchesPriorityQueue) {
  std::mt19937 random(7);
  for (int direction : {0, 1}) {
    int calls = 0;
    // The counter's address travels as the data word and compare_words increments it.
    Pqueue* queue = vek::pqueue_alloc(compare_words, reinterpret_cast<VynWord>(&calls), 3,
                                      direction);
    std::priority_queue<VynWord> largest;
    std::priority_queue<VynWord, std::vector<VynWord>, std::greater<VynWord>> smallest;
    // About two steps in three push a value in [-100, 99]; the rest pop when the model is not
    // empty. The top is checked through both inquire_top and pop.
    for (int step = 0; step < 4000; ++step) {
      if (random() % 3 != 0) {
        VynWord v = static_cast<VynWord>(random() % 200) - 100;
        vek::pqueue_push(queue, v);
        // Direction 1 is modelled by a max-heap and direction 0 by a min-heap.
        direction ? largest.push(v) : smallest.push(v);
      } else if (direction ? !largest.empty() : !smallest.empty()) {
        VynWord want = direction ? largest.top() : smallest.top();
        ASSERT_EQ(vek::pqueue_inquire_top(queue), want);
        ASSERT_EQ(vek::pqueue_pop(queue), want);
        direction ? largest.pop() : smallest.pop();
      }
      // The count is compared on every step, including steps where an empty model skipped the pop.
      ASSERT_EQ(queue->count, static_cast<int>(direction ? largest.size() : smallest.size()));
    }
    // A positive count proves that the supplied compare was used and not the default.
    EXPECT_GT(calls, 0);
    vek::pqueue_free(&queue);
  }
}

// The positioned queue with an owner that records where each item lies.
struct Positions {
  // Maps each item to the slot the queue last reported for it.
  std::map<VynWord, int> index;
};

// Position callback. Each report overwrites the item's entry, so the newest slot wins when an item
// moves several times in one operation.
void record_position(VynWord data, VynWord item, int index) {
  reinterpret_cast<Positions*>(data)->index[item] = index;
}

// The data word is ignored. (a > b) is 1 or 0, so the result stays in -1, 0 or 1.
int compare_with_positions(VynWord, VynWord a, VynWord b) { return a < b ? -1 : (a > b); }

// Every recorded item must lie at its recorded slot below count, and the map must hold exactly
// count entries. The heap check then compares each slot with its parent at (i - 1) / 2; for
// example, slot 4 has parent 1.
void expect_positions(const Pqueued* queue, const Positions& positions) {
  ASSERT_EQ(static_cast<int>(positions.index.size()), queue->count);
  for (const auto& [item, index] : positions.index) {
    ASSERT_GE(index, 0);
    ASSERT_LT(index, queue->count);
    ASSERT_EQ(queue->items[index], item);
  }
  // s flips the sign for direction 1, so in a max-heap a parent must not compare below its child.
  int s = queue->direction == 1 ? -1 : 1;
  for (int i = 1; i < queue->count; ++i)
    ASSERT_LE(s * compare_with_positions(0, queue->items[(i - 1) / 2], queue->items[i]), 0);
}

TEST_F(PqueueTest, PositionedQueueMatchesPriorityQueueWithPositions) {
  std::mt19937 random(11);
  for (int direction : {0, 1}) {
    Positions positions;
    Pqueued* queue = vek::pqueued_alloc(compare_with_positions, record_position,
                                        reinterpret_cast<VynWord>(&positions), 0, direction);
    std::set<VynWord> model;
    VynWord next = 0;
    for (int step = 0; step < 3000; ++step) {
      int op = static_cast<int>(random() % 4);
      if (op < 2 || model.empty()) {
        VynWord v = (next++ * 7919) % 10007;  // distinct items
        // Push returns the slot where the item came to rest. That slot must agree with the last
        // position the callback reported.
        int at = vek::pqueued_push(queue, v);
        ASSERT_EQ(positions.index[v], at);
        model.insert(v);
      } else if (op == 2) {
        VynWord want = direction ? *model.rbegin() : *model.begin();
        ASSERT_EQ(vek::pqueued_pop(queue), want);
        model.erase(want);
        // Removed items are dropped from the map by hand, so that its size can match count in
        // expect_positions.
        positions.index.erase(want);
      } else {
        // model.size() equals count, so k is always a live slot. The item is read before the
        // delete, which must return it.
        int k = static_cast<int>(random() % model.size());
        VynWord at_k = queue->items[k];
        ASSERT_EQ(vek::pqueued_del(queue, k), at_k);
        model.erase(at_k);
        positions.index.erase(at_k);
      }
      expect_positions(queue, positions);
    }
    vek::pqueued_free(&queue);
  }
}

TEST_F(PqueueTest, PositionedDeleteRows) {
  Positions positions;
  Pqueued* queue = vek::pqueued_alloc(compare_with_positions, record_position,
                                      reinterpret_cast<VynWord>(&positions), 4, 0);
  // In direction 0 these pushes leave slots 1, 5, 2: 1 stays on top because 1 ≤ 5 and 1 ≤ 2.
  for (VynWord v : {1, 5, 2}) vek::pqueued_push(queue, v);
  // The last index goes without moving anything.
  positions.index.clear();
  EXPECT_EQ(vek::pqueued_del(queue, 2), 2);
  EXPECT_TRUE(positions.index.empty());
  // The stale 2 left at index 2 must not be taken for a child.
  EXPECT_EQ(vek::pqueued_del(queue, 0), 1);
  EXPECT_EQ(vek::pqueued_pop(queue), 5);
  EXPECT_EQ(vek::pqueued_is_empty(queue), 1);

  for (VynWord v : {4, 8, 6, 9}) vek::pqueued_push(queue, v);
  // The items are now 4, 8, 6, 9. Slot 3's parent is slot 1, and 8 ≤ 9, so heap order already
  // holds there; both sifts answer -1 and the top stays 4.
  EXPECT_EQ(vek::sift_up(queue, 3, 0), -1);  // upper half
  EXPECT_EQ(vek::sift_down(queue, 3, 1), -1);
  EXPECT_EQ(queue->items[0], 4);
  // Deleting slot 0 removes the top, so the next pop gives 6, the smallest of 6, 8, 9.
  EXPECT_EQ(vek::pqueued_del(queue, 0), 4);  // equals a pop
  EXPECT_EQ(vek::pqueued_pop(queue), 6);
  vek::pqueued_free(&queue);
  EXPECT_EQ(live_blocks(), 0);
}

// ---- pointer lists

void* aligned_address(std::uintptr_t v) { return reinterpret_cast<void*>(v * 16); }

TEST_F(PqueueTest, PointerListMatchesSet) {
  void** list = nullptr;
  // chk_add_ptr_list answers 0 when it adds the pointer and 1 when it was already present. The
  // second add therefore leaves the count at 1.
  EXPECT_EQ(vek::chk_add_ptr_list(&list, aligned_address(3)), 0);
  EXPECT_EQ(vek::chk_add_ptr_list(&list, aligned_address(3)), 1);
  EXPECT_EQ(vek::xar_count(&list), 1);
  // Removing a pointer that is absent answers 0.
  EXPECT_EQ(vek::chk_rmv_ptr_list(&list, aligned_address(4)), 0);
  int found = 7;
  // On a null list, ptr_list_guts returns -1 and overwrites found with 0.
  EXPECT_EQ(vek::ptr_list_guts(nullptr, aligned_address(1), 1, &found), -1);
  EXPECT_EQ(found, 0);

  std::mt19937 random(3);
  // The model starts with address 3, to match the list built above.
  std::set<void*> model{aligned_address(3)};
  for (int step = 0; step < 3000; ++step) {
    void* p = aligned_address(random() % 300);
    switch (random() % 4) {
      case 0:
        ASSERT_EQ(vek::chk_add_ptr_list(&list, p), model.count(p) ? 1 : 0);
        model.insert(p);
        break;
      case 1: {
        // add_to_ptr_list returns p's sorted index whether or not p was new. The full-list
        // comparison after each step also shows that it never stores duplicates.
        int at = vek::add_to_ptr_list(&list, p);
        model.insert(p);
        ASSERT_EQ(at, std::distance(model.begin(), model.find(p)));
        break;
      }
      case 2:
        ASSERT_EQ(vek::chk_rmv_ptr_list(&list, p), model.erase(p) ? 1 : 0);
        break;
      default:
        ASSERT_EQ(vek::ptr_in_ptr_list(&list, p), model.count(p) ? 1 : 0);
        // where_in_ptr_list gives p's sorted index, or -1 when p is absent.
        ASSERT_EQ(vek::where_in_ptr_list(&list, p),
                  model.count(p) ? std::distance(model.begin(), model.find(p)) : -1);
    }
    // After every step the list, read directly from the xar block, must equal the set in ascending
    // pointer order.
    ASSERT_EQ(std::vector<void*>(list, list + vek::xar_count(&list)),
              std::vector<void*>(model.begin(), model.end()));
  }
  void* a = aligned_address(1);
  void* b = aligned_address(2);
  // ptr_element_cmp receives the addresses of the elements, as a qsort-style compare does.
  EXPECT_LT(vek::ptr_element_cmp(&a, &b), 0);
  EXPECT_EQ(vek::ptr_element_cmp(&b, &b), 0);
  vek::xar_free(&list);
}

// ---- red-black tree

void* key(std::intptr_t v) { return reinterpret_cast<void*>(v); }
std::intptr_t key_value(const void* p) { return reinterpret_cast<std::intptr_t>(p); }
// Three-way compare of the integers carried in the key pointers.
int compare_keys(const void* a, const void* b) {
  return key_value(a) < key_value(b) ? -1 : (key_value(a) > key_value(b) ? 1 : 0);
}

// Checks order, parent links, colours and black heights; returns the black height.
int check_subtree(const BtreeNode* node, const BtreeNode* parent, std::vector<std::intptr_t>* out) {
  // A null child counts as one black level, so a lone black node gets a height of 2.
  if (node == nullptr) return 1;
  EXPECT_EQ(node->parent, parent);
  const RbtreeNode* rb = reinterpret_cast<const RbtreeNode*>(node);
  // A red node must not have a red child.
  if (rb->colour == vek::RBTREE_RED) {
    for (const BtreeNode* child : {node->left, node->right}) {
      if (child != nullptr) {
        EXPECT_EQ(reinterpret_cast<const RbtreeNode*>(child)->colour, vek::RBTREE_BLACK);
      }
    }
  }
  // The key is pushed between the two recursions, so out collects the keys in order.
  int left = check_subtree(node->left, node, out);
  out->push_back(key_value(node->data));
  int right = check_subtree(node->right, node, out);
  // Both sides must contain the same number of black nodes.
  EXPECT_EQ(left, right);
  return left + (rb->colour == vek::RBTREE_BLACK ? 1 : 0);
}

// The root must be black, and the in-order keys must equal the set.
void expect_tree_is(const Btree* tree, const std::set<std::intptr_t>& model) {
  if (tree->root != nullptr) {
    ASSERT_EQ(reinterpret_cast<const RbtreeNode*>(tree->root)->colour, vek::RBTREE_BLACK);
  }
  std::vector<std::intptr_t> in_order;
  check_subtree(tree->root, nullptr, &in_order);
  // Stops before the key comparison if check_subtree already recorded a failure.
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_EQ(in_order, std::vector<std::intptr_t>(model.begin(), model.end()));
}

TEST_F(PqueueTest, RedBlackTreeMatchesSetWithInvariants) {
  std::mt19937 random(5);
  Btree* tree = vek::new_rbtree(0);
  std::set<std::intptr_t> model;
  for (int step = 0; step < 6000; ++step) {
    std::intptr_t v = static_cast<std::intptr_t>(random() % 500);
    int op = static_cast<int>(random() % 3);
    // The first 300 steps only insert, which fills the tree before deletes start.
    if (op == 0 || step < 300) {
      RbtreeNode* node = vek::insert_data_into_rbtree(tree, key(v), compare_keys);
      // Insert returns null exactly when the key is already in the tree.
      ASSERT_EQ(node == nullptr, model.count(v) == 1);
      model.insert(v);
    } else if (op == 1) {
      // Delete by data answers 1 when it removed the key and 0 when the key was absent.
      ASSERT_EQ(vek::rbtree_delete_node_with_data(tree, key(v), compare_keys),
                model.erase(v) ? 1 : 0);
    } else if (!model.empty()) {
      // Delete through a node found by walking.
      BtreeNode* node = vek::btree_lookup(tree, key(*model.begin()), compare_keys);
      ASSERT_NE(node, nullptr);
      // Deleting through a node pointer answers 1.
      ASSERT_EQ(vek::rbtree_delete_node(tree, reinterpret_cast<RbtreeNode*>(node)), 1);
      model.erase(model.begin());
    }
    expect_tree_is(tree, model);
  }
  vek::release_rbtree(tree);
  EXPECT_EQ(live_blocks(), 0);
}

TEST_F(PqueueTest, RedBlackDeleteRows) {
  Btree* tree = vek::new_rbtree(4);
  // A null tree or a null compare makes delete by data answer 0.
  EXPECT_EQ(vek::rbtree_delete_node_with_data(nullptr, key(1), compare_keys), 0);
  EXPECT_EQ(vek::rbtree_delete_node_with_data(tree, key(1), nullptr), 0);
  RbtreeNode* only = vek::insert_data_into_rbtree(tree, key(1), compare_keys);
  EXPECT_EQ(vek::rbtree_delete_node(tree, only), 1);
  // Deleting the only node leaves the root null.
  EXPECT_EQ(tree->root, nullptr);

  for (int v : {20, 10, 30, 25, 35}) vek::insert_data_into_rbtree(tree, key(v), compare_keys);
  // Records how many nodes the first node block has handed out so far.
  int handed_out = tree->blocks[0].handed_out;
  // Refused data costs no node: the taken node goes back and is used next.
  EXPECT_EQ(vek::insert_data_into_rbtree(tree, key(25), compare_keys), nullptr);
  RbtreeNode* reused = vek::insert_data_into_rbtree(tree, key(5), compare_keys);
  EXPECT_NE(reused, nullptr);
  // Two insert calls must cost exactly one node. Either the first block handed out one more, or a
  // second block now exists and supplied it.
  EXPECT_EQ(tree->blocks[0].handed_out + (vek::xar_count(&tree->blocks) > 1 ? 1 : 0),
            handed_out + 1);

  // A node with two children keeps its place and takes its successor's data.
  BtreeNode* thirty = vek::btree_lookup(tree, key(30), compare_keys);
  ASSERT_NE(thirty->left, nullptr);
  ASSERT_NE(thirty->right, nullptr);
  BtreeNode* successor = vek::btree_lookup(tree, key(35), compare_keys);
  vek::rbtree_delete_node(tree, reinterpret_cast<RbtreeNode*>(thirty));
  // After the inserts, 30 has children 25 and 35. The node that held 30 now holds 35, and a lookup
  // of 35 finds that same node.
  EXPECT_EQ(key_value(thirty->data), 35);
  EXPECT_EQ(vek::btree_lookup(tree, key(35), compare_keys), thirty);
  // The successor's node went to the free list: the next node taken is that one.
  EXPECT_EQ(reinterpret_cast<BtreeNode*>(vek::new_rbtree_node(tree)), successor);
  // Deleting 1 earlier and 30 here leaves these five keys.
  expect_tree_is(tree, {5, 10, 20, 25, 35});
  vek::release_rbtree(tree);
}

// Prints the integer key through the runtime console, so ConsoleCapture can read it.
void print_key(void* data) { vek::ivek_printf("%d", static_cast<int>(key_value(data))); }

TEST_F(PqueueTest, DumpPrintsSideways) {
  Btree* tree = vek::new_rbtree(0);
  for (int v : {2, 1, 3, 4}) vek::insert_data_into_rbtree(tree, key(v), compare_keys);
  yrltest::ConsoleCapture capture;
  vek::dbg_dump_rbtree(tree, print_key);
  // Each right subtree is printed above its parent and each deeper level is indented further, so
  // the tree reads sideways with the root nearest the margin. Here 4 is the red right child of 3.
  EXPECT_EQ(capture.out(), "       [R] 4\n    [B] 3\n  [B] 2\n    [B] 1\n\n\n");
  vek::release_rbtree(tree);
}

}  // namespace
