/*
 * Tests of IVSequence<int*>: an ordered list addressed by positions from 1, walked with cursors,
 * which throws on bad positions and cursors and announces each change to observers. Mirror
 * rebuilds its own copy of the list from the notifications alone, using the position carried in
 * each event's data. Comparing Mirror::items with contents() after a series of changes therefore
 * checks that the announcements were enough to follow the sequence. The fixture enables
 * notification in SetUp because a sequence that is not enabled sends nothing, as the last test
 * shows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/IVSequence.hpp"

namespace {

using Seq = IVSequence<int*>;

// Keeps a copy of the sequence that it builds from the notifications only,
// the way a view bound to the sequence follows it.
class Mirror : public IObserver {
public:
  // Mirror attaches itself in its constructor, so it must exist before the changes it is meant to
  // follow.
  explicit Mirror(Seq& seq) : seq_(seq) { handleNotificationsFor(seq); }
  std::vector<int*> items;
  std::vector<std::string> log;

  IObserver& dispatchNotificationEvent(const INotificationEvent& e) override {
    EXPECT_EQ(&e.notifier(), &seq_);
    if (!e.notificationId()) {
      ADD_FAILURE() << "a sequence announced a notification without identifier";
      return *this;
    }
    // The event data holds a 1-based position, so the vector index used below is p - 1.
    const unsigned long p = e.eventData().asUnsignedLong();
    log.push_back(std::string(e.notificationId()->text()) + " " + std::to_string(p));
    if (e.hasNotificationId(Seq::addedId)) {
      // Reading the element back from the sequence only works because "added" is sent after the
      // element is in place.
      items.insert(items.begin() + static_cast<long>(p - 1), seq_.elementAtPosition(p));
    } else if (e.hasNotificationId(Seq::removedId)) {
      // On "removed" the element is already gone, so only its position is used.
      items.erase(items.begin() + static_cast<long>(p - 1));
    } else if (e.hasNotificationId(Seq::replacedId)) {
      items[p - 1] = seq_.elementAtPosition(p);
    } else if (e.hasNotificationId(Seq::allRemovedId)) {
      items.clear();
    } else {
      ADD_FAILURE() << "unexpected notification " << e.notificationId()->text();
    }
    return *this;
  }

private:
  Seq& seq_;
};

// contents walks a cursor from the first element until it becomes invalid, giving the elements in
// position order.
std::vector<int*> contents(const Seq& s) {
  std::vector<int*> out;
  Seq::Cursor c(s);
  for (c.setToFirst(); c.isValid(); c.setToNext()) out.push_back(c.element());
  return out;
}

class IVSequenceTest : public testing::Test {
protected:
  int a = 1, b = 2, c = 3, d = 4;
  Seq seq;
  void SetUp() override { seq.enableNotification(); }
};

TEST_F(IVSequenceTest, IdentifiersAreDistinctAndNamed) {
  const INotificationId* ids[] = {&Seq::addedId, &Seq::removedId, &Seq::replacedId, &Seq::allRemovedId};
  for (auto* x : ids) {
    EXPECT_NE(std::string(x->text()), "");
    for (auto* y : ids)
      if (x != y) {
        EXPECT_FALSE(*x == *y);
      }
  }
  // Every kind of sequence shares them.
  EXPECT_EQ(&IVSequence<char*>::addedId, &Seq::addedId);
}

TEST_F(IVSequenceTest, PositionsCountFromOne) {
  seq.addAsLast(&a);
  // add() is called between two addAsLast calls and the result is a, b, c, so here add() appends.
  seq.add(&b);
  seq.addAsLast(&c);
  EXPECT_EQ(seq.numberOfElements(), 3u);
  EXPECT_EQ(seq.elementAtPosition(1), &a);
  EXPECT_EQ(seq.elementAtPosition(3), &c);
  EXPECT_EQ(contents(seq), (std::vector<int*>{&a, &b, &c}));

  auto cursor = seq.newCursor();
  seq.setToPosition(2, *cursor);
  EXPECT_EQ(cursor->element(), &b);
  EXPECT_EQ(cursor->position(), 2u);
  // From position 2 the first setToNext() reaches 3 and returns true. The second moves past the
  // end and returns false, so the && is false.
  EXPECT_FALSE(cursor->setToNext() && cursor->setToNext());  // from 3, past the end
  EXPECT_FALSE(cursor->isValid());
}

TEST_F(IVSequenceTest, EveryChangeIsAnnouncedOnceWithItsPosition) {
  Mirror m(seq);
  seq.addAsLast(&a);
  seq.addAsLast(&b);
  seq.addAsLast(&c);
  // Removing position 2 from a, b, c leaves a, c. Replacing at position 2 then gives a, d.
  seq.removeAtPosition(2);
  Seq::Cursor cur(seq);
  seq.setToPosition(2, cur);
  seq.replaceAt(cur, &d);
  EXPECT_EQ(m.items, (std::vector<int*>{&a, &d}));
  EXPECT_EQ(m.items, contents(seq));
  seq.removeAll();
  // Emptying an empty sequence is announced too: a view redraws on it.
  seq.removeAll();
  // allRemoved carries the count before emptying: 2 for the first call and 0 for the second.
  EXPECT_EQ(m.log, (std::vector<std::string>{"IVSequence::added 1", "IVSequence::added 2", "IVSequence::added 3",
                                             "IVSequence::removed 2", "IVSequence::replaced 2",
                                             "IVSequence::allRemoved 2", "IVSequence::allRemoved 0"}));
  EXPECT_TRUE(m.items.empty());
  EXPECT_TRUE(seq.isEmpty());
  // Reading does not announce.
  seq.addAsLast(&a);
  m.log.clear();
  (void)seq.elementAtPosition(1);
  (void)contents(seq);
  EXPECT_TRUE(m.log.empty());
}

TEST_F(IVSequenceTest, InvalidPositionsAndCursorsChangeNothing) {
  Mirror m(seq);
  seq.addAsLast(&a);
  seq.addAsLast(&b);
  m.log.clear();
  Seq::Cursor cur(seq);
  seq.setToPosition(1, cur);

  // Position 0, one past the count (3), and the largest unsigned long are all rejected.
  for (unsigned long p : {0ul, 3ul, static_cast<unsigned long>(-1)}) {
    SCOPED_TRACE(p);
    EXPECT_THROW(seq.elementAtPosition(p), IPositionInvalidException);
    EXPECT_THROW(seq.removeAtPosition(p), IPositionInvalidException);
    EXPECT_THROW(seq.setToPosition(p, cur), IPositionInvalidException);
    EXPECT_EQ(cur.position(), 1u);  // the cursor stays where it was
  }
  // A cursor that was never set to a position is invalid.
  Seq::Cursor invalid(seq);
  EXPECT_THROW(seq.replaceAt(invalid, &c), ICursorInvalidException);
  EXPECT_THROW(invalid.element(), ICursorInvalidException);
  EXPECT_THROW(invalid.setToNext(), ICursorInvalidException);

  Seq other;
  other.addAsLast(&c);
  // A valid cursor that belongs to another sequence is still rejected by this one.
  Seq::Cursor foreign(other);
  foreign.setToFirst();
  EXPECT_THROW(seq.replaceAt(foreign, &c), ICursorInvalidException);
  EXPECT_THROW(seq.elementAt(foreign), ICursorInvalidException);

  // Both kinds are IExceptions, which is what the window's handlers catch.
  EXPECT_THROW(seq.removeAtPosition(0), IException);

  EXPECT_EQ(contents(seq), (std::vector<int*>{&a, &b}));
  EXPECT_TRUE(m.log.empty());
}

TEST_F(IVSequenceTest, CursorOnARemovedTailBecomesInvalid) {
  seq.addAsLast(&a);
  seq.addAsLast(&b);
  Seq::Cursor cur(seq);
  cur.setToLast();
  // The cursor pointed at position 2. Removing that position leaves it invalid rather than moved
  // to a neighbour.
  seq.removeAtPosition(2);
  EXPECT_FALSE(cur.isValid());
  EXPECT_THROW(seq.replaceAt(cur, &c), ICursorInvalidException);
  EXPECT_EQ(contents(seq), (std::vector<int*>{&a}));
}

TEST_F(IVSequenceTest, AnObserverMayChangeTheSequenceItHears) {
  // Emptying in answer to an addition: the second announcement follows the
  // first, and the state is consistent when each arrives.
  Mirror m(seq);
  // Emptier is attached after Mirror. On the second addition Mirror hears "added 2" first, then
  // Emptier calls removeAll(), and Mirror hears "allRemoved" next, so its copy ends empty as well.
  struct Emptier : IObserver {
    Seq& s;
    explicit Emptier(Seq& s) : s(s) { handleNotificationsFor(s); }
    IObserver& dispatchNotificationEvent(const INotificationEvent& e) override {
      if (e.hasNotificationId(Seq::addedId) && s.numberOfElements() == 2) s.removeAll();
      return *this;
    }
  } emptier(seq);
  seq.addAsLast(&a);
  seq.addAsLast(&b);
  EXPECT_TRUE(seq.isEmpty());
  EXPECT_TRUE(m.items.empty());
}

TEST_F(IVSequenceTest, DisabledSequenceIsSilent) {
  // quiet is not enabled, unlike the fixture's seq, so it sends no notifications.
  Seq quiet;
  Mirror m(quiet);
  quiet.addAsLast(&a);
  quiet.removeAll();
  EXPECT_TRUE(m.log.empty());
}

}  // namespace
