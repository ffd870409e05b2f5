#pragma once
// The main window's four dialog factories.

#include "platform/core/INotifier.hpp"

class Event;
class tVBCompositeEvent;

// Dialog factories: each create() makes a fresh dialog (identifier: the
// class's id + Offset, on the desktop, no owner, the dialog's default
// rectangle, style and title), enables its notification, runs its
// initializePart and announces newObjectCreatedId with the dialog as data
// (IEventData::typed<Dialog>). The factory keeps no pointer to the dialog:
// whoever hears the announcement takes it over. A dialog whose
// initializePart fails is deleted before the error leaves create().
//
// `id` is class-wide: 0 until the first factory of the class is made, then
// that factory's window identifier.
template <class Dialog, unsigned long Offset, const char* CreatedIdText>
class tVBDialogFactory : public IStandardNotifier {
public:
  inline static unsigned long id = 0;
  inline static const INotificationId newObjectCreatedId{CreatedIdText};

  explicit tVBDialogFactory(unsigned long windowId) {
    enableNotification(true);
    if (id == 0) id = windowId;
  }
  ~tVBDialogFactory() override { disableNotification(); }

  Dialog* create();
};

inline constexpr char kCreateEventFactoryCreated[] = "tVBMacroMgrCreateEventFactory::newObjectCreatedId";
inline constexpr char kCreateMacroFactoryCreated[] = "tVBMacroMgrCreate_MacroFactory::newObjectCreatedId";
inline constexpr char kEditEventFactoryCreated[] = "tVBMacroMgrEdit_EventFactory::newObjectCreatedId";
inline constexpr char kEditMacroFactoryCreated[] = "tVBMacroMgrEdit_MacroFactory::newObjectCreatedId";
using tVBMacroMgrCreateEventFactory = tVBDialogFactory<Event, 17, kCreateEventFactoryCreated>;
using tVBMacroMgrCreate_MacroFactory = tVBDialogFactory<tVBCompositeEvent, 34, kCreateMacroFactoryCreated>;
using tVBMacroMgrEdit_EventFactory = tVBDialogFactory<Event, 45, kEditEventFactoryCreated>;
using tVBMacroMgrEdit_MacroFactory = tVBDialogFactory<tVBCompositeEvent, 62, kEditMacroFactoryCreated>;
