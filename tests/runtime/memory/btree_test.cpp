/*
 * Tests the vek binary searches and the pointer-carrying binary tree against models built from the
 * standard library. The search tests compare the found flag and insertion position of several
 * search forms with std::lower_bound and std::upper_bound over random sorted arrays full of
 * duplicates. The tree tests insert Record pointers or small ints carried in pointers, then walk
 * with next_btree_node in both directions and compare the order with a stable sort. They also
 * probe locate, lookup and the two ends of a walk. The block tests check how nodes are handed out
 * from blocks that grow, and which freed nodes come back.
 */
#include "runtime/memory/btree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/memory/arrays.h"
#include "runtime/memory/arrays_testing.h"
#include "runtime/memory/getmem.h"
#include "runtime/memory/xar.h"
#include "tests/support/console_capture.h"
#include "tests/support/runtime_test.h"

namespace {

using yrltest::live_blocks;

using vek::Btree;
using vek::BtreeNode;

// Adds nothing to the RuntimeTest base; it only gives these tests their own suite name.
class BtreeTest : public yrltest::RuntimeTest {};


// Items of pointer arrays and tree data are small ints carried in the pointer.
void* tree_item(std::intptr_t value) { return reinterpret_cast<void*>(value); }
std::intptr_t value_of(const void* p) { return reinterpret_cast<std::intptr_t>(p); }

// Orders tree items by the integer each pointer carries and returns -1, 0 or 1. For example,
// tree_item(3) against tree_item(7) gives -1.
int compare_values(const void* a, const void* b) {
  std::intptr_t x = value_of(a);
  std::intptr_t y = value_of(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Counts every call in the int that data points at, then compares the way int_element_cmp does.
// The count lets the search test show that the user data reached the comparison.
int compare_ints_with_data(const void* a, const void* b, void* data) {
  ++*static_cast<int*>(data);
  return vek::int_element_cmp(a, b);
}

// ---------------------------------------------------------------------------------------
// Binary searches

TEST_F(BtreeTest, SearchesAgreeWithLowerBoundOnRandomArrays) {
  // The fixed seed makes a failing round repeat. Each round builds an array 0 to 39 long with
  // values -5 to 24, so empty arrays and long runs of equal values both occur.
  std::mt19937 random(121);
  for (int round = 0; round < 300; ++round) {
    int count = static_cast<int>(random() % 40);
    std::vector<int> values(static_cast<size_t>(count));
    for (int& v : values) v = static_cast<int>(random() % 30) - 5;  // many duplicates
    std::sort(values.begin(), values.end());
    std::vector<void*> items;
    for (int v : values) items.push_back(tree_item(v));

    // Keys run two past each end of the value range, so misses before the first element and after
    // the last are probed too.
    for (int key = -7; key <= 26; ++key) {
      // [lower, upper) is the run of elements equal to key. For example, values {1, 3, 3, 7} and
      // key 3 give lower 1 and upper 3, while key 4 gives lower = upper = 3.
      auto lower = std::lower_bound(values.begin(), values.end(), key) - values.begin();
      auto upper = std::upper_bound(values.begin(), values.end(), key) - values.begin();
      bool present = lower != upper;
      SCOPED_TRACE("count " + std::to_string(count) + " key " + std::to_string(key));

      // The -9 sentinels make it visible if a search leaves its position unwritten.
      int at_array = -9, at_items = -9, at_data = -9, calls = 0;
      int found_array = vek::binary_srch_array_low(count, vek::int_element_cmp, 4, &key,
                                                   values.data(), &at_array);
      int found_items = vek::binary_search_low(count, compare_values, tree_item(key),
                                               items.data(), &at_items);
      int found_data = vek::binary_srch_array_low_with_data(
          count, compare_ints_with_data, 4, &key, values.data(), &calls, &at_data);
      // A hit may land on any copy of a repeated key, so only the range [lower, upper) is
      // required. A miss must give the insertion point lower.
      for (auto [found, at] : {std::pair{found_array, at_array}, {found_items, at_items},
                               {found_data, at_data}}) {
        EXPECT_EQ(found, present ? 1 : 0);
        if (present) {
          EXPECT_GE(at, lower);
          EXPECT_LT(at, upper);
        } else {
          EXPECT_EQ(at, lower);
        }
      }
      EXPECT_EQ(calls > 0, count > 0);  // the user data reached the compare function

      // The index-returning forms must give the same index as the low forms on a hit and -1 on a
      // miss. binary_search_obj takes the element size last rather than before the key.
      int index = vek::binary_srch_array(count, vek::int_element_cmp, 4, &key, values.data());
      EXPECT_EQ(index, present ? at_array : -1);
      EXPECT_EQ(vek::binary_search_obj(count, vek::int_element_cmp, &key, values.data(), 4),
                index);
      EXPECT_EQ(vek::binary_search(count, compare_values, tree_item(key), items.data()),
                present ? at_items : -1);
      EXPECT_EQ(vek::binary_search_int(count, values.data(), key), index);
    }
  }
}

TEST_F(BtreeTest, SearchPositionsOfSmallCases) {
  const int values[] = {1, 3, 7};
  struct Case {
    int key;
    int found;
    int position;
  };
  // Over {1, 3, 7}: key 5 misses and would go at 2, between 3 and 7. Key 0 would go first and key
  // 9 after the end at 3. Keys 1 and 7 are found at 0 and 2.
  for (Case c : {Case{5, 0, 2}, Case{0, 0, 0}, Case{9, 0, 3}, Case{1, 1, 0}, Case{7, 1, 2}}) {
    int position = -1;
    EXPECT_EQ(vek::binary_srch_array_low(3, vek::int_element_cmp, 4, &c.key, values,
                                         &position),
              c.found)
        << c.key;
    EXPECT_EQ(position, c.position) << c.key;
  }
  int key = 1;
  int position = -1;
  // With count 0 the index form returns -1, and the low form reports a miss at position 0.
  EXPECT_EQ(vek::binary_srch_array(0, vek::int_element_cmp, 4, &key, values), -1);
  EXPECT_EQ(vek::binary_search_low(0, compare_values, tree_item(1), nullptr, &position), 0);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(vek::binary_search(-3, compare_values, tree_item(1), nullptr), -1);
  // With a null item array, a count of 3 and a null position pointer, the test expects 0 and no
  // write.
  EXPECT_EQ(vek::binary_search_low(3, compare_values, tree_item(1), nullptr, nullptr), 0);
}

TEST_F(BtreeTest, DoubleSearchUsesAtLeastTheSmallestTolerance) {
  const double values[] = {-2.5, 1.0, 3.0, 4.0};
  int position = -1;
  // Even with tolerance 0.0, 1.0000000001 matches 1.0 at index 1, so a smallest tolerance still
  // applies. 1.00001 lies beyond it and misses, with insertion point 2.
  EXPECT_EQ(vek::binary_srch_doubles(4, values, 1.0000000001, 0.0, &position), 1);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(vek::binary_srch_doubles(4, values, 1.00001, 0.0, &position), 0);
  EXPECT_EQ(position, 2);
  // 3.4 differs from 3.0 by 0.4, within the tolerance 0.5, so it is found at index 2. -9.0 lies
  // below every value and would go at 0.
  EXPECT_EQ(vek::binary_srch_doubles(4, values, 3.4, 0.5, &position), 1);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(vek::binary_srch_doubles(4, values, -9.0, 0.5, &position), 0);
  EXPECT_EQ(position, 0);

  double tolerance = 0.25;
  double a = 1.0, near = 1.2, far = 1.3;
  // The tolerance is read through the third pointer. 1.2 - 1.0 = 0.2 lies within 0.25 and compares
  // equal. 1.3 lies 0.3 away and compares by order: -1 one way, 1 the other.
  EXPECT_EQ(vek::compare_doubles_local(&a, &near, &tolerance), 0);
  EXPECT_EQ(vek::compare_doubles_local(&a, &far, &tolerance), -1);
  EXPECT_EQ(vek::compare_doubles_local(&far, &a, &tolerance), 1);
  double tiny = 1.0 + 5e-10, small = 1.0 + 1e-8;
  // cmp_double_tol takes no tolerance argument. These cases bound its fixed tolerance between
  // 5e-10 and 1e-8.
  EXPECT_EQ(vek::cmp_double_tol(&a, &tiny), 0);
  EXPECT_EQ(vek::cmp_double_tol(&a, &small), -1);
  EXPECT_EQ(vek::cmp_double_tol(&small, &a), 1);
}

// ---------------------------------------------------------------------------------------
// The tree

// Records whose order is by key only, so that equal keys can be told apart.
struct Record {
  // The only field compare_records looks at.
  int key;
  // Position in the insertion sequence, used to tell apart records with equal keys.
  int seq;
};

int compare_records(const void* a, const void* b) {
  return vek::int_cmp(static_cast<const Record*>(a)->key, static_cast<const Record*>(b)->key);
}

// A null node starts the walk at the end the direction begins from. Following next_btree_node
// until it returns null collects every node's data once, in walk order.
std::vector<const Record*> walk(const Btree* tree, int direction) {
  std::vector<const Record*> out;
  for (BtreeNode* node = vek::next_btree_node(tree, nullptr, direction); node != nullptr;
       node = vek::next_btree_node(tree, node, direction))
    out.push_back(static_cast<const Record*>(node->data));
  return out;
}

// Parent links and the search order hold at every node.
void expect_sound(const BtreeNode* node, const BtreeNode* parent) {
  if (node == nullptr) return;
  EXPECT_EQ(node->parent, parent);
  expect_sound(node->left, node);
  expect_sound(node->right, node);
}

TEST_F(BtreeTest, WalksFollowMultisetOrderInBothDirections) {
  // 600 records over 50 keys give about 12 copies of each key, so the order of equal keys decides
  // most of the comparison.
  std::mt19937 random(7);
  for (int mode : {vek::BTREE_INSERT_LEFT, vek::BTREE_INSERT_RIGHT}) {
    Btree* tree = vek::new_btree(0);
    std::vector<Record> records(600);
    for (size_t i = 0; i < records.size(); ++i)
      records[i] = Record{static_cast<int>(random() % 50), static_cast<int>(i)};
    for (Record& r : records)
      ASSERT_NE(vek::insert_data_into_btree(tree, &r, compare_records, mode), nullptr);
    expect_sound(tree->root, nullptr);

    // Equal keys keep insertion order when they go right, the reverse when they go left.
    std::vector<Record> expected = records;
    // stable_sort keeps insertion order within each key, which is the order expected for
    // BTREE_INSERT_RIGHT. For LEFT, each run of equal keys is reversed in place. For example, (4,
    // seq 3) then (4, seq 9) walk as 3, 9 going right and 9, 3 going left.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Record& a, const Record& b) { return a.key < b.key; });
    if (mode == vek::BTREE_INSERT_LEFT) {
      for (auto run = expected.begin(); run != expected.end();) {
        auto end = std::find_if(run, expected.end(),
                                [&](const Record& r) { return r.key != run->key; });
        std::reverse(run, end);
        run = end;
      }
    }
    std::vector<const Record*> forward = walk(tree, vek::BTREE_FORWARD);
    ASSERT_EQ(forward.size(), expected.size());
    for (size_t i = 0; i < forward.size(); ++i) {
      EXPECT_EQ(forward[i]->key, expected[i].key);
      EXPECT_EQ(forward[i]->seq, expected[i].seq);
    }
    // Reversing the backward walk must give the same pointers in the same order, so both
    // directions visit exactly the same nodes.
    std::vector<const Record*> backward = walk(tree, vek::BTREE_BACKWARD);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);
    vek::release_btree(&tree);
  }
}

TEST_F(BtreeTest, UniqueModeRefusesEqualDataAndHandsBackTheNode) {
  Btree* tree = vek::new_btree(0);
  Record first{4, 0}, again{4, 1}, other{9, 2};
  // Mode 0 admits only data that no stored node compares equal to.
  BtreeNode* node = vek::insert_data_into_btree(tree, &first, compare_records, 0);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(vek::insert_data_into_btree(tree, &other, compare_records, 0)->data, &other);
  // The equal record is not stored. The node already holding key 4 is returned instead.
  EXPECT_EQ(vek::insert_data_into_btree(tree, &again, compare_records, 0), node);

  BtreeNode* given = vek::new_btree_node(tree);
  given->data = &again;
  // The node form returns 0 on refusal and leaves given outside the tree.
  EXPECT_EQ(vek::insert_node_into_btree(tree, given, compare_records, 0), 0);
  BtreeNode* out = nullptr;
  // The underscore form also refuses, and reports the node it met through out.
  EXPECT_EQ(vek::insert_node_into_btree_(tree, &out, &again, compare_records, 0), 0);
  EXPECT_EQ(out, node);
  EXPECT_EQ(walk(tree, vek::BTREE_FORWARD).size(), 2u);

  // Mode 1 sends the equal data into the left subtree of the node met.
  BtreeNode* left = vek::insert_data_into_btree(tree, &again, compare_records, 1);
  EXPECT_EQ(left->parent, node);
  EXPECT_EQ(node->left, left);
  vek::release_btree(&tree);
}

TEST_F(BtreeTest, BadModesAndDirectionsAreReported) {
  Btree* tree = vek::new_btree(0);
  Record a{1, 0}, b{1, 1};
  yrltest::ConsoleCapture console;
  // The mode only matters once equal data is met.
  ASSERT_NE(vek::insert_data_into_btree(tree, &a, compare_records, 7), nullptr);
  EXPECT_EQ(console.out(), "");
  // The second record has an equal key, so the bad mode is reached, reported, and null comes back.
  EXPECT_EQ(vek::insert_data_into_btree(tree, &b, compare_records, 7), nullptr);
  EXPECT_EQ(console.out(), "Illegal mode in insert_into_btree().\n");
  console.clear();
  // Direction 2 is neither forward (0) nor backward (1). The walk reports it and returns null.
  EXPECT_EQ(vek::next_btree_node(tree, tree->root, 2), nullptr);
  EXPECT_EQ(console.out(), "Unknown mode in next_btree_node()\n");
  // Direction 0 is forward, so the one-node tree walks to one node.
  EXPECT_EQ(walk(tree, 0).size(), 1u);
  vek::release_btree(&tree);
}

TEST_F(BtreeTest, WalkEndsAndEmptyTrees) {
  Btree* tree = vek::new_btree(0);
  EXPECT_EQ(vek::next_btree_node(tree, nullptr, 0), nullptr);
  EXPECT_EQ(vek::next_btree_node(tree, nullptr, 1), nullptr);
  // Starts non-null so the test can see get_least_node write null for a null root.
  BtreeNode* out = reinterpret_cast<BtreeNode*>(tree_item(8));  // overwritten below
  EXPECT_EQ(vek::get_least_node(nullptr, &out), nullptr);
  EXPECT_EQ(out, nullptr);

  // Keys 5, 2, 8, 6 make key 2 (r[1]) the least and key 8 (r[2]) the greatest.
  Record r[] = {{5, 0}, {2, 1}, {8, 2}, {6, 3}};
  for (Record& x : r) vek::insert_data_into_btree(tree, &x, compare_records, 0);
  BtreeNode* greatest = vek::get_greatest_node(tree->root, &out);
  EXPECT_EQ(out, greatest);
  EXPECT_EQ(greatest->data, &r[2]);
  EXPECT_EQ(vek::next_btree_node(tree, greatest, 0), nullptr);
  BtreeNode* least = vek::get_least_node(tree->root, nullptr);
  EXPECT_EQ(least->data, &r[1]);
  EXPECT_EQ(vek::next_btree_node(tree, least, 1), nullptr);
  // A backward walk from a null start begins at the greatest node.
  EXPECT_EQ(vek::next_btree_node(tree, nullptr, 1), greatest);
  vek::release_btree(&tree);
}

TEST_F(BtreeTest, LocateGivesTheNeighboursOfAMissingKey) {
  std::mt19937 random(3);
  Btree* tree = vek::new_btree(16);
  std::set<std::intptr_t> keys;
  while (keys.size() < 200) {
    // Only even keys from 0 to 1998 are stored, so every odd probe misses and has a stored
    // neighbour on each side wherever one exists.
    std::intptr_t key = 2 * static_cast<std::intptr_t>(random() % 1000);
    if (keys.insert(key).second)
      vek::insert_data_into_btree(tree, tree_item(key), compare_values, 0);
  }
  // Probing from -1 to 2001 passes both ends, so previous or next is sometimes absent.
  for (std::intptr_t key = -1; key <= 2001; ++key) {
    BtreeNode *node = nullptr, *previous = nullptr, *next = nullptr;
    int found = vek::btree_locate(tree, tree_item(key), compare_values, &node, &previous, &next);
    auto at = keys.lower_bound(key);
    if (keys.count(key)) {
      ASSERT_EQ(found, 1);
      EXPECT_EQ(value_of(node->data), key);
      EXPECT_EQ(vek::btree_lookup(tree, tree_item(key), compare_values), node);
      continue;
    }
    ASSERT_EQ(found, 0) << key;
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(vek::btree_lookup(tree, tree_item(key), compare_values), nullptr);
    // On a miss, next is the smallest stored key above and previous the largest below, with -1
    // standing for none. For example, a missing 5 with 4 and 6 stored gives previous 4 and next 6.
    EXPECT_EQ(next != nullptr ? value_of(next->data) : -1, at == keys.end() ? -1 : *at);
    EXPECT_EQ(previous != nullptr ? value_of(previous->data) : -1,
              at == keys.begin() ? -1 : *std::prev(at));
  }
  vek::release_btree(&tree);
  // After release the pointer is null, and lookup on a null tree returns null.
  EXPECT_EQ(vek::btree_lookup(nullptr, tree_item(2), compare_values), nullptr);
}

// ---------------------------------------------------------------------------------------
// Node blocks

std::vector<int> block_capacities(Btree* tree) {
  std::vector<int> out;
  for (int i = 0; i < vek::xar_count(&tree->blocks); ++i) out.push_back(tree->blocks[i].capacity);
  return out;
}

TEST_F(BtreeTest, NodeBlocksDoubleUpToTheMaximum) {
  EXPECT_EQ(vek::BTREE_NODE_SIZE, static_cast<int>(4 * sizeof(void*)));
  Btree* tree = vek::new_btree(0);
  // A tree made with 0 starts with one block of 512 nodes.
  EXPECT_EQ(block_capacities(tree), std::vector<int>{512});
  std::vector<BtreeNode*> nodes;
  for (int i = 0; i < 513; ++i) nodes.push_back(vek::new_btree_node(tree));
  // The 513th node opens a second block of twice the size and is that block's first node.
  EXPECT_EQ(block_capacities(tree), (std::vector<int>{512, 1024}));
  EXPECT_EQ(nodes[512], tree->blocks[1].nodes);
  EXPECT_EQ(tree->blocks[1].handed_out, 1);
  // Nodes of one block lie one node size apart.
  EXPECT_EQ(reinterpret_cast<char*>(nodes[1]) - reinterpret_cast<char*>(nodes[0]),
            vek::BTREE_NODE_SIZE);
  // Fills blocks of 512 through 8192 exactly (15872 nodes) and takes one more. Capacity stops
  // doubling at 8192, so the sixth block is again 8192.
  for (int i = 513; i < 512 + 1024 + 2048 + 4096 + 8192 + 1; ++i) vek::new_btree_node(tree);
  EXPECT_EQ(block_capacities(tree), (std::vector<int>{512, 1024, 2048, 4096, 8192, 8192}));
  vek::release_btree(&tree);

  // With first argument 100000 and second argument 300, the first block holds 300 nodes.
  tree = vek::new_btree_low(100000, 300, vek::BTREE_NODE_SIZE);
  EXPECT_EQ(block_capacities(tree), std::vector<int>{300});
  vek::release_btree(&tree);
}

TEST_F(BtreeTest, LargerNodesAreReusedFromTheFreeList) {
  constexpr int kSize = 48;
  Btree* tree = vek::new_btree_low(4, 64, kSize);
  // new_btree_node_low returns the block's start and writes the node index. The lambda finds which
  // block that start belongs to and returns the node's address at index * kSize bytes into it.
  auto take = [&](int* block_index) {
    int index = -1;
    char* block = static_cast<char*>(vek::new_btree_node_low(tree, 64, kSize, &index));
    for (int b = 0; b < vek::xar_count(&tree->blocks); ++b)
      if (tree->blocks[b].nodes == block) *block_index = b;
    return block + index * kSize;
  };
  int b = -1;
  std::vector<char*> nodes;
  for (int i = 0; i < 4; ++i) nodes.push_back(take(&b));
  // Each freed node is accepted with 1. Both of them lie in the first block of 4.
  EXPECT_EQ(vek::btree_add_node_to_free_list(tree, nodes[2], kSize), 1);
  EXPECT_EQ(vek::btree_add_node_to_free_list(tree, nodes[0], kSize), 1);
  EXPECT_EQ(take(&b), nodes[0]);  // last freed first
  EXPECT_EQ(take(&b), nodes[2]);
  char* fresh = take(&b);  // the first block is used up: a block of 8 opens
  EXPECT_EQ(b, 1);
  EXPECT_EQ(block_capacities(tree), (std::vector<int>{4, 8}));
  // A node of an earlier block is found again from the last block back.
  EXPECT_EQ(vek::btree_add_node_to_free_list(tree, nodes[3], kSize), 1);
  EXPECT_EQ(take(&b), nodes[3]);
  EXPECT_EQ(b, 0);

  // Addresses that are no node handed out are refused.
  EXPECT_EQ(vek::btree_add_node_to_free_list(tree, fresh + 8, kSize), 0);
  EXPECT_EQ(vek::btree_add_node_to_free_list(tree, fresh + kSize, kSize), 0);
  int outside = 0;
  EXPECT_EQ(vek::btree_add_node_to_free_list(tree, &outside, kSize), 0);
  vek::release_btree(&tree);
}

TEST_F(BtreeTest, PlainNodesAreNeverReused) {
  Btree* tree = vek::new_btree(2);
  BtreeNode* a = vek::new_btree_node(tree);
  // With the plain node size a freed node is accepted, but free_head stays 0. The next node is
  // then the following slot, a + 1, and a is never returned again.
  EXPECT_EQ(vek::btree_add_node_to_free_list(tree, a, vek::BTREE_NODE_SIZE), 1);
  EXPECT_EQ(tree->blocks[0].free_head, 0);
  BtreeNode* b = vek::new_btree_node(tree);
  EXPECT_NE(b, a);
  EXPECT_EQ(b, a + 1);
  vek::release_btree(&tree);
}

// A node of another kind that starts with the plain node, as the red-black tree's does.
struct ColouredNode {
  BtreeNode base;
  int colour;
};

TEST_F(BtreeTest, LargerNodesGoThroughTheSameInsertionWalk) {
  // The tree sees only base, so the colour stored after it must come through insertion untouched.
  constexpr int kSize = static_cast<int>(sizeof(ColouredNode));
  Btree* tree = vek::new_btree_low(0, 6553, kSize);
  std::vector<ColouredNode*> nodes;
  // The second 20 arrives when three nodes are in, and mode 0 refuses it as equal to the first.
  for (std::intptr_t key : {50, 20, 80, 20, 65}) {
    int index = 0;
    char* block = static_cast<char*>(vek::new_btree_node_low(tree, 6553, kSize, &index));
    auto* node = reinterpret_cast<ColouredNode*>(block + index * kSize);
    node->base.data = tree_item(key);
    node->colour = 1;
    int inserted = vek::insert_node_into_btree(tree, &node->base, compare_values, 0);
    EXPECT_EQ(inserted, key == 20 && nodes.size() == 3 ? 0 : 1) << key;
    if (inserted)
      nodes.push_back(node);
    else
      EXPECT_EQ(vek::btree_add_node_to_free_list(tree, node, kSize), 1);
  }
  std::vector<std::intptr_t> order;
  for (BtreeNode* n = vek::next_btree_node(tree, nullptr, 0); n; n = vek::next_btree_node(tree, n, 0))
    order.push_back(value_of(n->data));
  EXPECT_EQ(order, (std::vector<std::intptr_t>{20, 50, 65, 80}));
  // The refused node was the one handed out again for 65.
  EXPECT_EQ(tree->blocks[0].handed_out, 4);
  for (ColouredNode* n : nodes) EXPECT_EQ(n->colour, 1);
  vek::release_btree(&tree);
}

TEST_F(BtreeTest, ReleaseGivesBackEveryBlock) {
  // live_blocks counts the allocator's live blocks. 3000 items need more node blocks than the
  // first, so the count rises.
  int before = live_blocks();
  Btree* tree = vek::new_btree(0);
  for (int i = 0; i < 3000; ++i) vek::insert_data_into_btree(tree, tree_item(i), compare_values, 0);
  EXPECT_GT(live_blocks(), before);
  // Release frees every node block and nulls the caller's pointer. Releasing that null pointer
  // again, or passing null, is also accepted.
  vek::release_btree(&tree);
  EXPECT_EQ(tree, nullptr);
  EXPECT_EQ(live_blocks(), before);
  vek::release_btree(&tree);
  vek::release_btree(nullptr);
}

TEST_F(BtreeTest, BadNodeSizesAreRefused) {
  // Node sizes 4 and 2 are refused, as are a second argument of 0 and a null tree.
  EXPECT_EQ(vek::new_btree_low(0, 8192, 4), nullptr);
  EXPECT_EQ(vek::new_btree_low(0, 0, vek::BTREE_NODE_SIZE), nullptr);
  Btree* tree = vek::new_btree(0);
  int index = -1;
  EXPECT_EQ(vek::new_btree_node_low(tree, 8192, 2, &index), nullptr);
  EXPECT_EQ(vek::new_btree_node_low(nullptr, 8192, 32, &index), nullptr);
  vek::release_btree(&tree);
}

}  // namespace
