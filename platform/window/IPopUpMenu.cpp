/*
 * Builds pop-up menus on a QMenu and a handler that pops one up over containers on context-menu
 * events. Each item is a QAction whose data holds its item identifier, and lookups scan the
 * actions for it. Choosing an item delivers a command to the owner through IWindowAccess. The
 * handler installs one ContextMenuWatcher event filter per container; each watcher is parented to
 * the container's widget, and the handler deletes any watchers still alive when it is destroyed.
 */
#include "platform/window/IPopUpMenu.hpp"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "platform/window/IContainerControl.hpp"
#include "platform/window/WindowSupport.hpp"
#include "platform/window/WindowText.hpp"

// ---- IPopUpMenu

class IPopUpMenu::Impl {
public:
  QPointer<QMenu> menu;
  IWindow* owner = nullptr;
  QPointer<QWidget> ownerWidget;

  // Linear scan where the first match wins: addText does not reject a repeated identifier, so a
  // later duplicate is unreachable here.
  QAction* item(unsigned long itemId) const {
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
      if (a->data().toULongLong() == itemId) return a;
    return nullptr;
  }
};

IPopUpMenu::IPopUpMenu(IWindow* owner, unsigned long id, const Style& style) : menu_(std::make_unique<Impl>()) {
  IWindowAccess::ensureApplication();
  auto* ownerWidget = static_cast<QWidget*>(IWindowAccess::widgetOf(owner));
  // Parented to the owner's widget, so Qt destroys it along with the owner; the QPointer then
  // reads null, which every method checks.
  menu_->menu = new QMenu(ownerWidget);
  menu_->owner = owner;
  menu_->ownerWidget = ownerWidget;
  initialize(IWindowHandle(static_cast<QWidget*>(menu_->menu.data())), id, owner, owner, IRectangle(), style);
}

IPopUpMenu::~IPopUpMenu() { announceDeletion(); }

IPopUpMenu& IPopUpMenu::addText(unsigned long itemId, const char* text) {
  QMenu* m = menu_->menu;
  if (!m) return *this;
  QAction* a = m->addAction(shownText(orEmpty(text)));
  a->setObjectName(QString::number(itemId));
  a->setData(QVariant::fromValue(static_cast<qulonglong>(itemId)));
  // A choice is a command to the owner, announced there.
  QObject::connect(a, &QAction::triggered, m, [impl = menu_.get(), itemId] {
    fromQt("a pop-up menu choice", [&] {
      // A command goes out only while the owner's widget still exists and an owner was given;
      // otherwise the choice does nothing.
      if (impl->ownerWidget && impl->owner) IWindowAccess::deliverCommand(*impl->owner, itemId);
    });
  });
  return *this;
}

IPopUpMenu& IPopUpMenu::enableItem(unsigned long itemId, bool enable) {
  if (QAction* a = menu_->item(itemId)) a->setEnabled(enable);
  return *this;
}

IPopUpMenu& IPopUpMenu::disableItem(unsigned long itemId) { return enableItem(itemId, false); }

bool IPopUpMenu::isItemEnabled(unsigned long itemId) const {
  QAction* a = menu_->item(itemId);
  // A missing item reads as disabled.
  return a && a->isEnabled();
}

IString IPopUpMenu::itemText(unsigned long itemId) const {
  QAction* a = menu_->item(itemId);
  return a ? IString(storedText(a->text())) : IString();
}

unsigned long IPopUpMenu::numberOfItems() const {
  QMenu* m = menu_->menu;
  return m ? static_cast<unsigned long>(m->actions().size()) : 0;
}

IPopUpMenu& IPopUpMenu::show(const IPoint& where) {
  QMenu* m = menu_->menu;
  QWidget* o = menu_->ownerWidget;
  // With no menu or no owner widget, nothing pops up.
  if (!m || !o) return *this;
  // Flips the lower-left y to Qt's top-down y before mapping to the screen. For example, an owner
  // 200 tall with where (10, 50) gives the local point (10, 150). popup() returns at once, unlike
  // exec().
  m->popup(o->mapToGlobal(QPoint(where.x(), o->height() - where.y())));
  return *this;
}

// ---- IVBCnrPopupMenuHandler

namespace {

// Watches one container's widget for context menu requests.
class ContextMenuWatcher : public QObject {
public:
  // The container's widget is the QObject parent, so Qt deletes the watcher together with that
  // widget.
  ContextMenuWatcher(QWidget* container, IPopUpMenu* menu)
      : QObject(container), container_(container), menu_(menu),
        menuWidget_(static_cast<QWidget*>(IWindowAccess::widget(*menu))) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only context-menu events on the watched container are handled; every other event passes on
    // by returning false.
    if (event->type() != QEvent::ContextMenu || watched != container_) return false;
    fromQt("a context menu request", [&] {
      // A null menuWidget_ means the menu has been destroyed, so menu_ must not be touched.
      if (!menuWidget_ || !container_) return;
      const QPoint at = static_cast<QContextMenuEvent*>(event)->pos();
      // Converts to lower-left coordinates against the container's height. For example, a
      // container 300 tall clicked at y 100 gives 200.
      menu_->show(IPoint(at.x(), container_->height() - at.y()));
    });
    // Returning true consumes the event, so the container's own context-menu handling does not
    // also run.
    return true;
  }

private:
  QPointer<QWidget> container_;
  IPopUpMenu* menu_;
  // Alive exactly as long as the menu object.
  QPointer<QWidget> menuWidget_;
};

}  // namespace

class IVBCnrPopupMenuHandler::Impl {
public:
  IPopUpMenu* menu = nullptr;
  struct Handled {
    IContainerControl* container;
    // Reads null once Qt has deleted the watcher along with its container.
    QPointer<ContextMenuWatcher> watcher;
  };
  std::vector<Handled> handled;
};

IVBCnrPopupMenuHandler::IVBCnrPopupMenuHandler(IPopUpMenu* menu) : handler_(std::make_unique<Impl>()) {
  handler_->menu = menu;
}

IVBCnrPopupMenuHandler::~IVBCnrPopupMenuHandler() {
  // A watcher already deleted with its container reads null here, and deleting null does nothing;
  // a deleted filter stops receiving events.
  for (auto& h : handler_->handled) delete h.watcher.data();
}

IPopUpMenu* IVBCnrPopupMenuHandler::menu() const { return handler_->menu; }

IVBCnrPopupMenuHandler& IVBCnrPopupMenuHandler::handleEventsFor(IContainerControl* container) {
  auto* w = static_cast<QWidget*>(IWindowAccess::widgetOf(container));
  // Without a container widget, a menu or a live menu widget, the call is ignored.
  if (!w || !handler_->menu || !IWindowAccess::widget(*handler_->menu)) return *this;
  // A container that already has a live watcher gets no second one. An entry whose watcher has
  // died is kept, and a fresh entry is appended.
  for (const auto& h : handler_->handled)
    if (h.container == container && h.watcher) return *this;
  auto* watcher = new ContextMenuWatcher(w, handler_->menu);
  w->installEventFilter(watcher);
  handler_->handled.push_back({container, watcher});
  return *this;
}

IVBCnrPopupMenuHandler& IVBCnrPopupMenuHandler::stopHandlingEventsFor(IContainerControl* container) {
  auto& handled = handler_->handled;
  // Deletes every watcher recorded for the container, then drops all of its entries, dead ones
  // included.
  for (auto& h : handled)
    if (h.container == container) delete h.watcher.data();
  handled.erase(std::remove_if(handled.begin(), handled.end(),
                               [container](const Impl::Handled& h) { return h.container == container; }),
                handled.end());
  return *this;
}
