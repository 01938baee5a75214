// The quick sort engine and the sorts built on it, against std::sort / std::stable_sort.
#include "runtime/algo/sort.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "runtime/algo/sort_testing.h"
#include "runtime/memory/har.h"
#include "runtime/memory/xar.h"
#include "tests/support/console_capture.h"
#include "tests/support/runtime_test.h"
#include "tests/support/serious_reports.h"

namespace {

// Records sorted by key, with id left free to prove which record went where.
struct Rec {
  int key;
  int id;  // position before sorting
};

// Counts of the compare calls of the current test.
long g_compare_calls = 0;
// Any nonzero count means the engine compared an item with itself.
long g_self_calls = 0;  // calls that got the same item twice

// Every test compares through this function or a wrapper of it, so the counters see all compare
// calls.
int cmp_rec(const void* a, const void* b) {
  g_compare_calls++;
  if (a == b) g_self_calls++;
  const int x = static_cast<const Rec*>(a)->key;
  const int y = static_cast<const Rec*>(b)->key;
  return (x > y) - (x < y);
}

// The tests pass &g_compare_calls as data, so this fails if the with-data sorts alter or drop the
// pointer.
int cmp_rec_data(const void* a, const void* b, void* data) {
  EXPECT_EQ(data, &g_compare_calls);
  return cmp_rec(a, b);
}

bool key_less(const Rec& a, const Rec& b) { return a.key < b.key; }
bool key_less_ptr(const Rec* a, const Rec* b) { return a->key < b->key; }

enum class Pattern { kRandom, kSorted, kReversed, kOrganPipe, kFewDistinct, kAllEqual };

const char* pattern_name(Pattern p) {
  switch (p) {
    case Pattern::kRandom:
      return "random";
    case Pattern::kSorted:
      return "sorted";
    case Pattern::kReversed:
      return "reversed";
    case Pattern::kOrganPipe:
      return "organ-pipe";
    case Pattern::kFewDistinct:
      return "few-distinct";
    case Pattern::kAllEqual:
      return "all-equal";
  }
  return "?";
}

// Only with distinct keys is the sorted order unique, so only then can the exact items or ids be
// compared.
bool distinct_keys(Pattern p) { return p != Pattern::kFewDistinct && p != Pattern::kAllEqual; }

std::vector<Rec> make_records(Pattern p, int n, unsigned seed = 1) {
  std::vector<Rec> v(static_cast<size_t>(n));
  // The seed mixes in n, so each size gets its own but repeatable shuffle and few-distinct keys.
  std::mt19937 rng(seed + static_cast<unsigned>(n));
  std::vector<int> perm(static_cast<size_t>(n));
  std::iota(perm.begin(), perm.end(), 0);
  std::shuffle(perm.begin(), perm.end(), rng);
  for (int i = 0; i < n; i++) {
    int key = 0;
    switch (p) {
      case Pattern::kRandom:
        key = perm[static_cast<size_t>(i)];
        break;
      case Pattern::kSorted:
        key = i;
        break;
      case Pattern::kReversed:
        key = n - i;
        break;
      // Distinct keys rising to a peak in the middle, then falling.
      case Pattern::kOrganPipe:
        // For n = 6: i = 0..2 gives 0, 2, 4, then 2 * (6 - i) - 1 gives 5, 3, 1. Evens rise, odds
        // fall, and no key repeats.
        key = i < n / 2 ? 2 * i : 2 * (n - i) - 1;
        break;
      case Pattern::kFewDistinct:
        key = static_cast<int>(rng() % 4);
        break;
      case Pattern::kAllEqual:
        key = 7;
        break;
    }
    v[static_cast<size_t>(i)] = Rec{key, i};
  }
  return v;
}

// The pointers aim into v, so they hold only while v is neither resized nor destroyed.
std::vector<void*> pointers_to(std::vector<Rec>& v) {
  std::vector<void*> p;
  for (Rec& r : v) p.push_back(&r);
  return p;
}

std::vector<int> keys_of(const std::vector<void*>& p) {
  std::vector<int> k;
  for (void* q : p) k.push_back(static_cast<Rec*>(q)->key);
  return k;
}

std::vector<int> keys_of(const std::vector<Rec>& v) {
  std::vector<int> k;
  for (const Rec& r : v) k.push_back(r.key);
  return k;
}

// Both hold the same items, each once.
bool same_items(std::vector<void*> a, std::vector<void*> b) {
  // The copies are sorted by address, so the result says nothing about order, only that both hold
  // the same multiset of items.
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

std::vector<int> ids_of(const std::vector<Rec>& v) {
  std::vector<int> k;
  for (const Rec& r : v) k.push_back(r.id);
  return k;
}

const Pattern kPatterns[] = {Pattern::kRandom,    Pattern::kSorted,      Pattern::kReversed,
                             Pattern::kOrganPipe, Pattern::kFewDistinct, Pattern::kAllEqual};
// 9, 10 and 11 sit on both sides of the nine-item insertion-sort cutoff; 0 and 1 need no compare
// at all.
const int kSizes[] = {0, 1, 2, 9, 10, 11, 100, 10000};

class SortTest : public yrltest::RuntimeTest {
 protected:
  // Resets the shared counters so each test's limits count only its own compare calls.
  void SetUp() override {
    RuntimeTest::SetUp();
    g_compare_calls = 0;
    g_self_calls = 0;
  }
};

// --- the engine and its wrappers -------------------------------------------------------

void** g_access_items = nullptr;
// Hands the engine the address of slot index, so sort_pointers_access reads and swaps the items in
// place through it.
void* access_item(int index) { return &g_access_items[index]; }

// Pointer sorts: the same keys as std::sort (for distinct keys the same items), no item
// ever compared with itself (the pivot is skipped by identity), for every entry point.

TEST_F(SortTest, PointerSortsMatchStdSort) {
  for (Pattern p : kPatterns) {
    for (int n : kSizes) {
      SCOPED_TRACE(std::string(pattern_name(p)) + " n=" + std::to_string(n));
      std::vector<Rec> recs = make_records(p, n);
      std::vector<void*> expected = pointers_to(recs);
      // A stable sort gives a single expected order even with equal keys, but equal keys are
      // compared by key only below.
      std::stable_sort(expected.begin(), expected.end(), [](void* a, void* b) {
        return key_less_ptr(static_cast<Rec*>(a), static_cast<Rec*>(b));
      });
      // Form 0 is the plain sort, form 1 passes data through, and form 2 reaches the items only
      // through the access function.
      for (int form = 0; form < 3; form++) {
        std::vector<void*> items = pointers_to(recs);
        if (form == 0) vek::sort_pointers(n, cmp_rec, items.data());
        if (form == 1) vek::sort_pointers_with_data(n, cmp_rec_data, items.data(), &g_compare_calls);
        if (form == 2) {
          g_access_items = items.data();
          vek::sort_pointers_access(n, cmp_rec, access_item);
        }
        EXPECT_EQ(keys_of(items), keys_of(expected)) << "form " << form;
        if (distinct_keys(p)) {
          EXPECT_EQ(items, expected) << "form " << form;
        }
        EXPECT_TRUE(same_items(items, pointers_to(recs)));
      }
      // Checked after all three forms, so the identity skip must hold for every entry point.
      EXPECT_EQ(g_self_calls, 0);
    }
  }
}

// Counts -1, 0 and 1 must make no compare call and leave both records and pointers untouched.
TEST_F(SortTest, CountZeroOrOneCallsNoCompare) {
  std::vector<Rec> recs = make_records(Pattern::kReversed, 2);
  std::vector<void*> items = pointers_to(recs);
  yrltest::ConsoleCapture capture;
  for (int n = -1; n <= 1; n++) {
    vek::sort_pointers(n, cmp_rec, items.data());
    vek::sort_pointers_with_data(n, cmp_rec_data, items.data(), &g_compare_calls);
    // first = 1 and last = n: a single item for n = 1, and an empty or inverted range for 0 and
    // -1.
    vek::quick_sort(1, 1 + n - 1, cmp_rec, items.data());
    vek::sort_pointers_same_order(n, cmp_rec, items.data());
    vek::sort_objects(n, cmp_rec, recs.data(), sizeof(Rec));
    vek::sort_objects_same_order(n, cmp_rec, recs.data(), sizeof(Rec));
  }
  // Exactly three 'invalid input' lines for the whole loop, so every other call returns quietly.
  EXPECT_EQ(g_compare_calls, 0);
  EXPECT_EQ(ids_of(recs), (std::vector<int>{0, 1}));
  EXPECT_EQ(items, pointers_to(recs));
  // The object sorts report a negative count as their permutation does.
  EXPECT_EQ(capture.out(),
            "ORDER_ARRAY:  invalid input\nORDER_ARRAY:  invalid input\n"
            "ORDER_ARRAY:  invalid input\n");
}

// quick_sort touches [first..last] only.
TEST_F(SortTest, QuickSortSortsOnlyItsRange) {
  std::vector<Rec> recs = make_records(Pattern::kRandom, 60);
  std::vector<void*> items = pointers_to(recs);
  const std::vector<void*> before = items;
  // Both ends are inclusive, so 30 items are sorted, matching std::sort over begin + 15 to begin +
  // 45.
  vek::quick_sort(15, 44, cmp_rec, items.data());
  std::vector<void*> expected = before;
  std::sort(expected.begin() + 15, expected.begin() + 45, [](void* a, void* b) {
    return key_less_ptr(static_cast<Rec*>(a), static_cast<Rec*>(b));
  });
  EXPECT_EQ(items, expected);
}

// Ranges of up to 9 items are insertion-sorted: equal items keep their order, whatever
// the arrangement of the keys.
TEST_F(SortTest, InsertionRangeKeepsEqualItemsInOrder) {
  std::mt19937 rng(5);
  // Keys 0..2 in every size up to nine make many equal runs, and each must come out in its input
  // order.
  for (int n = 2; n <= 9; n++) {
    for (int round = 0; round < 200; round++) {
      std::vector<Rec> recs(static_cast<size_t>(n));
      for (int i = 0; i < n; i++)
        recs[static_cast<size_t>(i)] = Rec{static_cast<int>(rng() % 3), i};
      std::vector<void*> items = pointers_to(recs);
      vek::sort_pointers(n, cmp_rec, items.data());
      std::vector<void*> expected = pointers_to(recs);
      std::stable_sort(expected.begin(), expected.end(), [](void* a, void* b) {
        return key_less_ptr(static_cast<Rec*>(a), static_cast<Rec*>(b));
      });
      ASSERT_EQ(items, expected) << "n=" << n;
    }
  }
}

// --- deep inputs ---------------------------------------------------------------------

// McIlroy's adversary: a compare function that decides the keys as the sort asks, so
// that every partition is as bad as it can be. Sorting the keys it decided with a plain
// compare meets the same partitions.
struct Adversary {
  // The value decided so far for each item; items still equal to gas are undecided.
  std::vector<int> value;
  // Starts at n, above every solid value 0..n-1, so undecided items compare greater than decided
  // ones.
  int gas = 0;
  // The next value handed out when two undecided items meet. It rises by one each time.
  int solid = 0;
  // The last undecided item the sort compared, taken to be the pivot it is using.
  int candidate = 0;
  int* base = nullptr;  // items are &base[i]
};
Adversary* g_adv = nullptr;

// Items are &base[i], so pointer differences recover the item indices x and y.
int adversary_compare(const void* a, const void* b) {
  Adversary& s = *g_adv;
  const size_t x = static_cast<size_t>(static_cast<const int*>(a) - s.base);
  const size_t y = static_cast<size_t>(static_cast<const int*>(b) - s.base);
  g_compare_calls++;
  if (s.value[x] == s.gas && s.value[y] == s.gas) {
    // When both are undecided, the one taken for the pivot gets the next low value, so the pivot
    // ends up near the bottom of the range.
    s.value[x == static_cast<size_t>(s.candidate) ? x : y] = s.solid++;
  }
  if (s.value[x] == s.gas) {
    s.candidate = static_cast<int>(x);
  } else if (s.value[y] == s.gas) {
    s.candidate = static_cast<int>(y);
  }
  // Compares the current values, which stay consistent with every answer already given.
  return (s.value[x] > s.value[y]) - (s.value[x] < s.value[y]);
}

int* g_keys = nullptr;
// g_keys[p - g_keys] is just *p, so this is a plain key compare that also counts calls.
int key_compare(const void* a, const void* b) {
  g_compare_calls++;
  const int x = g_keys[static_cast<const int*>(a) - g_keys];
  const int y = g_keys[static_cast<const int*>(b) - g_keys];
  return (x > y) - (x < y);
}

// Keys decided by the adversary for an n-item sort.
std::vector<int> killer_keys(int n) {
  std::vector<int> keys(static_cast<size_t>(n));
  Adversary adv;
  // Every item starts undecided at value n.
  adv.value.assign(static_cast<size_t>(n), n);
  adv.gas = n;
  adv.base = keys.data();
  g_adv = &adv;
  std::vector<void*> items;
  for (int& k : keys) items.push_back(&k);
  // The engine under test runs the adversary, so the keys are shaped against this engine's own
  // pivot choices.
  vek::sort_pointers(n, adversary_compare, items.data());
  g_adv = nullptr;
  return adv.value;
}

struct ThreadSort {
  std::vector<void*>* items;
  VekCompare compare;
};

void* sort_thread(void* arg) {
  ThreadSort* t = static_cast<ThreadSort*>(arg);
  vek::sort_pointers(static_cast<int>(t->items->size()), t->compare, t->items->data());
  return nullptr;
}

// Sorts on a thread with a 192 KiB stack, where a recursion thousands of frames deep
// would fault.
void sort_on_small_stack(std::vector<void*>* items, VekCompare compare) {
  // t lives in this frame, and the join below returns only after the thread is done with it.
  ThreadSort t{items, compare};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 192 * 1024 = 196608 bytes.
  pthread_attr_setstacksize(&attr, 192 * 1024);
  pthread_t thread;
  // ASSERT_EQ in a void function returns at once, so a failed create skips the join and the
  // destroy.
  ASSERT_EQ(pthread_create(&thread, &attr, sort_thread, &t), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// Inputs on which the middle item is always near an extreme: plain double recursion would
// go n/2 frames deep and make n^2/4 compare calls. They sort on a small stack with
// O(n log n) calls.
TEST_F(SortTest, DeepInputsSortOnSmallStackInNLogN) {
  // n log2 n is about 100000 * 16.6 = 1.66 million, so the bound is about 6.6 million against n^2
  // / 4 = 2.5 billion.
  const int n = 100000;
  const double n_log_n = n * std::log2(static_cast<double>(n));
  for (const char* what : {"killer", "organ-pipe"}) {
    SCOPED_TRACE(what);
    g_compare_calls = 0;
    std::vector<int> keys;
    if (std::string(what) == "killer") {
      keys = killer_keys(n);
      EXPECT_LT(static_cast<double>(g_compare_calls), 4 * n_log_n);  // even while being decided
    } else {
      for (const Rec& r : make_records(Pattern::kOrganPipe, n)) keys.push_back(r.key);
    }
    g_keys = keys.data();
    std::vector<void*> items;
    for (int& k : keys) items.push_back(&k);
    // Cleared again so the limit counts only the replayed sort with the plain compare.
    g_compare_calls = 0;
    sort_on_small_stack(&items, key_compare);
    g_keys = nullptr;
    EXPECT_LT(static_cast<double>(g_compare_calls), 4 * n_log_n);
    std::vector<int> sorted_keys;
    for (void* p : items) sorted_keys.push_back(*static_cast<int*>(p));
    std::vector<int> expected = keys;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted_keys, expected);
  }
}

TEST_F(SortTest, MillionEqualKeys) {
  const int n = 1000000;
  // A million copies of key 3. The ids are all 0, so only the pointers identify the records.
  std::vector<Rec> recs(n, Rec{3, 0});
  std::vector<void*> items = pointers_to(recs);
  sort_on_small_stack(&items, cmp_rec);
  // 40 * 10^6 is roughly twice n log2 n (about 20 million); quadratic behaviour would need about
  // 10^12 calls.
  EXPECT_LT(g_compare_calls, 40L * n);  // balanced partitions: n log n, not n^2
  std::vector<void*> all = pointers_to(recs);
  // Sorting by address checks that the result is a permutation of the original pointers.
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, all);
}

// The engine makes the compare calls of plain double recursion, in the same order: the
// smaller part first, [i..last] first when [first..j] is at least as long.
std::vector<std::pair<const void*, const void*>> g_trace;
int traced_compare(const void* a, const void* b) {
  g_trace.emplace_back(a, b);
  return cmp_rec(a, b);
}

void reference_sort(int first, int last, void** a) {
  if (last - first < 9) {
    for (int k = first + 1; k <= last; k++) {
      void* item = a[k];
      int m = k;
      while (m > first && traced_compare(item, a[m - 1]) < 0) {
        a[m] = a[m - 1];
        m--;
      }
      a[m] = item;
    }
    return;
  }
  // The pivot is held by identity, so the scans below skip it instead of comparing it with itself.
  void* pivot = a[(first + last) / 2];
  int i = first;
  int j = last;
  do {
    while (a[i] != pivot && traced_compare(a[i], pivot) < 0) i++;
    while (a[j] != pivot && traced_compare(pivot, a[j]) < 0) j--;
    // Swapping and stepping both indices past the pair keeps i and j moving, even when both scans
    // stopped at once.
    if (i <= j) std::swap(a[i++], a[j--]);
  } while (i <= j);
  // Example: first = 0, last = 20, j = 12, i = 13 gives 12 >= 7, so [13..20] is sorted before
  // [0..12].
  if (j - first >= last - i) {
    if (last - i >= 1) reference_sort(i, last, a);
    if (j - first >= 1) reference_sort(first, j, a);
  } else {
    if (j - first >= 1) reference_sort(first, j, a);
    if (last - i >= 1) reference_sort(i, last, a);
  }
}

// Organ-pipe input is left out of this exact-trace check.
TEST_F(SortTest, SameCompareCallsAsDoubleRecursion) {
  for (Pattern p : {Pattern::kRandom, Pattern::kSorted, Pattern::kReversed, Pattern::kFewDistinct,
                    Pattern::kAllEqual}) {
    for (int n : {10, 11, 100, 10000}) {
      SCOPED_TRACE(std::string(pattern_name(p)) + " n=" + std::to_string(n));
      std::vector<Rec> recs = make_records(p, n, 77);
      std::vector<void*> expected_items = pointers_to(recs);
      g_trace.clear();
      reference_sort(0, n - 1, expected_items.data());
      const auto expected_trace = g_trace;
      std::vector<void*> items = pointers_to(recs);
      g_trace.clear();
      vek::sort_pointers(n, traced_compare, items.data());
      // Both the pairs and their order must match, call for call.
      EXPECT_TRUE(g_trace == expected_trace);
      EXPECT_EQ(items, expected_items);
    }
  }
  g_trace.clear();
}

// The guard against lopsided partitions leaves ordinary inputs to the plain algorithm:
// over many sizes and seeds, random, sorted, reversed and few-distinct inputs get the
// compare calls of plain double recursion through every entry point. (In simulations over
// millions of random inputs no path met more than log2(n) + 1 lopsided partitions; the
// guard lets log2(n) + 3 pass.)
int traced_compare_data(const void* a, const void* b, void* data) {
  // The tests pass &g_trace, so this fails if the pointer is lost on the way.
  EXPECT_EQ(data, &g_trace);
  return traced_compare(a, b);
}

TEST_F(SortTest, OrdinaryInputsNeverReachTheFallback) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 10000; round++) {
    // Mostly small inputs, where a path has the fewest partitions to spread its lopsided
    // ones over; every 50th larger, and that one through all three entry points.
    const bool large = round % 50 == 0;
    // n is 10..109 in most rounds and 10..2009 every 50th round, always above the insertion
    // cutoff.
    const int n = 10 + static_cast<int>(rng() % (large ? 2000u : 100u));
    const int kind = round % 8;  // 0 random, 1 sorted, 2 reversed, else few distinct keys
    // Number of distinct keys for kinds 3..7. Kinds 0..2 never read their entry.
    const unsigned distinct[] = {0, 0, 0, 2, 3, 8, 16, 100};
    std::vector<Rec> recs(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
      int key = i;
      // Shifting out the top bit keeps the random key non-negative in an int.
      if (kind == 0) key = static_cast<int>(rng() >> 1);
      if (kind == 2) key = n - i;
      if (kind >= 3) key = static_cast<int>(rng() % distinct[kind]);
      recs[static_cast<size_t>(i)] = Rec{key, i};
    }
    SCOPED_TRACE("kind " + std::to_string(kind) + " n=" + std::to_string(n));
    std::vector<void*> expected_items = pointers_to(recs);
    g_trace.clear();
    reference_sort(0, n - 1, expected_items.data());
    const auto expected_trace = g_trace;
    for (int form = 0; form < (large ? 3 : 1); form++) {
      std::vector<void*> items = pointers_to(recs);
      g_trace.clear();
      if (form == 0) vek::sort_pointers(n, traced_compare, items.data());
      if (form == 1) vek::sort_pointers_with_data(n, traced_compare_data, items.data(), &g_trace);
      if (form == 2) {
        g_access_items = items.data();
        vek::sort_pointers_access(n, traced_compare, access_item);
      }
      ASSERT_TRUE(g_trace == expected_trace) << "form " << form;
      ASSERT_EQ(items, expected_items) << "form " << form;
    }
  }
  g_trace.clear();
}

// A compare function that answers at random gives some permutation, never a fault,
// through every entry point: the access function sees every index the engine asks for,
// and the sanitizer build sees any access next to the exactly sized item arrays.
std::mt19937 g_random_answers;
// Returns -1, 0 or 1 at random, so its answers contradict each other.
int random_answer(const void*, const void*) { return static_cast<int>(g_random_answers() % 3) - 1; }
int random_answer_data(const void* a, const void* b, void*) { return random_answer(a, b); }

int g_access_count = 0;
int g_access_outside = 0;
void* spare_slot = nullptr;
// Counts any index outside 0..count-1 and returns a spare slot, so a stray index is seen without
// touching foreign memory.
void* bounded_access_item(int index) {
  if (index < 0 || index >= g_access_count) {
    g_access_outside++;
    return &spare_slot;
  }
  return &g_access_items[index];
}

TEST_F(SortTest, InconsistentCompareStaysInBounds) {
  g_random_answers.seed(11);
  for (int n : {10, 11, 12, 17, 30, 100, 5000}) {
    for (int round = 0; round < 20; round++) {
      std::vector<Rec> recs = make_records(Pattern::kRandom, n);
      const std::vector<void*> all = pointers_to(recs);
      for (int form = 0; form < 3; form++) {
        std::vector<void*> items(all.begin(), all.end());
        if (form == 0) vek::sort_pointers(n, random_answer, items.data());
        if (form == 1) vek::sort_pointers_with_data(n, random_answer_data, items.data(), nullptr);
        if (form == 2) {
          g_access_items = items.data();
          g_access_count = n;
          vek::sort_pointers_access(n, random_answer, bounded_access_item);
        }
        // Whatever the answers, the items must still be a permutation of the originals.
        ASSERT_TRUE(same_items(items, all)) << "n=" << n << " form " << form;
      }
    }
  }
  // Summed over every size, round and form, so one stray index anywhere fails the test.
  EXPECT_EQ(g_access_outside, 0);
}

// --- object sorts ----------------------------------------------------------------------

TEST_F(SortTest, ObjectSortsMatchStdSort) {
  for (Pattern p : kPatterns) {
    for (int n : kSizes) {
      SCOPED_TRACE(std::string(pattern_name(p)) + " n=" + std::to_string(n));
      const std::vector<Rec> input = make_records(p, n);
      std::vector<Rec> expected = input;
      std::stable_sort(expected.begin(), expected.end(), key_less);

      std::vector<Rec> plain = input;
      vek::sort_objects(n, cmp_rec, plain.data(), sizeof(Rec));
      EXPECT_EQ(keys_of(plain), keys_of(expected));
      if (distinct_keys(p)) {
        EXPECT_EQ(ids_of(plain), ids_of(expected));
      }
      // Sorted ids must be exactly 0..n-1: no object lost or duplicated by the moves.
      std::vector<int> ids = ids_of(plain);
      std::sort(ids.begin(), ids.end());
      EXPECT_EQ(ids, ids_of(input));  // every object once

      std::vector<Rec> with_data = input;
      // Only keys are compared here, since this form may order equal keys in any way.
      vek::sort_objects_with_data(n, cmp_rec_data, with_data.data(), sizeof(Rec), &g_compare_calls);
      EXPECT_EQ(keys_of(with_data), keys_of(expected));

      std::vector<Rec> stable = input;
      // The same-order sort must give the stable order even for few-distinct and all-equal keys.
      vek::sort_objects_same_order(n, cmp_rec, stable.data(), sizeof(Rec));
      EXPECT_EQ(ids_of(stable), ids_of(expected));

      std::vector<Rec> items_recs = input;
      std::vector<void*> items = pointers_to(items_recs);
      // Sorts the pointers stably, then reads the records in pointer order to compare ids.
      vek::sort_pointers_same_order(n, cmp_rec, items.data());
      std::vector<Rec> stable_items;
      for (void* q : items) stable_items.push_back(*static_cast<Rec*>(q));
      EXPECT_EQ(ids_of(stable_items), ids_of(expected));
    }
  }
}

// Objects larger than the stack scratch buffer, and many of them.
TEST_F(SortTest, LargeObjects) {
  // 704 bytes each, with no padding, so memcmp over the whole struct compares only written bytes.
  struct Big {
    int key;
    char payload[700];
  };
  const int n = 300;
  std::vector<Big> v(n);
  std::mt19937 rng(3);
  for (int i = 0; i < n; i++) {
    v[static_cast<size_t>(i)].key = static_cast<int>(rng() % 100000);
    // The payload is derived from the key, so memcmp also proves the payload moved with its key.
    std::memset(v[static_cast<size_t>(i)].payload, v[static_cast<size_t>(i)].key % 251, 700);
  }
  std::vector<Big> expected = v;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Big& a, const Big& b) { return a.key < b.key; });
  vek::sort_objects_same_order(
      n,
      [](const void* a, const void* b) {
        const int x = static_cast<const Big*>(a)->key;
        const int y = static_cast<const Big*>(b)->key;
        return (x > y) - (x < y);
      },
      v.data(), sizeof(Big));
  for (int i = 0; i < n; i++) {
    ASSERT_EQ(
        std::memcmp(&v[static_cast<size_t>(i)], &expected[static_cast<size_t>(i)], sizeof(Big)), 0)
        << i;
  }
}

// A compare function that itself runs a stable sort leaves the outer sort's compare
// function in place.
int cmp_nested(const void* a, const void* b) {
  // Runs a whole stable sort on each outer compare; the outer sort must still order by cmp_rec
  // afterwards.
  int inner[3] = {3, 1, 2};
  vek::sort_objects_same_order(
      3,
      [](const void* x, const void* y) {
        // Subtraction is enough for these small values.
        return *static_cast<const int*>(x) - *static_cast<const int*>(y);
      },
      inner, sizeof(int));
  EXPECT_EQ(inner[0], 1);
  return cmp_rec(a, b);
}

TEST_F(SortTest, StableSortInsideCompareFunction) {
  std::vector<Rec> recs = make_records(Pattern::kFewDistinct, 200);
  std::vector<Rec> expected = recs;
  std::stable_sort(expected.begin(), expected.end(), key_less);
  vek::sort_objects_same_order(200, cmp_nested, recs.data(), sizeof(Rec));
  EXPECT_EQ(ids_of(recs), ids_of(expected));
}

// --- order_array -----------------------------------------------------------------------

TEST_F(SortTest, OrderArrayFollowsThePointers) {
  // Sizes include 1, sizes on both sides of 12/13, and a large one, each with its own shuffled
  // permutation.
  for (int n : {1, 5, 12, 13, 5000}) {
    std::vector<Rec> recs = make_records(Pattern::kRandom, n);
    std::vector<int> perm(static_cast<size_t>(n));
    std::iota(perm.begin(), perm.end(), 0);
    std::shuffle(perm.begin(), perm.end(), std::mt19937(static_cast<unsigned>(n)));
    std::vector<void*> pointers;
    for (int k : perm) pointers.push_back(&recs[static_cast<size_t>(k)]);
    const std::vector<Rec> before = recs;
    // Afterwards slot i holds the record pointers[i] aimed at, and pointers[i] points at slot i,
    // as the loop checks.
    vek::order_array(n, recs.data(), pointers.data(), sizeof(Rec));
    for (int i = 0; i < n; i++) {
      ASSERT_EQ(recs[static_cast<size_t>(i)].id,
                before[static_cast<size_t>(perm[static_cast<size_t>(i)])].id);
      ASSERT_EQ(pointers[static_cast<size_t>(i)], &recs[static_cast<size_t>(i)]);
    }
  }
}

// Refused calls print one line and change neither the objects nor the pointers.
TEST_F(SortTest, OrderArrayRefusesBadCalls) {
  struct Case {
    const char* what;
    int count;
    int size;
    int index;    // pointer to change, -1 for none
    long offset;  // new pointer: objects + offset bytes
    const char* line;
  };
  // The record size as long, so the offsets below can be negative.
  const long rec = sizeof(Rec);
  const Case cases[] = {
      {"negative count", -1, sizeof(Rec), -1, 0, "ORDER_ARRAY:  invalid input\n"},
      {"size 0", 4, 0, -1, 0, "ORDER_ARRAY:  invalid input\n"},
      {"off a boundary", 4, sizeof(Rec), 2, rec + 1, "ORDER_ARRAY:  invalid data\n"},
      {"past the end", 4, sizeof(Rec), 3, 4 * rec, "ORDER_ARRAY:  invalid data\n"},
      {"before the start", 4, sizeof(Rec), 0, -rec, "ORDER_ARRAY:  invalid data\n"},
      {"duplicate", 4, sizeof(Rec), 1, 3 * rec, "ORDER_ARRAY:  invalid data\n"},
      {"all one object", 4, sizeof(Rec), -2, 0, "ORDER_ARRAY:  invalid data\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Rec> recs = make_records(Pattern::kRandom, 4);
    char* base = reinterpret_cast<char*>(recs.data());
    // A valid permutation (records 3, 2, 0, 1). Each case spoils it in one way.
    std::vector<void*> pointers = {base + 3 * rec, base + 2 * rec, base + 0, base + rec};
    if (c.index >= 0) pointers[static_cast<size_t>(c.index)] = base + c.offset;
    // -2 makes all four pointers aim at the first record.
    if (c.index == -2) pointers.assign(4, base);
    const std::vector<void*> pointers_before = pointers;
    const std::vector<Rec> before = recs;
    yrltest::ConsoleCapture capture;
    // Each bad case must print its line and return before any record or pointer moves.
    vek::order_array(c.count, recs.data(), pointers.data(), c.size);
    EXPECT_EQ(capture.out(), c.line);
    EXPECT_EQ(pointers, pointers_before);
    EXPECT_EQ(ids_of(recs), ids_of(before));
  }
}

// --- indexed sort ------------------------------------------------------------------------

int cmp_char(const void* a, const void* b) {
  // chars promote to int, so the difference is the compare result.
  return *static_cast<const char*>(a) - *static_cast<const char*>(b);
}

TEST_F(SortTest, SortPointersWithIndex) {
  // c sits at 0, a at 1 and b at 2, so the sorted order abc reads original positions 1, 2, 0.
  static char letters[] = "cab";
  void* items = vek::xar_alloc(3, sizeof(void*), 1);
  void** item = static_cast<void**>(items);
  for (int i = 0; i < 3; i++) item[i] = &letters[i];
  // Starting from null, the call creates the index array with one int per item.
  void* index = nullptr;
  vek::sort_pointers_with_index(3, cmp_char, item, &index);
  EXPECT_EQ(std::string({*static_cast<char*>(item[0]), *static_cast<char*>(item[1]),
                         *static_cast<char*>(item[2])}),
            "abc");
  ASSERT_EQ(vek::xar_count(&index), 3);
  const int* idx = static_cast<int*>(index);
  EXPECT_EQ(std::vector<int>(idx, idx + 3), (std::vector<int>{1, 2, 0}));
  vek::xar_free(&index);
  vek::xar_free(&items);
}

TEST_F(SortTest, SortPointersWithIndexAgainstStdSort) {
  const int n = 1000;
  std::vector<Rec> recs = make_records(Pattern::kRandom, n);
  void* items = vek::xar_alloc(n, sizeof(void*), 1);
  void** item = static_cast<void**>(items);
  for (int i = 0; i < n; i++) item[i] = &recs[static_cast<size_t>(i)];
  std::vector<void*> original(item, item + n);
  // An index array that already exists is resized and refilled.
  void* index = vek::xar_alloc(5, sizeof(int), 1);
  // A count above the array's is held to the array's.
  vek::sort_pointers_with_index(n + 50, cmp_rec, item, &index);
  ASSERT_EQ(vek::xar_count(&index), n);
  const int* idx = static_cast<int*>(index);
  for (int k = 0; k < n; k++) {
    // Random keys are a permutation of 0..n-1, so item k must have key k.
    ASSERT_EQ(static_cast<Rec*>(item[k])->key, k);
    // idx[k] names the original slot of the item now at k.
    ASSERT_EQ(item[k], original[static_cast<size_t>(idx[k])]);
  }
  vek::xar_free(&index);

  std::shuffle(item, item + n, std::mt19937(2));
  // A null index argument sorts the items and builds no index.
  vek::sort_pointers_with_index(n, cmp_rec, item, nullptr);
  for (int k = 0; k < n; k++) ASSERT_EQ(static_cast<Rec*>(item[k])->key, k);
  vek::xar_free(&items);
}

// An existing index array of another element size passes the resize guard with its
// report; the items are sorted all the same. Larger elements get each position as an
// integer of their own width, at their own stride; elements too small for an int are
// left unfilled.
TEST_F(SortTest, SortPointersWithIndexSortsWhateverTheIndexArray) {
  static char letters[] = "cab";
  // Sizes 8 and 16 are wider than an int; size 2 is narrower.
  for (int size : {8, 16, 2}) {
    SCOPED_TRACE(size);
    void* items = vek::xar_alloc(3, sizeof(void*), 1);
    void** item = static_cast<void**>(items);
    for (int i = 0; i < 3; i++) item[i] = &letters[i];
    void* index = vek::xar_alloc(1, size, 1);
    std::memset(index, 0x5A, static_cast<size_t>(size));  // stale bytes in element 0
    yrltest::SeriousReports reports;
    vek::sort_pointers_with_index(3, cmp_char, item, &index);
    EXPECT_EQ(std::string({*static_cast<char*>(item[0]), *static_cast<char*>(item[1]),
                           *static_cast<char*>(item[2])}),
              "abc");
    // One report per call, naming the index array's size against the requested 4.
    EXPECT_EQ(reports.lines(),
              (std::vector<std::string>{"xar_alloc_or_resize:  inconsistent size: old (" +
                                        std::to_string(size) +
                                        ") != request (4) - SERIOUS ERROR."}));
    int element_size = 0;
    int count = 0;
    // The index array keeps its own element size but now holds 3 elements.
    vek::xar_params(&index, &element_size, nullptr, &count, nullptr);
    EXPECT_EQ(element_size, size);
    ASSERT_EQ(count, 3);
    const unsigned char* bytes = static_cast<unsigned char*>(index);
    std::vector<std::int64_t> positions;
    std::vector<unsigned char> high_bytes;
    for (int k = 0; k < 3; k++) {
      const unsigned char* element = bytes + k * size;
      std::int64_t value = 0;
      // Reads the first min(8, size) bytes of each element as an integer.
      std::memcpy(&value, element, std::min<size_t>(sizeof value, static_cast<size_t>(size)));
      positions.push_back(value);
      for (int b = 8; b < size; b++) high_bytes.push_back(element[b]);
    }
    if (size == 2) {
      // Nothing is written into 2-byte elements: element 0 keeps its stale bytes and the other two
      // read 0.
      EXPECT_EQ(positions, (std::vector<std::int64_t>{0x5A5A, 0, 0}));
    } else {
      // Wide elements hold the same 1, 2, 0 as with int elements, and every byte past the first 8
      // is zero.
      EXPECT_EQ(positions, (std::vector<std::int64_t>{1, 2, 0}));
      EXPECT_EQ(high_bytes, std::vector<unsigned char>(static_cast<size_t>(3 * (size - 8)), 0));
    }
    vek::xar_free(&index);
    vek::xar_free(&items);
  }
}

// --- doubles and points ------------------------------------------------------------------

TEST_F(SortTest, SortDoubleMatchesStdSort) {
  for (int n : {0, 1, 2, 32, 33, 1000}) {
    std::mt19937 rng(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> dist(-1e6, 1e6);
    std::vector<double> v(static_cast<size_t>(n));
    for (double& x : v) x = dist(rng);
    // Two negative zeros. EXPECT_EQ on vectors compares with ==, so -0.0 and 0.0 count as equal
    // wherever they land.
    if (n > 4) v[3] = v[1] = -0.0;
    std::vector<double> expected = v;
    std::sort(expected.begin(), expected.end());
    vek::sort_double(n, v.data());
    EXPECT_EQ(v, expected) << n;
  }
  const double a = 1.5;
  const double b = 2.5;
  EXPECT_EQ(vek::cmp_double(&a, &b), -1);
  EXPECT_EQ(vek::cmp_double(&b, &a), 1);
  EXPECT_EQ(vek::cmp_double(&a, &a), 0);
}

TEST_F(SortTest, PointCompareWithTolerance) {
  struct Case {
    double a[3];
    double b[3];
    double tolerance;
    int expected;
  };
  // x is compared first, then y, then z; coordinates within the tolerance count as equal and pass
  // on to the next one.
  const Case cases[] = {
      {{1.0, 5, 5}, {1.005, 0, 0}, 0.01, 1},  // x within tolerance, y decides
      {{1.0, 5, 5}, {1.005, 0, 0}, 0.0, -1},  // exact
      {{1.0, 2, 3}, {1.0, 2, 3}, 0.0, 0},      {{1.0, 2, 3}, {1.009, 2.009, 2.991}, 0.01, 0},
      {{1.0, 2, 3}, {1.0, 2, 3.02}, 0.01, -1},  // z decides
      {{0.98, 9, 9}, {1.0, 0, 0}, 0.01, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vek::compare_xyz_points(c.a, c.b, c.tolerance), c.expected);
    // cmp_xyz_points takes no tolerance but keeps the one from the last compare_xyz_points call,
    // so swapping the points negates each result.
    EXPECT_EQ(vek::cmp_xyz_points(c.b, c.a), -c.expected);
  }
  // The reset forgets the tolerance.
  const double p[3] = {1.0, 0, 0};
  const double q[3] = {1.005, 0, 0};
  // Sets tolerance 0.01, under which 1.0 and 1.005 compare equal.
  vek::compare_xyz_points(p, q, 0.01);
  EXPECT_EQ(vek::cmp_xyz_points(p, q), 0);
  // After the reset the same points compare exactly, so p sorts first.
  vek::sort_testing_reset();
  EXPECT_EQ(vek::cmp_xyz_points(p, q), -1);
}

TEST_F(SortTest, SortXyzPoints) {
  const int n = 40;
  std::mt19937 rng(9);
  std::vector<double> points(3 * n);
  // Whole values 0..3 plus offsets of 0, 0.001 or 0.002, so many coordinates differ by less than
  // the 0.01 tolerance.
  for (double& x : points) x = static_cast<double>(rng() % 4) + (rng() % 3) * 0.001;
  const std::vector<double> before = points;
  auto less = [](const double* a, const double* b) { return vek::cmp_xyz_points(a, b) < 0; };

  std::vector<void*> pointers(n);
  // With a pointer array, only the pointers are ordered and the coordinates stay put.
  vek::sort_xyz_points(n, points.data(), pointers.data(), 0.01);
  EXPECT_EQ(points, before);  // the points stay where they are
  for (int i = 1; i < n; i++) {
    EXPECT_FALSE(less(static_cast<double*>(pointers[static_cast<size_t>(i)]),
                      static_cast<double*>(pointers[static_cast<size_t>(i - 1)])));
  }
  std::vector<void*> sorted_ptrs = pointers;
  std::sort(sorted_ptrs.begin(), sorted_ptrs.end());
  // Sorted by address, the pointers must name each point exactly once.
  for (int i = 0; i < n; i++)
    EXPECT_EQ(sorted_ptrs[static_cast<size_t>(i)], &points[3 * static_cast<size_t>(i)]);

  // With no pointer array the coordinate triples themselves are reordered.
  vek::sort_xyz_points(n, points.data(), nullptr, 0.01);
  for (int i = 1; i < n; i++) {
    EXPECT_FALSE(
        less(&points[3 * static_cast<size_t>(i)], &points[3 * static_cast<size_t>(i - 1)]));
  }
}

// --- segmented arrays --------------------------------------------------------------------

TEST_F(SortTest, SortHarPointersAcrossSegments) {
  for (int n : {0, 1, 100, 600000}) {
    SCOPED_TRACE(n);
    std::vector<Rec> recs = make_records(Pattern::kRandom, n);
    std::vector<void*> items = pointers_to(recs);
    // Elements are pointers, the element size the pointer sort requires.
    void* har = vek::har_alloc(sizeof(void*), 1000);
    if (n > 0) vek::har_append(&har, n, items.data());
    if (n == 600000) {
      ASSERT_GT(vek::xar_count(&har), 2);  // several segments
      // The large case goes through sort_har_pointers_ts, the others through sort_har_pointers.
      vek::sort_har_pointers_ts(har, cmp_rec);
    } else {
      vek::sort_har_pointers(har, cmp_rec);
    }
    ASSERT_EQ(vek::har_total(&har), n);
    for (int i = 0; i < n; i++) {
      // Each element is a pointer to a record, read back by its overall index.
      void* item = *static_cast<void**>(vek::har_access(&har, i, nullptr, nullptr));
      ASSERT_EQ(static_cast<Rec*>(item)->key, i);
    }
    vek::har_free(&har);
  }
  // Checked after all sorts, so the quick-access hook must not point at a freed array.
  EXPECT_EQ(vek::har_quick_access(0), nullptr);  // nothing is being sorted
}

TEST_F(SortTest, SortHarObjectsAcrossSegments) {
  struct Big {
    int key;
    int id;
    // 20000 bytes with key and id, so a segment holds few elements.
    char payload[20000 - 8];
  };
  for (Pattern p : {Pattern::kRandom, Pattern::kReversed, Pattern::kFewDistinct}) {
    for (int n : {0, 1, 50, 350}) {
      SCOPED_TRACE(std::string(pattern_name(p)) + " n=" + std::to_string(n));
      std::vector<Rec> keys = make_records(p, n);
      void* har = vek::har_alloc(sizeof(Big), 8);
      for (int i = 0; i < n; i++) {
        Big* b = static_cast<Big*>(vek::har_inflate(&har));
        b->key = keys[static_cast<size_t>(i)].key;
        b->id = i;
        // Fills the payload from the id, so the check below proves each payload moved with its
        // record.
        std::memset(b->payload, i % 251, sizeof b->payload);
      }
      if (n == 350) {
        ASSERT_GT(vek::xar_count(&har), 2);
      }
      vek::sort_har_objects(har, cmp_rec, sizeof(Big));
      std::vector<Rec> expected = keys;
      std::stable_sort(expected.begin(), expected.end(), key_less);
      std::vector<Rec> got;
      for (int i = 0; i < n; i++) {
        const Big* b = static_cast<const Big*>(vek::har_access(&har, i, nullptr, nullptr));
        // First and last payload bytes must match the id, catching partial copies of large
        // elements.
        ASSERT_EQ(b->payload[0], static_cast<char>(b->id % 251));
        ASSERT_EQ(b->payload[sizeof b->payload - 1], static_cast<char>(b->id % 251));
        got.push_back(Rec{b->key, b->id});
      }
      EXPECT_EQ(keys_of(got), keys_of(expected));
      // With equal keys the engine order among them is not fixed, so ids are compared only for
      // distinct keys.
      if (distinct_keys(p)) {
        EXPECT_EQ(ids_of(got), ids_of(expected));
      }
      vek::har_free(&har);
    }
  }
}

// A size other than the array's element size would reach past the elements: nothing
// moves.
TEST_F(SortTest, SegmentedSortsRefuseOtherElementSizes) {
  // Twelve distinct ints, in an order that any sort would change.
  const std::vector<int> values = {5, 3, 9, 1, 7, 2, 8, 6, 4, 0, 11, 10};
  void* har = vek::har_alloc(sizeof(int), 4);
  vek::har_append(&har, static_cast<int>(values.size()), values.data());
  auto contents = [&har] {
    std::vector<int> v;
    for (int i = 0; i < vek::har_total(&har); i++) {
      v.push_back(*static_cast<int*>(vek::har_access(&har, i, nullptr, nullptr)));
    }
    return v;
  };
  yrltest::SeriousReports reports;
  // The elements are 4 bytes and a pointer is 8, so the sort must refuse.
  vek::sort_har_pointers(har, cmp_rec);  // ints are not pointers
  EXPECT_EQ(contents(), values);
  // sizeof(Rec) is 8, again not the array's 4.
  vek::sort_har_objects(har, cmp_rec, sizeof(Rec));
  EXPECT_EQ(contents(), values);
  const int key = 9;
  EXPECT_EQ(vek::binary_search_har(
                [](const void* k, const void* e) {
                  return *static_cast<const int*>(k) - *static_cast<const int*>(e);
                },
                &key, har, 8, nullptr, nullptr),
            -1);
  // The array's element size comes first, the asked one second.
  const std::string sizes = ":  element size 4, not 8";
  // The search's report names binary_search_har_low, so binary_search_har reaches its size check
  // through the low form.
  EXPECT_EQ(reports.lines(),
            (std::vector<std::string>{"sort_har_pointers" + sizes, "sort_har_objects" + sizes,
                                      "binary_search_har_low" + sizes}));
  vek::har_free(&har);
}

}  // namespace
