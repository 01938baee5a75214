// Ordered search: segmented arrays against std::lower_bound, sorted insertion, intervals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/algo/sort.h"
#include "runtime/memory/har.h"
#include "runtime/memory/xar.h"
#include "tests/support/runtime_test.h"
#include "tests/support/serious_reports.h"
#include "tests/support/compare.h"

namespace {

// Large elements, so that a segment holds few of them (0x1F3FF0 / 20000 = 102).
struct Big {
  // Only the key is ever set or compared; the rest of the element exists to make each element
  // large.
  int key;
  // With a 4-byte int this makes sizeof(Big) exactly 20000, which the segment arithmetic in the
  // search test relies on.
  char payload[20000 - 4];
};

// Searches pass the key first and an element second. The (k > e) - (k < e) form gives -1, 0 or 1
// without the overflow that k - e could hit.
int cmp_key_big(const void* key, const void* element) {
  const int k = *static_cast<const int*>(key);
  const int e = static_cast<const Big*>(element)->key;
  return (k > e) - (k < e);
}

// Fixture for the segmented-array searches; make_har builds the input that each search test reads
// back.
class SortSearchTest : public yrltest::RuntimeTest {
 protected:
  // A segmented array of n Bigs with keys 0, 2, 4, ...
  void* make_har(int n) {
    void* har = vek::har_alloc(sizeof(Big), 4);
    // Each har_inflate result is used as a fresh element, and only its key is written. With n = 3
    // the keys are 0, 2 and 4.
    for (int i = 0; i < n; i++) static_cast<Big*>(vek::har_inflate(&har))->key = 2 * i;
    return har;
  }
};

TEST_F(SortSearchTest, BinarySearchHarMatchesLowerBound) {
  // 50 fits in one segment, 102 fills one exactly, 103 spills one element into a second, and 450
  // needs ceil(450 / 102) = 5 segments.
  for (int n : {0, 1, 50, 102, 103, 450}) {
    SCOPED_TRACE(n);
    void* har = make_har(n);
    if (n == 450) {
      // On a segmented array xar_count counts segments, not elements, so this checks that the
      // largest case really spans five.
      ASSERT_GE(vek::xar_count(&har), 5);
    }
    // Elements per segment, 102 here. It turns an element index into the segment and position the
    // search reports.
    const int per = 0x1F3FF0 / static_cast<int>(sizeof(Big));
    std::vector<int> keys;
    for (int i = 0; i < n; i++) keys.push_back(2 * i);
    // Keys run from below the smallest to past the largest, so every present even key and every
    // odd gap is tried. For n = 0 they are -2..1, all absent.
    for (int key = -2; key <= 2 * n + 1; key++) {
      const auto at = std::lower_bound(keys.begin(), keys.end(), key);
      const bool present = at != keys.end() && *at == key;
      // The -7 sentinels show whether the search wrote its outs. They must still hold -7 after a
      // miss.
      int segment = -7;
      int position = -7;
      const int index =
          vek::binary_search_har(cmp_key_big, &key, har, sizeof(Big), &segment, &position);
      if (present) {
        const int expected = static_cast<int>(at - keys.begin());
        ASSERT_EQ(index, expected) << key;
        // Example: index 103 lies in segment 103 / 102 = 1, at position 103 % 102 = 1.
        ASSERT_EQ(segment, expected / per) << key;
        ASSERT_EQ(position, expected % per) << key;
      } else {
        ASSERT_EQ(index, -1) << key;
        ASSERT_EQ(segment, -7) << key;  // untouched
        ASSERT_EQ(position, -7) << key;
      }
      int total = -7;
      // The low form returns 1 or 0 for found or not. Its total out is the lower_bound index
      // either way, e.g. key 5 with keys 0,2,4,6 gives 3.
      const int found = vek::binary_search_har_low(cmp_key_big, &key, har, sizeof(Big), &total,
                                                   &segment, &position);
      ASSERT_EQ(found, present ? 1 : 0) << key;
      // Where the search ended: the insertion index (the low form's outs when not found).
      if (n > 0) {
        ASSERT_EQ(total, static_cast<int>(at - keys.begin())) << key;
      }
      // Null outs are accepted, and the index is returned just the same.
      ASSERT_EQ(vek::binary_search_har(cmp_key_big, &key, har, sizeof(Big), nullptr, nullptr),
                present ? static_cast<int>(at - keys.begin()) : -1);
    }
    vek::har_free(&har);
  }
}

// A null array behaves as an empty one: nothing found and every out set to 0, the insertion point
// of an empty list.
TEST_F(SortSearchTest, BinarySearchHarLowWithoutSegments) {
  const int key = 4;
  int total = -1;
  int segment = -1;
  int position = -1;
  EXPECT_EQ(vek::binary_search_har_low(cmp_key_big, &key, nullptr, sizeof(Big), &total, &segment,
                                       &position),
            0);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(segment, 0);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(vek::binary_search_har(cmp_key_big, &key, nullptr, sizeof(Big), nullptr, nullptr), -1);
}

// Checks that insert_object keeps a list sorted and free of duplicates, round by round, against a
// std::set.
TEST_F(SortSearchTest, InsertObjectKeepsASortedSet) {
  void* list = nullptr;
  std::set<int> reference;
  std::mt19937 rng(4);
  for (int round = 0; round < 2000; round++) {
    // Values in 0..499 over 2000 rounds, so most later rounds hit a value that is already present.
    const int value = static_cast<int>(rng() % 500);
    const int count_before = vek::xar_count(&list);
    // Returns 1 when the value is already in the list and 0 when it inserts, as the reference
    // set's insert result confirms.
    const int found = vek::insert_object(&list, &value, sizeof(int), yrltest::compare_ints);
    const bool inserted = reference.insert(value).second;
    ASSERT_EQ(found, inserted ? 0 : 1);
    ASSERT_EQ(vek::xar_count(&list), count_before + (inserted ? 1 : 0));
  }
  const int* v = static_cast<const int*>(list);
  EXPECT_EQ(std::vector<int>(v, v + vek::xar_count(&list)),
            std::vector<int>(reference.begin(), reference.end()));
  vek::xar_free(&list);
}

// The search and the insert step by the array's own element size: an array of another
// one is reported and left alone.
TEST_F(SortSearchTest, InsertObjectLeavesAnArrayOfAnotherElementSize) {
  const short values[] = {1, 5, 9};
  // Builds a three-element xarray of 2-byte elements, which the 4-byte insert below must not step
  // through.
  void* list = vek::array_to_xarray(values, 3, sizeof(short), 1, nullptr);
  const int object = 3;
  yrltest::SeriousReports reports;
  // A refused insert returns 0, as an insert would, so only the report and the unchanged contents
  // tell the two apart.
  EXPECT_EQ(vek::insert_object(&list, &object, sizeof(int), yrltest::compare_ints), 0);
  EXPECT_EQ(reports.lines(), (std::vector<std::string>{
                                 "insert_object:  inconsistent size: old (2) != request (4) - "
                                 "SERIOUS ERROR."}));
  const short* v = static_cast<const short*>(list);
  EXPECT_EQ(std::vector<short>(v, v + vek::xar_count(&list)),
            std::vector<short>(values, values + 3));
  vek::xar_free(&list);
}

// search_double_gen gives k where v[k] <= x < v[k+1], -1 below v[0], and n - 1 past the end. x
// equal to the last value lands in the last interval, n - 2.
TEST_F(SortSearchTest, SearchDouble) {
  const double v[] = {0, 1, 2};
  struct Case {
    double x;
    int gen;
  };
  const Case cases[] = {{-0.5, -1}, {0, 0}, {0.5, 0}, {1, 1}, {1.5, 1}, {2, 1}, {2.5, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(vek::search_double_gen(3, v, c.x), c.gen) << c.x;
    // search_double is checked only inside [v[0], v[n-1]), where both forms must agree.
    if (c.x >= 0 && c.x < 2) {
      EXPECT_EQ(vek::search_double(3, v, c.x), c.gen) << c.x;
    }
  }
  // An empty list yields -1 and never reads the null pointer's contents.
  EXPECT_EQ(vek::search_double_gen(0, nullptr, 1.0), -1);

  // Every interval of a longer list, against upper_bound.
  std::vector<double> w;
  // 37 values from -10 to 36 * 1.5 - 10 = 44 in steps of 1.5. The quarter steps of x hit each
  // value exactly and the points between them.
  for (int i = 0; i < 37; i++) w.push_back(i * 1.5 - 10);
  for (double x = -10; x < w.back(); x += 0.25) {
    // upper_bound - 1 is the last value <= x. For x = -9 the upper bound is 1, so the interval is
    // 0.
    const int expected = static_cast<int>(std::upper_bound(w.begin(), w.end(), x) - w.begin()) - 1;
    ASSERT_EQ(vek::search_double(37, w.data(), x), expected) << x;
    ASSERT_EQ(vek::search_double_gen(37, w.data(), x), expected) << x;
  }
  // At w.back() = 44 the answer is 35, the last interval, not 36. Only beyond it does the generic
  // form return 36 = n - 1.
  EXPECT_EQ(vek::search_double_gen(37, w.data(), w.back()), 35);
  EXPECT_EQ(vek::search_double_gen(37, w.data(), w.back() + 1), 36);
}

}  // namespace
