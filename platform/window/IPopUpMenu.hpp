#pragma once
// IPopUpMenu: a menu that pops up over its owner. Its items are numbered
// (item identifiers); choosing an enabled item delivers the command to the
// owner, which announces IWindow::commandId with an ICommandEvent whose
// command identifier is the item's. A disabled item cannot be chosen.
//
// IVBCnrPopupMenuHandler: shows a pop-up menu over a container when the
// user asks for the context menu there (right button, menu key).

#include <memory>

#include "platform/window/IWindow.hpp"

class IContainerControl;

class IPopUpMenu : public IWindow {
public:
  static constexpr Style defaultStyle() { return Style(); }

  IPopUpMenu(IWindow* owner, unsigned long id, const Style& style = defaultStyle());
  ~IPopUpMenu() override;

  // Appends an item showing `text`.
  IPopUpMenu& addText(unsigned long itemId, const char* text);
  IPopUpMenu& enableItem(unsigned long itemId, bool enable = true);
  IPopUpMenu& disableItem(unsigned long itemId);
  // False for an item that does not exist.
  bool isItemEnabled(unsigned long itemId) const;
  // "" for an item that does not exist.
  IString itemText(unsigned long itemId) const;
  unsigned long numberOfItems() const;

  // Pops the menu up at `where` (in the owner's coordinates, lower left
  // origin) and returns at once; a choice arrives later as a command.
  IPopUpMenu& show(const IPoint& where);
  using IWindow::show;

private:
  class Impl;
  std::unique_ptr<Impl> menu_;
};

class IVBCnrPopupMenuHandler {
public:
  explicit IVBCnrPopupMenuHandler(IPopUpMenu* menu);
  IVBCnrPopupMenuHandler(const IVBCnrPopupMenuHandler&) = delete;
  IVBCnrPopupMenuHandler& operator=(const IVBCnrPopupMenuHandler&) = delete;
  // Stops handling every container it still handles.
  ~IVBCnrPopupMenuHandler();

  IPopUpMenu* menu() const;
  IVBCnrPopupMenuHandler& handleEventsFor(IContainerControl* container);
  IVBCnrPopupMenuHandler& stopHandlingEventsFor(IContainerControl* container);

private:
  class Impl;
  std::unique_ptr<Impl> handler_;
};
