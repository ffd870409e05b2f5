/*
 * Owns heap-allocated events and macros in a vector of raw pointers and frees those that a
 * tVBPoolRoots has not reached. tVBPoolRoots::reach records each root and walks macro event lists
 * with an explicit stack, using nested_ so that an inner macro is followed only once.
 * tVBObjectPool keeps objects_ sorted and without duplicates up to sorted_. foldDuplicates sorts
 * only the tail added since the last sweep and merges it in. sweep then walks the sorted roots and
 * the sorted pool side by side.
 */
#include "app/tVBPool.hpp"

#include <algorithm>
#include <functional>
#include <typeinfo>

#include "model/tCmpstvn.hpp"
#include "model/tEvent.hpp"

namespace {

// Nearly every object is a plain event; only the rest need the slower cast.
const tCompositeEvent* asMacro(const tEvent* object) {
  if (typeid(*object) == typeid(tEvent)) return nullptr;
  return dynamic_cast<const tCompositeEvent*>(object);
}

// Dropping repeats here means the sweep's forward walk meets each reached address once, even if
// reach recorded it from several macros.
void sortByAddress(std::vector<const tEvent*>& objects) {
  std::sort(objects.begin(), objects.end(), std::less<const tEvent*>());
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
}

}  // namespace

void tVBPoolRoots::reach(const tEvent* object) {
  if (!object) return;
  reached_.push_back(object);
  if (const tCompositeEvent* macro = asMacro(object)) {
    follow(*macro);
    while (!toFollow_.empty()) {
      const tCompositeEvent* next = toFollow_.back();
      toFollow_.pop_back();
      follow(*next);
    }
  }
}

void tVBPoolRoots::follow(const tCompositeEvent& macro) {
  for (const tEvent* event : macro.events()) {
    if (!event) continue;
    reached_.push_back(event);
    if (const tCompositeEvent* inner = asMacro(event))
      if (nested_.insert(inner).second) toFollow_.push_back(inner);
  }
}

tVBObjectPool::~tVBObjectPool() {
  foldDuplicates();
  for (tEvent* object : objects_) delete object;
}

void tVBObjectPool::add(std::unique_ptr<tEvent> object) {
  if (!object) return;
  // The pointer is pushed before release, so if push_back throws, the unique_ptr still owns the
  // object and frees it.
  objects_.push_back(object.get());
  object.release();
}

void tVBObjectPool::addAll(const std::vector<tEvent*>& objects) {
  try {
    objects_.insert(objects_.end(), objects.begin(), objects.end());
  } catch (...) {
    for (tEvent* object : objects) delete object;
    throw;
  }
}

// Sorts by address and keeps each object once. What the last sweep kept is
// sorted already; only the objects added since need sorting.
void tVBObjectPool::foldDuplicates() {
  const std::less<tEvent*> before;
  const auto added = objects_.begin() + static_cast<std::ptrdiff_t>(std::min(sorted_, objects_.size()));
  std::sort(added, objects_.end(), before);
  // Merging the two sorted runs puts any object added a second time next to its earlier copy, so
  // unique removes it.
  std::inplace_merge(objects_.begin(), added, objects_.end(), before);
  objects_.erase(std::unique(objects_.begin(), objects_.end()), objects_.end());
  sorted_ = objects_.size();
}

std::size_t tVBObjectPool::sweep(tVBPoolRoots& roots) {
  std::vector<const tEvent*>& reached = roots.reached_;
  sortByAddress(reached);
  foldDuplicates();

  // Both sorted by address: one pass keeps what was reached.
  const std::less<const tEvent*> before;
  auto r = reached.begin();
  std::size_t kept = 0;
  std::size_t freed = 0;
  for (tEvent* object : objects_) {
    while (r != reached.end() && before(*r, object)) ++r;
    if (r != reached.end() && *r == object) {
      objects_[kept++] = object;
    } else {
      delete object;
      ++freed;
    }
  }
  // Kept objects were compacted in place in address order, so the whole pool counts as sorted
  // again.
  objects_.resize(kept);
  sorted_ = kept;
  return freed;
}
