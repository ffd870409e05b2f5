#pragma once
// The identifiers under which a part announces its own destruction.
//
// - IStandardNotifier::deleteId ("IStandardNotifier::delete") comes from the
//   notifier part's own destructor, when the rest of the object is gone.
// - windowDeleteId ("IWindow::delete", also IWindow::deleteId) comes from a
//   window at the start of its most-derived destructor, while it is whole.
//
// Whoever holds a pointer to a part that may go away (the part pointer, a
// container record) lets go on either of them.

#include "platform/core/INotifier.hpp"

struct IDeletion {
  inline static const INotificationId windowDeleteId{"IWindow::delete"};

  // True for both deletion identifiers; false for null and for any other.
  static bool isDeletion(const INotificationId* id) {
    return id == &IStandardNotifier::deleteId || id == &windowDeleteId;
  }
};
