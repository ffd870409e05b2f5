#pragma once
// The pool that owns the window's macros and events, and the sweep that
// frees those that nothing reaches any more.
//
// Putting an object in is an append to a vector: no lookup, no node per
// object. An object put in twice is kept once; the duplicates fold at the
// next sweep (or at the end), which sorts the pool by address anyway.
//
// A sweep first collects everything reachable in a tVBPoolRoots (a macro
// reached leads on to every event in its list, macros inside macros
// included, cycles too), then sorts that and the pool and walks both side
// by side, freeing each pooled object that was not reached. Objects that
// were reached but are not pooled belong to someone else and are left
// alone.

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

class tEvent;
class tCompositeEvent;

// What one sweep has found reachable.
class tVBPoolRoots {
public:
  tVBPoolRoots() = default;
  tVBPoolRoots(const tVBPoolRoots&) = delete;
  tVBPoolRoots& operator=(const tVBPoolRoots&) = delete;

  // Marks `object` as reachable; for a macro, every event in its list as
  // well, and so on through macros held by macros. Null is passed over.
  void reach(const tEvent* object);

private:
  friend class tVBObjectPool;
  void follow(const tCompositeEvent& macro);

  std::vector<const tEvent*> reached_;
  // Macros met inside other macros, each followed only once; almost always
  // empty, since the window's own macros hold plain events.
  std::unordered_set<const tCompositeEvent*> nested_;
  std::vector<const tCompositeEvent*> toFollow_;
};

class tVBObjectPool {
public:
  tVBObjectPool() = default;
  // Frees every object, each once.
  ~tVBObjectPool();
  tVBObjectPool(const tVBObjectPool&) = delete;
  tVBObjectPool& operator=(const tVBObjectPool&) = delete;

  // Takes ownership of `object` (null is passed over). Should the pool
  // have no room for it, it is freed and the error passes on.
  void add(std::unique_ptr<tEvent> object);
  // Takes ownership of every object in `objects` (none null), in their
  // order. Should the pool have no room for them, they are all freed and
  // the error passes on.
  void addAll(const std::vector<tEvent*>& objects);
  // The number of entries; an object added twice counts twice until the
  // next sweep.
  std::size_t size() const { return objects_.size(); }
  // Frees every pooled object that `roots` has not reached; the number
  // freed. Afterwards size() is the number of objects kept.
  std::size_t sweep(tVBPoolRoots& roots);

private:
  void foldDuplicates();

  std::vector<tEvent*> objects_;  // owned
  std::size_t sorted_ = 0;        // objects_ up to here are sorted and unique
};
