#pragma once
// What the event dialog and the macro dialog do alike with their own parts
// and connections.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>

#include "platform/core/INotifier.hpp"
#include "platform/core/IVBConnection.hpp"
#include "platform/window/IButton.hpp"
#include "platform/window/IFrameWindow.hpp"
#include "platform/window/IVBFlyText.hpp"

namespace dialogkit {

// One connection as makeConnections wires it: the part it observes and the
// part its action works on.
struct Wire {
  IVBEventConnection* connection;
  INotifier* source;
  INotifier* target;
};

// Enables the notification of each part, in the order given.
inline void enableNotification(std::initializer_list<INotifier*> parts) {
  for (INotifier* part : parts) part->enableNotification(true);
}

// For each connection in order: connect source and target, then attach it
// to its source.
inline void wire(std::initializer_list<Wire> wires) {
  for (const Wire& w : wires) {
    w.connection->connect(w.source, w.target);
    w.connection->handleNotificationsFor(*w.source);
  }
}

// Detaches the connections from their sources in order, then deletes them
// in order.
template <std::size_t N>
void unwire(std::array<std::unique_ptr<IVBEventConnection>, N>& connections) {
  for (const auto& c : connections)
    if (c && c->source()) c->stopHandlingNotificationsFor(*c->source());
  for (auto& c : connections) c.reset();
}

// A connection that switches the fly-over help on while `control` has the
// input focus and off when it loses it.
inline std::unique_ptr<IVBEventConnection> flyOverSwitch(IVBFlyText* fly, IWindow* control) {
  return std::make_unique<IVBEventConnection>(IWindow::focusId,
                                              [fly, control] { fly->enableFlyOverHelp(control->hasFocus()); });
}

// The dialog's own observer part: re-announces a click of `okButton` under
// `okId` (the dialog as notifier, the click's flag and data) until the
// dialog has closed, and notes its closing in `closed`.
inline void hearOwnNotification(IFrameWindow& dialog, INotifier* okButton, const INotificationId& okId,
                                const INotificationEvent& event, bool& closed) {
  if (event.hasNotificationId(IFrameWindow::closeId) && &event.notifier() == static_cast<INotifier*>(&dialog)) {
    closed = true;
    return;
  }
  if (closed || !event.hasNotificationId(IButton::buttonClickId) || &event.notifier() != okButton) return;
  dialog.notifyObservers(INotificationEvent(okId, dialog, event.hasAttributeChanged(), event.eventData(),
                                            event.observerData()));
}

}  // namespace dialogkit
