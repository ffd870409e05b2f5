/*
 * Defines create() once and instantiates it for the four pairings of dialog class, offset and
 * announcement text that the header's aliases name, so users need only the header.
 */
#include "app/tVBMcrMgFactory.hpp"

#include <memory>

#include "app/Event.hpp"
#include "app/tVBCmpst.hpp"

template <class Dialog, unsigned long Offset, const char* CreatedIdText>
Dialog* tVBDialogFactory<Dialog, Offset, CreatedIdText>::create() {
  auto dialog = std::make_unique<Dialog>(id + Offset, IWindow::desktopWindow(), nullptr,
                                         Dialog::defaultFramingSpec(), IFrameWindow::defaultStyle(),
                                         Dialog::defaultTitle().c_str());
  dialog->enableNotification(true);
  dialog->initializePart();
  // Ownership leaves the unique_ptr only after initializePart has returned, so observers never
  // receive a dialog that a throw would then delete.
  Dialog* made = dialog.release();
  notifyObservers(newObjectCreatedId, IEventData::typed<Dialog>(made));
  return made;
}

template class tVBDialogFactory<Event, 17, kCreateEventFactoryCreated>;
template class tVBDialogFactory<tVBCompositeEvent, 34, kCreateMacroFactoryCreated>;
template class tVBDialogFactory<Event, 45, kEditEventFactoryCreated>;
template class tVBDialogFactory<tVBCompositeEvent, 62, kEditMacroFactoryCreated>;
