#pragma once
// What the window layer's sources share, without Qt: access to the widget
// behind a window (a QWidget* behind void*), the way back from a widget to
// its window, and the guard at every entry from Qt into the layer.

#include <exception>
#include <utility>

#include "platform/window/IWindow.hpp"

struct IWindowAccess {
  // The QWidget* of `window` as void* (null once destroyed).
  static void* widget(const IWindow& window) { return window.handle().asPointer(); }
  // The same for a window that may be null.
  static void* widgetOf(const IWindow* window) { return window ? window->handle().asPointer() : nullptr; }
  // The window whose widget is `widget` or, failing that, the nearest
  // ancestor within the same top-level widget; null when none.
  static IWindow* windowOf(void* widget);
  // Announces IWindow::commandId on `owner` with an ICommandEvent.
  static void deliverCommand(IWindow& owner, unsigned long commandId);
  // The style the window was made with.
  static IWindowStyle styleOf(const IWindow& window);
  // Makes sure a QApplication exists and the layer is hooked into it.
  static void ensureApplication();
  // Deletes `window` soon (after the running event), unless it is deleted
  // before.
  static void deleteSoon(IWindow& window);
  // Deletes every window waiting in deleteSoon now.
  static void deletePending();
};

// A text for Qt: null counts as empty.
inline const char* orEmpty(const char* text) { return text ? text : ""; }

// Writes an exception that reached the boundary to Qt to standard error.
void reportEscapedException(const char* where, const char* what) noexcept;

// Runs `action` for an entry from Qt: nothing thrown inside goes on into Qt.
template <class F>
void fromQt(const char* where, F&& action) noexcept {
  try {
    std::forward<F>(action)();
  } catch (const std::exception& e) {
    reportEscapedException(where, e.what());
  } catch (...) {
    reportEscapedException(where, "an exception of unknown type");
  }
}
