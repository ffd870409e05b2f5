// The main window as its constructor and makeConnections leave it: its
// controls, the wiring of its 66 connections, the container records and
// the dialog factories.

#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <map>
#include <set>

#include "MainWindowFixture.hpp"

namespace {

using P = tVBMacroMgr::Part;

// Opens with no command-line file, so no database path is set and the path field starts empty.
TEST_F(MainWindowTest, IsBuiltAsStartUpExpectsIt) {
  open();
  EXPECT_EQ(window->title().str(), "DavErudaz");
  const int desktopHeight = IWindow::desktopWindow()->size().height();
  // The spec's y counts up from the bottom of the screen: the frame's bottom lies 567 pixels above
  // it and its top 474 higher, so 567 - 474 = 93 pixels below the top.
  EXPECT_EQ(tVBMacroMgr::defaultFramingSpec(), IRectangle(IPoint(179, desktopHeight - 567), ISize(441, 474)));
  // The frame stands where asked; the layer may widen it to what its grid
  // needs with the platform's fonts.
  EXPECT_EQ(window->rect().bottomLeft(), tVBMacroMgr::defaultFramingSpec().bottomLeft());
  EXPECT_EQ(window->rect().height(), 474);
  EXPECT_GE(window->rect().width(), 441);
  // 93 pixels below the top of the screen: the top of the frame around it.
  EXPECT_EQ(ui::widgetOf(*window)->frameGeometry().topLeft(), QPoint(179, 93));

  // Every control is there under its identifier; Save stands on the client
  // canvas, not on the grid.
  EXPECT_NE(ui::find(*window, IFrameWindow::clientId), nullptr);
  // Identifiers 15001 to 15014 cover every control, among them the containers 15002 and 15003 and
  // the file field 15012.
  for (unsigned long n = 1; n <= 14; ++n) EXPECT_NE(ui::find(*window, id::window + n), nullptr) << n;
  EXPECT_EQ(ui::find(*window, id::save)->parentWidget(), ui::find(*window, IFrameWindow::clientId));

  // New, Del and Edit each appear twice, once per container, so the texts are keyed by identifier.
  const std::map<unsigned long, std::string> texts{
      {id::macroNew, "New"}, {id::macroDel, "Del"}, {id::macroEdit, "Edit"}, {id::eventNew, "New"},
      {id::eventDel, "Del"}, {id::eventEdit, "Edit"}, {id::load, "Load"},    {id::save, "Save"}};
  for (const auto& [control, text] : texts)
    EXPECT_EQ(ui::findAs<QAbstractButton>(*window, control)->text().toStdString(), text) << control;

  auto* field = ui::findAs<QLineEdit>(*window, id::fileField);
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->isReadOnly());
  // The path field is read-only with a 255-character limit; without a file argument both it and
  // dbFile are empty.
  EXPECT_EQ(field->maxLength(), 255);
  EXPECT_EQ(field->text().toStdString(), "");
  EXPECT_EQ(window->dbFile(), nullptr);

  // One row per container: its identifier, its label, the header of its second column, and the
  // number that names its pop-up menu object.
  struct Container {
    unsigned long id;
    const char* title;
    const char* detail;
    unsigned long menu;
  };
  for (const Container& c : {Container{id::macros, "MacroEvents", "Description", 15074},
                             Container{id::events, "MicroEvents", "Data", 15078}}) {
    SCOPED_TRACE(c.title);
    QWidget* container = ui::find(*window, c.id);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->findChild<QLabel*>()->text().toStdString(), c.title);
    QAbstractItemModel* model = ui::viewOf(*window, c.id)->model();
    EXPECT_EQ(model->rowCount(), 0);
    // Asserted, so the header of column 1 is never asked of a model with fewer columns.
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString().toStdString(), "Name");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString().toStdString(), c.detail);

    auto* menu = container->findChild<QMenu*>(QString::number(c.menu));
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> items;
    // Every menu item, Copy, Cut and Paste in that order, starts disabled.
    for (QAction* a : menu->actions()) {
      items.push_back(a->text().toStdString());
      EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Copy", "Cut", "Paste"}));
  }
}

// The wiring against the window's table: which connections each part tells,
// in the order in which it tells them.
TEST_F(MainWindowTest, ConnectionsAreAttachedInTheTablesOrder) {
  open();
  // For each part, the connection numbers its observer list yields, in list order; a part missing
  // from the map must yield none.
  const std::map<P, std::vector<long>> expected{
      {P::eventDelButton, {0, 3, 55}},
      {P::eventNewButton, {2, 56}},
      {P::eventEditButton, {16, 37, 38}},
      {P::macroDelButton, {11, 54}},
      {P::macroNewButton, {17, 53}},
      {P::macroEditButton, {15, 18, 19}},
      {P::saveButton, {9, 14}},
      {P::loadButton, {47, 52}},
      {P::eventsContainer, {1, 12, 57, 61, 62, 63}},
      {P::macrosContainer, {10, 58, 59, 60, 64, 65}},
      {P::eventList, {1}},
      {P::macroList, {10}},
      {P::window, {8, 12, 13, 25, 34, 36, 39, 44, 48}},
      {P::createEventFactory, {4, 5, 6}},
      {P::createMacroFactory, {21, 22, 23}},
      {P::editMacroFactory, {26, 27, 28, 29}},
      {P::editEventFactory, {40, 41, 42, 46}},
      {P::newEventPointer, {7, 20, 30, 31}},
      {P::newMacroPointer, {24, 32}},
      {P::editMacroPointer, {33, 35}},
      {P::editEventPointer, {43, 45}},
      {P::fileDialog, {49, 50, 51}},
      {P::connection7, {8}},
      {P::connection18, {36}},
      {P::connection24, {25}},
      {P::connection30, {31}},
      {P::connection33, {34}},
      {P::connection37, {39}},
      {P::connection43, {44}},
  };
  std::multiset<long> attached;
  // Walks every part from window to connection43 by its integer value, so those enumerators must
  // be contiguous.
  for (int p = static_cast<int>(P::window); p <= static_cast<int>(P::connection43); ++p) {
    const P part = static_cast<P>(p);
    INotifier* notifier = window->part(part);
    ASSERT_NE(notifier, nullptr) << p;
    std::vector<long> told;
    for (IObserver* o : notifier->observerList())
      if (long n = window->connectionNumber(o); n >= 0) told.push_back(n);
    const auto it = expected.find(part);
    EXPECT_EQ(told, it == expected.end() ? std::vector<long>{} : it->second) << "part " << p;
    // Collects every number seen, with repeats, for the count below.
    attached.insert(told.begin(), told.end());
  }
  // Each connection observes one part, a link two.
  const std::set<long> links{1, 8, 10, 12, 25, 31, 34, 36, 39, 44};
  // Each of the 66 connections, 0 to 65, is seen once; a link is seen twice, for example 1 under
  // eventsContainer and eventList, 8 under window and connection7.
  for (long n = 0; n < 66; ++n) EXPECT_EQ(attached.count(n), links.count(n) ? 2u : 1u) << n;
}

TEST_F(MainWindowTest, ConnectionsHaveTheirKindsResultsAndArguments) {
  open();
  const std::set<unsigned long> links{1, 8, 10, 12, 25, 31, 34, 36, 39, 44};
  for (unsigned long n = 0; n < 66; ++n) {
    IVBConnection* c = window->connection(n);
    ASSERT_NE(c, nullptr);
    // A connection is an attribute link exactly when it is one of the ten links.
    EXPECT_EQ(dynamic_cast<IVBAttributeLink*>(c) != nullptr, links.count(n) == 1) << n;
    // Only 58 to 63 are command connections.
    EXPECT_EQ(dynamic_cast<IVBCommandConnection*>(c) != nullptr, n >= 58 && n <= 63) << n;
    if (auto* command = dynamic_cast<IVBCommandConnection*>(c)) {
      // 58 to 60 give commands 15075 to 15077 and 61 to 63 give 15079 to 15081; for n = 62 the
      // command is 15000 + 79 + 1 = 15080.
      EXPECT_EQ(command->command(), 15000 + (n <= 60 ? 75 + (n - 58) : 79 + (n - 61))) << n;
    }
  }
  // The table ends at 65; asking for 66 gives null.
  EXPECT_EQ(window->connection(66), nullptr);

  struct Result {
    unsigned long number;
    const INotificationId* id;
    const char* text;
  };
  // The seven result connections, each with the notification id its result class declares and that
  // id's text.
  for (const Result& r : {Result{7, &tVBMacroMgrConn15::actionResultId, "tVBMacroMgrConn15::actionResult"},
                          Result{18, &tVBMacroMgrConn74::actionResultId, "tVBMacroMgrConn74::actionResult"},
                          Result{24, &tVBMacroMgrConn33::actionResultId, "tVBMacroMgrConn33::actionResult"},
                          Result{30, &tVBMacroMgrConn86::actionResultId, "tVBMacroMgrConn86::actionResult"},
                          Result{33, &tVBMacroMgrConn42::actionResultId, "tVBMacroMgrConn42::actionResult"},
                          Result{37, &tVBMacroMgrConn57::actionResultId, "tVBMacroMgrConn57::actionResult"},
                          Result{43, &tVBMacroMgrConn52::actionResultId, "tVBMacroMgrConn52::actionResult"}}) {
    EXPECT_STREQ(r.id->text(), r.text);
    IVBConnection* c = window->connection(r.number);
    const INotificationId* announced = nullptr;
    // Tries both result types; if the connection is neither, announced stays null and the check
    // fails.
    if (auto* e = dynamic_cast<IVBResultConnection<tEvent*>*>(c)) announced = &e->resultId();
    if (auto* m = dynamic_cast<IVBResultConnection<tCompositeEvent*>*>(c)) announced = &m->resultId();
    EXPECT_EQ(announced, r.id) << r.number;
  }

  // Connections that take an argument, and the part it is; every other connection's argument is
  // P::none.
  const std::map<unsigned long, P> arguments{{0, P::eventsContainer}, {11, P::macrosContainer},
                                             {18, P::macrosContainer}, {27, P::window},
                                             {37, P::eventsContainer}, {42, P::window},
                                             {49, P::fileDialog},      {50, P::fileDialog}};
  for (unsigned long n = 0; n < 66; ++n) {
    const auto it = arguments.find(n);
    // wiring is read from the table itself, through the class.
    EXPECT_EQ(tVBMacroMgr::wiring(n).argument, it == arguments.end() ? P::none : it->second) << n;
  }
  // Connections 58 to 63 name the pop-up menu and act on the window.
  EXPECT_EQ(window->connection(58)->source(), window->part(P::macrosMenu));
  EXPECT_EQ(window->connection(63)->source(), window->part(P::eventsMenu));
  EXPECT_EQ(window->connection(63)->target(), window->part(P::window));
}

// The window reads the seven results through accessors named for what they
// hold; each finds its connection by class, so a table whose rows move or
// whose result types change fails here, not silently in a road.
TEST_F(MainWindowTest, ResultsAreReadByNameFromTheirOwnConnections) {
  open();
  // Maps a result connection back to its number in the table.
  auto numberOf = [&](const IObserver& c) { return window->connectionNumber(&c); };
  EXPECT_EQ(numberOf(window->resultConnection<tVBMacroMgrConn15>()), 7);
  EXPECT_EQ(numberOf(window->resultConnection<tVBMacroMgrConn74>()), 18);
  EXPECT_EQ(numberOf(window->resultConnection<tVBMacroMgrConn33>()), 24);
  EXPECT_EQ(numberOf(window->resultConnection<tVBMacroMgrConn86>()), 30);
  EXPECT_EQ(numberOf(window->resultConnection<tVBMacroMgrConn42>()), 33);
  EXPECT_EQ(numberOf(window->resultConnection<tVBMacroMgrConn57>()), 37);
  EXPECT_EQ(numberOf(window->resultConnection<tVBMacroMgrConn52>()), 43);
  // Before any road every result is null.
  for (tEvent* e : {window->builtNewEvent(), window->eventForNewDialog(), window->eventToEdit(),
                    window->builtEditedEvent()})
    EXPECT_EQ(e, nullptr);
  for (tCompositeEvent* m : {window->macroToEdit(), window->builtNewMacro(), window->builtEditedMacro()})
    EXPECT_EQ(m, nullptr);

  // A macro New and Edit: each result is the object its road made or took.
  script.then(macroDialog("M", "about"));
  ui::click(*window, id::macroNew);
  ui::pick(*window, id::macros, 0);
  // Row 0 of the container is position 1 of the macro list, which counts from 1.
  tCompositeEvent* listed = window->macroList().elementAtPosition(1);
  EXPECT_EQ(window->builtNewMacro(), listed);
  script.then(macroDialog("M2", "edited"));
  ui::click(*window, id::macroEdit);
  // The Edit took the listed macro and built a new one named M2, and the active macro carries the
  // new name.
  EXPECT_EQ(window->macroToEdit(), listed);
  ASSERT_NE(window->builtEditedMacro(), nullptr);
  EXPECT_EQ(window->builtEditedMacro()->getName().str(), "M2");
  EXPECT_EQ(window->activeCompositeEvent()->getName().str(), "M2");
}

TEST(ContainerRecords, ShowTheNameAndTheDetailTakenWhenMade) {
  tCompositeEvent macro("Tools", "Daily tools");
  // The event constructor takes the data first and the name second, so the name column shows
  // "Edit" and the detail column the command line.
  tEvent event("edit.exe -n file", "Edit", "tIndependExe", "opens the editor");
  tVBMacroMgrVBCompositeEventContainerCnrObj macroRow(macro);
  tVBMacroMgrVBEventContainerCnrObj eventRow(event);

  EXPECT_EQ(macroRow.nameColumn.str(), "Tools");
  EXPECT_EQ(macroRow.detailColumn.str(), "Daily tools");
  EXPECT_EQ(eventRow.nameColumn.str(), "Edit");
  // An event row's detail is the event's data, while a macro row's is its description.
  EXPECT_EQ(eventRow.detailColumn.str(), "edit.exe -n file");
  EXPECT_EQ(eventRow.element, &event);
  EXPECT_EQ(eventRow.iconText().str(), "Edit");
  EXPECT_EQ(eventRow.icon(), ISystemPointerHandle(ISystemPointerHandle::warning));
  EXPECT_TRUE(eventRow.isDataUpdateEnabled());
  EXPECT_TRUE(eventRow.isObserving(event));
  // The macro row observes the macro as a tEvent, the type it is reached through here.
  EXPECT_TRUE(macroRow.isObserving(static_cast<tEvent&>(macro)));

  // A setter leaves the row as it was until the record reads again.
  event.setName("Other");
  // The row keeps its copy of the name until refreshFromObject reads the event again, and the icon
  // text follows the name.
  EXPECT_EQ(eventRow.nameColumn.str(), "Edit");
  eventRow.refreshFromObject();
  EXPECT_EQ(eventRow.nameColumn.str(), "Other");
  EXPECT_EQ(eventRow.iconText().str(), "Other");

  macroRow.nameColumn = "Renamed";
  macroRow.detailColumn = "new description";
  // updateToObject writes both columns back into the macro, the other direction from
  // refreshFromObject.
  macroRow.updateToObject();
  EXPECT_EQ(macro.getName().str(), "Renamed");
  EXPECT_EQ(macro.getDescription().str(), "new description");
}

TEST(ContainerRecords, CopiesAndAssignmentsKeepTheirOwnElement) {
  tEvent first("a.exe", "A", "tEvent", "");
  tEvent second("b.exe", "B", "tEvent", "");
  tVBMacroMgrVBEventContainerCnrObj a(first);
  tVBMacroMgrVBEventContainerCnrObj b(second);
  // Assignment copies b's columns and icon text, but a keeps its own element, first, keeps
  // observing it, and does not observe second.
  a = b;
  EXPECT_EQ(a.nameColumn.str(), "B");
  EXPECT_EQ(a.detailColumn.str(), "b.exe");
  EXPECT_EQ(a.iconText().str(), "B");
  EXPECT_EQ(a.element, &first);
  EXPECT_TRUE(a.isObserving(first));
  EXPECT_FALSE(a.isObserving(second));

  // A copy points at the same element but observes nothing and has data update switched off.
  tVBMacroMgrVBEventContainerCnrObj copy(b);
  EXPECT_EQ(copy.element, &second);
  EXPECT_EQ(copy.nameColumn.str(), "B");
  EXPECT_FALSE(copy.isObserving(second));
  EXPECT_FALSE(copy.isDataUpdateEnabled());
  {
    // A record made and dropped in this scope, to show that its observation ends with it.
    tVBMacroMgrVBEventContainerCnrObj shortLived(second);
  }
  // Only b observes second: the copy never did, and shortLived stopped when it was destroyed.
  EXPECT_EQ(second.observerList().size(), 1u) << "a record stops observing when it goes";
}

class FactoryRecorder : public IObserver {
public:
  // The event data of every notification heard, in arrival order.
  std::vector<IEventData> data;
  IObserver& dispatchNotificationEvent(const INotificationEvent& event) override {
    data.push_back(event.eventData());
    return *this;
  }
};

// Checks one factory class; Dialog is the type that create() returns a pointer to.
template <class Factory>
void checkFactory(unsigned long expectedDialogId, const INotificationId& created, const char* text) {
  using Dialog = std::remove_pointer_t<decltype(std::declval<Factory&>().create())>;
  Factory factory(15000);
  // A second factory with another id leaves Factory::id at the first one's 15000.
  Factory later(20000);
  EXPECT_EQ(Factory::id, 15000u) << "the first factory of the class fixes the id";
  EXPECT_EQ(&Factory::newObjectCreatedId, &created);
  EXPECT_STREQ(created.text(), text);

  FactoryRecorder heard;
  // Attached before any create, so both creations are heard.
  heard.handleNotificationsFor(factory);
  // Each create returns a new dialog owned by the caller; the unique_ptrs delete both at the end.
  std::unique_ptr<Dialog> one(factory.create());
  std::unique_ptr<Dialog> two(factory.create());
  ASSERT_NE(one, nullptr);
  EXPECT_NE(one.get(), two.get());
  EXPECT_EQ(one->id(), expectedDialogId);
  EXPECT_TRUE(one->isEnabledForNotification());
  EXPECT_FALSE(one->isVisible()) << "the factory does not show its dialog";
  // One notification per create, in order, each carrying the dialog it made.
  ASSERT_EQ(heard.data.size(), 2u);
  EXPECT_EQ(heard.data[0].template typedPointer<Dialog>(), one.get());
  EXPECT_EQ(heard.data[1].template typedPointer<Dialog>(), two.get());
}

TEST(DialogFactories, MakeAFreshInitializedDialogEachTimeAndAnnounceIt) {
  // 15034 is the same identifier MacroDialogTest uses, and 15045 and 15062 are the event and macro
  // dialogs that the roads' Edit buttons open.
  checkFactory<tVBMacroMgrCreateEventFactory>(15017, tVBMacroMgrCreateEventFactory::newObjectCreatedId,
                                              "tVBMacroMgrCreateEventFactory::newObjectCreatedId");
  checkFactory<tVBMacroMgrCreate_MacroFactory>(15034, tVBMacroMgrCreate_MacroFactory::newObjectCreatedId,
                                               "tVBMacroMgrCreate_MacroFactory::newObjectCreatedId");
  checkFactory<tVBMacroMgrEdit_EventFactory>(15045, tVBMacroMgrEdit_EventFactory::newObjectCreatedId,
                                             "tVBMacroMgrEdit_EventFactory::newObjectCreatedId");
  checkFactory<tVBMacroMgrEdit_MacroFactory>(15062, tVBMacroMgrEdit_MacroFactory::newObjectCreatedId,
                                             "tVBMacroMgrEdit_MacroFactory::newObjectCreatedId");
}

}  // namespace

namespace {

// A focus change of one of the eight buttons switches the fly-over help on
// while that button has the focus and off when it loses it; other controls
// leave it as it is.
TEST_F(MainWindowTest, ButtonsSwitchTheFlyOverHelpWithTheirFocus) {
  open();
  // Makes the window active so that setFocus really moves the focus.
  QApplication::setActiveWindow(ui::widgetOf(*window));
  auto* fly = dynamic_cast<IVBFlyText*>(window->part(P::flyText));
  ASSERT_NE(fly, nullptr);
  // Sets the focus on a control, lets the focus events be delivered, and reports whether the focus
  // arrived, so a failed move is not mistaken for the help's state.
  auto focus = [&](unsigned long control) {
    QWidget* w = ui::find(*window, control);
    w->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    return w->hasFocus();
  };
  for (unsigned long button : {id::macroNew, id::macroDel, id::macroEdit, id::eventNew, id::eventDel, id::eventEdit,
                               id::load, id::save}) {
    SCOPED_TRACE(button);
    // Switched off first, so the help being on afterwards comes from the button's focus.
    fly->enableFlyOverHelp(false);
    ASSERT_TRUE(focus(button));
    EXPECT_TRUE(fly->isFlyOverHelpEnabled());
    ASSERT_TRUE(focus(id::macros));
    EXPECT_FALSE(fly->isFlyOverHelpEnabled()) << "the button lost the focus";
    // Switched on before a container takes the focus, to show that the container leaves it on.
    fly->enableFlyOverHelp(true);
    ASSERT_TRUE(focus(id::events));
    EXPECT_TRUE(fly->isFlyOverHelpEnabled()) << "a container's focus leaves it";
  }
}

}  // namespace
