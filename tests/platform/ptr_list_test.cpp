/*
 * Checks a list of pointers that carries its own cursor. First, Last and At place the cursor, Next
 * and Prev move it and return the item reached, and null means it stands on no node. Because the
 * fixture's Forward and Backward walk with that same cursor, tests look at the cursor before they
 * call them. RemoveCurrent takes out the node under the cursor and moves on by itself, which
 * shapes the removal loops. The items stay the property of the caller.
 */
#include "platform/shell/ptr_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts its living objects, so a delete done by the list would show in the number.
struct Counted {
  static int alive;
  int value;
  explicit Counted(int v) : value(v) { ++alive; }
  ~Counted() { --alive; }
};
int Counted::alive = 0;

// A list of the items 0..n-1 (pointers into a fixed array).
class PtrListTest : public ::testing::Test {
 protected:
  // Adds to what the list already holds, so a test that fills it again clears it first; n may be
  // at most 8.
  void Fill(int n) {
    for (int i = 0; i < n; ++i) list_.Append(&items_[i]);
  }
  int* Item(int i) { return &items_[i]; }
  // Runs until the cursor drops off the end, and so leaves it null.
  std::vector<int> Forward() {
    std::vector<int> out;
    for (void* p = list_.First(); p; p = list_.Next()) out.push_back(*static_cast<int*>(p));
    return out;
  }
  std::vector<int> Backward() {
    std::vector<int> out;
    for (void* p = list_.Last(); p; p = list_.Prev()) out.push_back(*static_cast<int*>(p));
    return out;
  }
  int items_[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  PtrList list_;
};

TEST_F(PtrListTest, AppendAndPrependKeepOrderAndTheCursor) {
  list_.Prepend(Item(1));  // on an empty list: one node, first and last
  EXPECT_EQ(list_.First(), Item(1));
  EXPECT_EQ(list_.Last(), Item(1));
  // Append returns the new number of items.
  EXPECT_EQ(list_.Append(Item(2)), 2);
  list_.Prepend(Item(0));
  EXPECT_EQ(list_.Append(Item(3)), 4);
  EXPECT_EQ(Forward(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Backward(), (std::vector<int>{3, 2, 1, 0}));
  // Also places the cursor, which the last check relies on.
  EXPECT_EQ(list_.At(1), Item(1));
  list_.Append(Item(4));
  list_.Prepend(Item(5));
  // The list is now 5, 0, 1, 2, 3, 4. The cursor belongs to a node and not to an index, so the
  // item added in front does not shift it.
  EXPECT_EQ(list_.Next(), Item(2));  // the cursor stayed on item 1
}

TEST_F(PtrListTest, AtOutOfRangeClearsTheCursor) {
  Fill(3);
  for (int index : {3, -1, 100}) {
    SCOPED_TRACE(index);
    // Puts the cursor on a real node first; otherwise the nulls below would not show that At
    // cleared it.
    list_.First();
    EXPECT_EQ(list_.At(index), nullptr);
    EXPECT_EQ(list_.Next(), nullptr);
    EXPECT_EQ(list_.Prev(), nullptr);
  }
  EXPECT_EQ(list_.At(2), Item(2));
  PtrList empty;
  EXPECT_EQ(empty.At(0), nullptr);
  EXPECT_EQ(empty.First(), nullptr);
  EXPECT_EQ(empty.Last(), nullptr);
  EXPECT_EQ(empty.RemoveCurrent(), nullptr);
}

TEST_F(PtrListTest, RemoveCurrentReturnsWhatTheCursorMovesTo) {
  struct Case {
    const char* name;
    int count;
    int remove;    // index of the removed node
    int returned;  // -1: null
    // Where the cursor went, seen by one step from it: +1 Next, -1 Prev.
    int step;
    int step_gives;  // -1: null
    std::vector<int> left;
  } cases[] = {
      {"middle", 4, 1, 2, +1, 3, {0, 2, 3}},  // cursor on 2
      {"first", 4, 0, 1, +1, 2, {1, 2, 3}},   // cursor on 1
      // The last node gives null although nodes remain; the cursor sits on
      // the new last node.
      {"last", 4, 3, -1, -1, 1, {0, 1, 2}},  // cursor on 2
      {"only", 1, 0, -1, +1, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list_.Clear();
    Fill(c.count);
    list_.At(c.remove);
    EXPECT_EQ(list_.RemoveCurrent(), c.returned < 0 ? nullptr : Item(c.returned));
    EXPECT_EQ(list_.Count(), c.count - 1);
    // One step reveals where the cursor stood, and has to be taken before Forward moves it. In the
    // case of the last node, Prev gives 1, so the cursor was on 2.
    void* stepped = c.step > 0 ? list_.Next() : list_.Prev();
    EXPECT_EQ(stepped, c.step_gives < 0 ? nullptr : Item(c.step_gives));
    EXPECT_EQ(Forward(), c.left);
    EXPECT_EQ(Backward(), std::vector<int>(c.left.rbegin(), c.left.rend()));
  }
  list_.First();
  list_.Next();
  list_.Next();
  list_.Next();  // past the end: cursor null
  EXPECT_EQ(list_.RemoveCurrent(), nullptr);
  EXPECT_EQ(list_.Count(), 0);
}

TEST_F(PtrListTest, TheRemovalLoopDropsChosenItemsInOrder) {
  Fill(8);
  std::vector<int> seen;
  for (void* p = list_.First(); p;) {
    int v = *static_cast<int*>(p);
    seen.push_back(v);
    // Removal already moves to the following item, so calling Next as well would skip one. Items
    // 0, 3, 6 and 7 go; removing 7, the last, returns null and ends the loop.
    p = (v % 3 == 0 || v == 7) ? list_.RemoveCurrent() : list_.Next();
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Forward(), (std::vector<int>{1, 2, 4, 5}));
  for (void* p = list_.First(); p;) p = list_.RemoveCurrent();
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(list_.First(), nullptr);
}

TEST(PtrList, NeverFreesItsItems) {
  Counted::alive = 0;
  std::vector<Counted*> items;
  {
    PtrList list;
    for (int i = 0; i < 5; ++i) {
      items.push_back(new Counted(i));
      list.Append(items.back());
    }
    list.First();
    list.RemoveCurrent();
    list.Clear();
    // The items are still alive after Clear, so they can be added again; the list then goes out of
    // scope with two nodes in it.
    list.Append(items[0]);
    list.Append(items[1]);
  }
  EXPECT_EQ(Counted::alive, 5);
  for (Counted* c : items) delete c;
  EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
