// Arrays, scratch storage and lists.
#include "nurbs/core/NuCtrlP1Arr.h"
#include "nurbs/core/SortItemList.h"
#include "tests/nurbs/core/Nets.h"

namespace test {
namespace {

using testing::ElementsAre;

TEST(Arr, KeepsItsStorageUntilItMustGrow) {
  const int values[] = {1, 2, 3, 4, 5, 6};
  VekIntArr array(values, 2, 3);
  EXPECT_EQ(array(1, 0), 4);
  const int* storage = array.data();
  // Both changes stay within the capacity of 6, so shrinking to 2 gives no storage back and
  // growing to 6 again must not move it.
  array.set_dim(2);
  array.set_dim(6);
  EXPECT_EQ(array.data(), storage);

  // The count is 2 when the array grows to 7, yet all six old values come through: keeping covers
  // the whole old storage, not just the counted part. The seventh element is 0, and the append
  // then makes an eighth.
  array.set_dim(2);
  array.set_dim(7, 1, /*keep=*/true);
  EXPECT_EQ(array.capacity(), 7);
  array.append(9);
  EXPECT_THAT(std::span(array), ElementsAre(1, 2, 3, 4, 5, 6, 0, 9));
}

TEST(Arr, ASizeThatCannotBeHadPanicsAndLeavesItEmpty) {
  // Starting with three points makes the emptiness below a real result, not just the state of a
  // new array.
  RecordingSink sink;
  VekNuPointArr points;
  points.set_dim(4, true, 3);
  // In 32 bits 65536 * 65536 wraps to 0. The last size fits an int as a point count, but 2^28
  // points of 4 floats take 2^32 bytes.
  for (auto [n1, n2] : {std::pair{65536, 65536}, {INT_MAX, INT_MAX}, {1 << 28, 1}}) {
    EXPECT_THROW(points.set_dim(4, true, n1, n2), std::bad_alloc);
    EXPECT_TRUE(points.empty());
  }
  EXPECT_THAT(sink.raisedBy, ElementsAre("VekArr::set_dim", "VekArr::set_dim", "VekArr::set_dim"));
  EXPECT_TRUE(sink.abort_flag);

  // The product of -2 and -2 is 4, so the signs have to be looked at before multiplying.
  points.set_dim(3, false, -2, -2);
  EXPECT_TRUE(points.empty());
}

TEST(Arr, FloatsWithinTheToleranceSortAsEqual) {
  // 1.000005 and 1 differ by less than the tolerance, so they keep their input order; a strict
  // comparison would swap them.
  const float values[] = {2, 1.000005f, -1, 1};
  VekFloatArr array(values, 4);
  static_cast<VekArr&>(array).sort();
  EXPECT_THAT(std::span(array), ElementsAre(-1, 1.000005f, 1, 2));
}

TEST(Scratch, IsMadeAnewAfterTheRegistryWasEmptied) {
  // Being static, this is one object through all three passes, so each pass after the first meets
  // a scratch whose array was deleted under it.
  static swp::Scratch<VekIntArr> scratch;
  for (int life = 0; life < 3; ++life) {
    EXPECT_EQ(scratch->capacity(), 0);
    scratch->set_dim(5);
    EXPECT_EQ(scratch->capacity(), 5);
    VekArr::static_delete();
  }
}

TEST(Scratch, SurvivesAnyFailedAllocationAndThenNeedsNone) {
  RecordingSink sink;
  const VekNuBasisBiBez net = Dice(1).net(4, 3, true);
  const auto work = [&] {
    static swp::Scratch<VekNuCtrlP1Arr> pairs;
    pairs->set_curve_surf_dim(true, 2, 1);
    auto& derivative = pairs->second<VekNuBasisBiBez>(1);
    net.deriv_uv(derivative);
    return derivative.bound();
  };
  const float expected = work();
  // Emptying the registry makes the runs below start cold, with every allocation still to be made.
  VekArr::static_delete();

  const size_t failures = failEachAllocation(
      [&] {
        try {
          work();
        } catch (const std::bad_alloc&) {
        }
      },
      [&] {
        // After each failure the same work must give the right value, which shows that no
        // half-built scratch was left behind. The registry is then emptied again for the next
        // failure.
        EXPECT_EQ(work(), expected);
        VekArr::static_delete();
      });
  EXPECT_GT(failures, 20u);

  // This run fills the scratch storage, and the watch is made only after it, so it counts just the
  // repeated run.
  work();
  const AllocationWatch warm;
  work();
  EXPECT_EQ(warm.count(), 0u);
}

TEST(CtrlPairs, KeepTheirAddressesWhenTheArrayShrinksAndGrows) {
  VekNuCtrlP1Arr pairs;
  pairs.set_curve_surf_dim(false, 3, 1);
  // Callers hold references to single pairs, so the third must stay put while the size goes from 3
  // to 1 to 5.
  const auto* third = &pairs.first<VekNuBasisUniBez>(2);
  pairs.set_curve_surf_dim(false, 1, 1);
  pairs.set_curve_surf_dim(false, 5, 1);
  EXPECT_EQ(&pairs.first<VekNuBasisUniBez>(2), third);
  EXPECT_TRUE(pairs.second<VekNuBasisUniBez>(4).empty());
}

// Reads the list forwards, and checks that it reads the same backwards.
template <class List>
std::vector<int> itemsOf(const List& list) {
  std::vector<int> forwards, backwards;
  for (const int* item : list) forwards.push_back(*item);
  // Inserting at the front undoes the backward walk, so a broken prev link or a wrong tail shows
  // up as a difference between the two vectors.
  for (auto* node = list.tail; node; node = node->prev)
    backwards.insert(backwards.begin(), *node->data);
  EXPECT_EQ(forwards, backwards);
  EXPECT_EQ(list.count, std::ssize(forwards));
  return forwards;
}

TEST(ItemList, InsertsAfterItsEqualsOrNotAtAllWhenUnique) {
  const auto byTens = [](const int* a, const int* b) {
    return VekIntArr::compare(*a / 10, *b / 10);
  };
  VekSortItemList<int> list;
  // The comparison sees tens only: 31 equals 30 and goes in behind it, and 32 is later refused as
  // unique because that group is taken.
  for (int value : {30, 50, 10, 31}) list.insert(std::make_unique<int>(value), byTens);
  EXPECT_EQ(list.insert(std::make_unique<int>(32), byTens, /*unique=*/true), nullptr);
  // This insertion ignores the order, which is why 7 stands between 10 and 30.
  list.add_after(list.head, std::make_unique<int>(7));
  EXPECT_THAT(itemsOf(list), ElementsAre(10, 7, 30, 31, 50));
  list.reverse();
  EXPECT_THAT(itemsOf(list), ElementsAre(50, 31, 30, 7, 10));
}

TEST(ItemList, SearchesRoundFromTheCursorWhichStepsOffARemovedNode) {
  int one = 1, two = 2, three = 3, absent = 4;
  VekItemList<int, swp::Items::Borrowed> list, copy;
  for (int* item : {&two, &three, &one}) list.add(item);
  list.add_first(&one);
  copy.copy(list);

  // The list is 1, 2, 3, 1 with the cursor on 2. That next gives 3 after prev gave 1 shows that
  // prev leaves the cursor alone. The search then meets the last node before the first, though
  // both hold the same address.
  list.cursor = list.head->next;
  EXPECT_EQ(list.prev(), &one);
  EXPECT_EQ(list.next(), &three);
  EXPECT_EQ(list.find(&one), list.tail);
  EXPECT_FALSE(list.remove(&absent));
  EXPECT_TRUE(list.remove(&two));
  EXPECT_EQ(list.cursor->data, &three);
  list.remove_item(list.tail);
  EXPECT_THAT(itemsOf(list), ElementsAre(1, 3));
  EXPECT_THAT(itemsOf(copy), ElementsAre(1, 2, 3, 1));
}

TEST(RangeSearch, FindsTheIntervalThatHoldsTheKey) {
  const float knots[] = {0, 0.5f, 1};
  const auto search = [&](float key, int count = 3) {
    return VekiNuBsearchRange(key, knots, count, VekFloatArr::compare);
  };
  // This key is 0.000005 below the knot 0.5, within the tolerance, so it counts as having reached
  // it. Keys past the last knot get the last one; a key before the first, or an empty range, gets
  // null.
  EXPECT_EQ(search(0.499995f), knots + 1);
  EXPECT_EQ(search(0.7f), knots + 1);
  EXPECT_EQ(search(0.2f), knots);
  EXPECT_EQ(search(1.3f), knots + 2);
  EXPECT_EQ(search(-0.2f), nullptr);
  EXPECT_EQ(search(0.5f, 0), nullptr);
}

}  // namespace
}  // namespace test
