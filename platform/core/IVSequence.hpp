#pragma once
// IVSequence<Element>: an ordered collection (positions count from 1) that
// announces every change to its observers before the call returns. It is
// meant for pointers and owns nothing they point to.
//
// Notifications (when enabled), one per change, the sequence as notifier:
//   addedId       data: position of the new element (always the last one)
//   removedId     data: position the removed element had; later elements
//                 have moved up by one
//   replacedId    data: position of the replaced element
//   allRemovedId  data: number of elements removed (announced on every
//                 removeAll, also when the sequence was empty)
//
// Position 0 or past the end raises IPositionInvalidException; a cursor that
// designates no element raises ICursorInvalidException. Either way nothing
// has changed and nothing is announced.

#include <memory>
#include <vector>

#include "platform/core/IException.hpp"
#include "platform/core/INotifier.hpp"

// The identifiers, shared by every kind of sequence.
class IVSequenceBase : public IStandardNotifier {
public:
  inline static const INotificationId addedId{"IVSequence::added"};
  inline static const INotificationId removedId{"IVSequence::removed"};
  inline static const INotificationId replacedId{"IVSequence::replaced"};
  inline static const INotificationId allRemovedId{"IVSequence::allRemoved"};

protected:
  IVSequenceBase() = default;
};

template <class Element>
class IVSequence : public IVSequenceBase {
public:
  // A cursor designates one element of one sequence by its position.
  // It stays on that position when the sequence changes.
  class Cursor {
  public:
    explicit Cursor(const IVSequence& sequence) : sequence_(&sequence) {}

    bool setToFirst() {
      position_ = sequence_->isEmpty() ? 0 : 1;
      return isValid();
    }
    bool setToLast() {
      position_ = sequence_->numberOfElements();
      return isValid();
    }
    // From the last element the cursor becomes invalid.
    bool setToNext() {
      check();
      position_ = position_ < sequence_->numberOfElements() ? position_ + 1 : 0;
      return isValid();
    }
    bool isValid() const { return position_ >= 1 && position_ <= sequence_->numberOfElements(); }
    void invalidate() { position_ = 0; }
    const Element& element() const { return sequence_->elementAt(*this); }
    // The position designated, 0 when invalid.
    unsigned long position() const { return isValid() ? position_ : 0; }
    bool isFor(const IVSequence& sequence) const { return sequence_ == &sequence; }

  private:
    friend class IVSequence;
    void check() const {
      if (!isValid()) throw ICursorInvalidException();
    }
    const IVSequence* sequence_;
    unsigned long position_ = 0;
  };

  IVSequence() = default;
  ~IVSequence() override = default;

  unsigned long numberOfElements() const { return static_cast<unsigned long>(elements_.size()); }
  bool isEmpty() const { return elements_.empty(); }

  // Appends; returns true (a sequence takes every element).
  bool addAsLast(const Element& element) {
    elements_.push_back(element);
    notifyObservers(addedId, IEventData(numberOfElements()));
    return true;
  }
  // Appends and sets `cursor` to the new element.
  bool addAsLast(const Element& element, Cursor& cursor) {
    checkOwn(cursor);
    elements_.push_back(element);
    cursor.position_ = numberOfElements();
    notifyObservers(addedId, IEventData(numberOfElements()));
    return true;
  }
  bool add(const Element& element) { return addAsLast(element); }
  bool add(const Element& element, Cursor& cursor) { return addAsLast(element, cursor); }

  void removeAll() {
    const unsigned long count = numberOfElements();
    elements_.clear();
    notifyObservers(allRemovedId, IEventData(count));
  }

  void removeAtPosition(unsigned long position) {
    checkPosition(position);
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(position - 1));
    notifyObservers(removedId, IEventData(position));
  }

  const Element& elementAtPosition(unsigned long position) const {
    checkPosition(position);
    return elements_[position - 1];
  }

  const Element& elementAt(const Cursor& cursor) const {
    checkOwn(cursor);
    cursor.check();
    return elements_[cursor.position_ - 1];
  }

  // Puts `element` in place of the element under `cursor`.
  void replaceAt(const Cursor& cursor, const Element& element) {
    checkOwn(cursor);
    cursor.check();
    const unsigned long position = cursor.position_;
    elements_[position - 1] = element;
    notifyObservers(replacedId, IEventData(position));
  }

  // Sets `cursor` to `position`; an invalid position leaves it unchanged.
  void setToPosition(unsigned long position, Cursor& cursor) const {
    checkOwn(cursor);
    checkPosition(position);
    cursor.position_ = position;
  }

  std::unique_ptr<Cursor> newCursor() const { return std::make_unique<Cursor>(*this); }

private:
  void checkPosition(unsigned long position) const {
    if (position < 1 || position > numberOfElements()) throw IPositionInvalidException();
  }
  void checkOwn(const Cursor& cursor) const {
    if (!cursor.isFor(*this)) throw ICursorInvalidException("The cursor belongs to another collection.");
  }

  std::vector<Element> elements_;
};
