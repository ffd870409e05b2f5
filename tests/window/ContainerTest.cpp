/*
 * Tests IVBContainerControl showing Item elements of an IVSequence through Record objects, in a
 * titled details view with two string columns, read back through the QTreeView inside the
 * container's widget. Each Record copies its item's texts when it is made and in
 * refreshFromObject, observes its item, and counts itself in Record::made. The fixture builds the
 * container in a frame and makes six items a to f, which it owns and deletes; rows(), click() and
 * clickAt() read and drive the view. The tests cover how the rows follow list changes, selection
 * and enter announcements, pop-up commands, and the order in which the parts are deleted.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <string>
#include <vector>

#include "platform/core/ICommandEvent.hpp"
#include "platform/window/ICanvas.hpp"
#include "platform/window/IContainerControl.hpp"
#include "platform/window/IFrameWindow.hpp"
#include "platform/window/IPopUpMenu.hpp"
#include "tests/window/WindowTestSupport.hpp"

using namespace wintest;

namespace {

// Announced by an item in the redraw test; the record observing it then refreshes its texts.
const INotificationId changedId("Item::changed");

// An element as the application's are: a notifier with texts.
class Item : public IStandardNotifier {
public:
  Item(std::string name, std::string data) : name(std::move(name)), data(std::move(data)) {}
  std::string name, data;
};

// A record as the application's are: two column texts and its element.
class Record : public IVBContainerObject {
public:
  // Fills the columns before the record is shown and starts observing its item; made counts every
  // record ever built.
  explicit Record(Item& item) : IVBContainerObject(IString(item.name), ISystemPointerHandle::warning), element(&item) {
    refreshFromObject();
    handleNotificationsFor(item);
    ++made;
  }
  // The items outlive their records, so each record removes itself from its item's observers.
  ~Record() override { stopHandlingNotificationsFor(*element); }
  // Copies the item's current texts; the record redraw test shows it runs when the item announces
  // a change.
  Record& refreshFromObject() override {
    nameColumn = IString(element->name);
    detailColumn = IString(element->data);
    return *this;
  }
  IString nameColumn, detailColumn;
  Item* element;
  // One counter shared by all records, read as a difference within a test.
  static inline int made = 0;
};

using Container = IVBContainerControl<Item*, IVSequence<Item*>, Record>;
using Data = IContainerColumn::Style;

struct Cnr : testing::Test {
  Cnr() {
    frame.setClient(&client);
    container.setTitleAlignment(ICnrCtl::titleCentered);
    container.showDetailsView();
    container.showTitle();
    container.showTitleSeparator();
    container.setTitle("MacroEvents");
    container.addColumn(&name);
    container.addColumn(&detail);
    name.setHeadingText("Name");
    detail.setHeadingText("Description");
    // The items vector owns these, and the destructor deletes them.
    for (const char* n : {"a", "b", "c", "d", "e", "f"}) items.push_back(new Item(n, std::string(n) + " data"));
    EXPECT_TRUE(showActive(frame));
    // The view is found as a child of the container's widget; the helpers and tests read from it.
    view = widgetOf(container)->findChild<QTreeView*>();
  }
  ~Cnr() override {
    for (Item* i : items) delete i;
  }
  // 'a' maps to index 0, 'f' to index 5.
  Item* item(char n) { return items[static_cast<std::size_t>(n - 'a')]; }
  // The rows as "name|detail" texts, read from the view's model.
  std::string rows() {
    std::string s;
    // Joins the column-0 texts of every model row with spaces, so three rows read "a b c".
    for (int r = 0; r < view->model()->rowCount(); ++r) {
      if (!s.empty()) s += ' ';
      s += view->model()->index(r, 0).data().toString().toStdString();
    }
    return s;
  }
  void click(unsigned long position, bool twice = false) {
    // Positions count from 1, so position 1 is model row 0; the click lands at the centre of that
    // cell.
    clickAt(view->visualRect(view->model()->index(static_cast<int>(position - 1), 0)).center(), twice);
  }
  // A double click is what the window system sends: a click, then a
  // double-click press and its release.
  void clickAt(QPoint at, bool twice) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    if (!twice) return;
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }

  IFrameWindow frame{15000, nullptr, nullptr, IRectangle(IPoint(0, 100), ISize(420, 360))};
  ICanvas client{IFrameWindow::clientId, &frame, &frame};
  Container container{15002, &client, &client, IRectangle(IPoint(10, 10), ISize(304, 300))};
  // Takes the icon flag out of the default data style and adds the string flag, so the cells show
  // the IString member.
  const Data dataStyle = (IContainerColumn::defaultDataStyle() & ~IContainerColumn::icon) | IContainerColumn::string;
  // The column reads the Record member it points to.
  IContainerColumn name{&Record::nameColumn, IContainerColumn::defaultHeadingStyle(), dataStyle};
  IContainerColumn detail{&Record::detailColumn, IContainerColumn::defaultHeadingStyle(), dataStyle};
  // The list starts with notification off; setItems turns it on.
  IVSequence<Item*> list;
  std::vector<Item*> items;
  QTreeView* view = nullptr;
};

TEST_F(Cnr, ShowsATitledDetailsViewThatCannotBeEditedOrSorted) {
  list.addAsLast(item('a'));
  container.setItems(&list);
  auto* title = widgetOf(container)->findChild<QLabel*>();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "MacroEvents");
  EXPECT_TRUE(title->isVisible());
  EXPECT_TRUE(title->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(container.isDetailsView());
  QAbstractItemModel* model = view->model();
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Name");
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Description");
  EXPECT_EQ(model->index(0, 1).data().toString(), "a data");
  EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(view->isSortingEnabled());
  EXPECT_FALSE(view->header()->sectionsClickable());
  EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
  // recordAtPosition counts from 1 and gives nullptr past the last record.
  EXPECT_EQ(container.recordAtPosition(1)->element, item('a'));
  EXPECT_EQ(container.recordAtPosition(2), nullptr);
}

// The container follows its list; the selection stays on its row, and
// selectId comes exactly when the selected row changes (a replace keeps the
// row).
TEST_F(Cnr, FollowsTheListAndAnnouncesEveryChangeOfTheSelection) {
  Heard heard(container);
  for (char n : {'a', 'b', 'c'}) list.addAsLast(item(n));
  container.setItems(&list);
  // Builds a cursor on the p-th element, for replaceAt.
  auto cursorAt = [&](unsigned long p) {
    IVSequence<Item*>::Cursor cursor(list);
    list.setToPosition(p, cursor);
    return cursor;
  };
  const struct {
    const char* what;
    std::function<void()> step;
    const char* rows;
    unsigned long selected;
    int selects;  // selectId announced by this step
  } steps[] = {
      {"select b", [&] { click(2); }, "a b c", 2, 1},
      {"add d", [&] { list.addAsLast(item('d')); }, "a b c d", 2, 0},
      {"remove a", [&] { list.removeAtPosition(1); }, "b c d", 1, 0},
      // The row stays the selected row: nothing to announce.
      {"replace the selected b", [&] { list.replaceAt(cursorAt(1), item('e')); }, "e c d", 1, 0},
      {"replace another", [&] { list.replaceAt(cursorAt(3), item('f')); }, "e c f", 1, 0},
      {"remove the selected e", [&] { list.removeAtPosition(1); }, "c f", 0, 1},
      {"select f", [&] { container.setSelectedCollectionPosition(2); }, "c f", 2, 1},
      {"select f again", [&] { click(2); }, "c f", 2, 0},
      {"remove all", [&] { list.removeAll(); }, "", 0, 1},
      {"remove all again", [&] { list.removeAll(); }, "", 0, 0},
  };
  // Trace: b is selected at position 2, and removing a moves that selection to position 1 with no
  // announcement. Replacing the selected b keeps the row. Removing the selected e clears the
  // selection to 0 and announces once. Removing all while f is selected announces once, and doing
  // it again announces nothing.
  for (const auto& s : steps) {
    const int before = heard.count(ICnrCtl::selectId);
    s.step();
    EXPECT_EQ(rows(), s.rows) << s.what;
    // The record count matches the list after every step.
    EXPECT_EQ(container.objectCount(), list.numberOfElements()) << s.what;
    EXPECT_EQ(container.selectedCollectionPosition(), s.selected) << s.what;
    EXPECT_EQ(heard.count(ICnrCtl::selectId) - before, s.selects) << s.what;
  }
}

// selectedElement throws IInvalidRequest whenever the selected position is 0, both before any
// selection and after setting it back to 0.
TEST_F(Cnr, SelectedElementNeedsASelection) {
  for (char n : {'a', 'b'}) list.addAsLast(item(n));
  container.setItems(&list);
  EXPECT_EQ(container.selectedCollectionPosition(), 0u);
  EXPECT_THROW(container.selectedElement(), IInvalidRequest);
  container.setSelectedCollectionPosition(2);
  EXPECT_EQ(container.selectedElement(), item('b'));
  container.setSelectedCollectionPosition(0);
  EXPECT_THROW(container.selectedElement(), IInvalidRequest);
}

// Each change of the list touches one row of the table, never all.
TEST_F(Cnr, EachChangeOfTheListTouchesOneRow) {
  for (char n : {'a', 'b', 'c'}) list.addAsLast(item(n));
  container.setItems(&list);
  std::vector<std::string> signals_;
  QObject listening;  // goes before signals_: the connections end with it
  QAbstractItemModel* model = view->model();
  QObject::connect(model, &QAbstractItemModel::rowsInserted, &listening, [&](const QModelIndex&, int first, int last) {
    signals_.push_back("inserted " + std::to_string(first) + "-" + std::to_string(last));
  });
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, &listening, [&](const QModelIndex&, int first, int last) {
    signals_.push_back("removed " + std::to_string(first) + "-" + std::to_string(last));
  });
  QObject::connect(model, &QAbstractItemModel::dataChanged, &listening, [&](const QModelIndex& from, const QModelIndex& to) {
    signals_.push_back("changed " + std::to_string(from.row()) + "-" + std::to_string(to.row()));
  });
  QObject::connect(model, &QAbstractItemModel::modelReset, &listening, [&] { signals_.push_back("reset"); });
  // Counted from here: the add and the replace each make one record and the removal makes none,
  // hence 2. The add inserts row 3, replacing position 2 changes row 1, and removing position 1
  // removes row 0, with no reset.
  const int made = Record::made;
  list.addAsLast(item('d'));
  IVSequence<Item*>::Cursor cursor(list);
  list.setToPosition(2, cursor);
  list.replaceAt(cursor, item('e'));
  list.removeAtPosition(1);
  EXPECT_EQ(signals_, (std::vector<std::string>{"inserted 3-3", "changed 1-1", "removed 0-0"}));
  EXPECT_EQ(Record::made - made, 2);
}

// A single click gives no enter. The double click on position 2 selects it and gives one; Return
// and Enter each give one more, for 3.
TEST_F(Cnr, EnterComesFromTheEnterKeyAndDoubleClicksOnly) {
  for (char n : {'a', 'b'}) list.addAsLast(item(n));
  container.setItems(&list);
  Heard heard(container);
  click(1);
  EXPECT_EQ(heard.count(ICnrCtl::enterId), 0);
  click(2, true);
  EXPECT_EQ(heard.count(ICnrCtl::enterId), 1);
  EXPECT_EQ(container.selectedCollectionPosition(), 2u);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Return);
  QTest::keyClick(view, Qt::Key_Enter);
  EXPECT_EQ(heard.count(ICnrCtl::enterId), 3);
  // A point 5 pixels above the bottom of the viewport, below both rows, so the double click hits
  // no record.
  clickAt(QPoint(10, view->viewport()->height() - 5), true);
  EXPECT_EQ(heard.count(ICnrCtl::enterId), 3);  // not on a record
}

// Setting the same list twice announces itemsId only once and turns the list's notification on;
// setItems(nullptr) empties the rows.
TEST_F(Cnr, SetItemsAnnouncesOnlyAChangeAndEnablesTheList) {
  Heard heard(container);
  EXPECT_FALSE(list.isEnabledForNotification());
  container.setItems(&list);
  container.setItems(&list);
  EXPECT_EQ(heard.count(IVBContainerControlBase::itemsId), 1);
  EXPECT_TRUE(list.isEnabledForNotification());
  list.addAsLast(item('a'));
  EXPECT_EQ(rows(), "a");
  // A list that announced nothing meanwhile is shown anew at its next change.
  list.disableNotification();
  list.addAsLast(item('b'));
  list.enableNotification();
  // b was added while notification was off; the next announced change brings the whole list into
  // view.
  list.addAsLast(item('c'));
  EXPECT_EQ(rows(), "a b c");
  container.setItems(nullptr);
  EXPECT_EQ(rows(), "");
}

// The row keeps the copied text until the item, once enabled for notification, announces a change.
TEST_F(Cnr, ARecordRedrawsWhenItsElementAnnouncesAChange) {
  list.addAsLast(item('a'));
  container.setItems(&list);
  item('a')->name = "renamed";
  EXPECT_EQ(rows(), "a");  // a copy taken when the record was made
  item('a')->enableNotification();
  item('a')->notifyObservers(changedId);
  EXPECT_EQ(rows(), "renamed");
}

// Cut is disabled, and an id with no item reports as not enabled. A context menu request on the
// viewport shows the menu while the handler is attached, and triggering every action delivers only
// Copy, as a command of the container. After stopHandlingEventsFor, the same request shows
// nothing.
TEST_F(Cnr, PopUpChoicesArriveAsCommandsOfTheContainer) {
  IPopUpMenu menu(&container, 15074);
  menu.addText(15075, "Copy");
  menu.addText(15076, "Cut");
  menu.disableItem(15076);
  IVBCnrPopupMenuHandler handler(&menu);
  handler.handleEventsFor(&container);
  EXPECT_EQ(menu.numberOfItems(), 2u);
  EXPECT_EQ(menu.itemText(15075), "Copy");
  EXPECT_FALSE(menu.isItemEnabled(15076));
  EXPECT_FALSE(menu.isItemEnabled(15099));

  Heard heard(container);
  std::vector<unsigned long> commands;
  heard.onEvent = [&](const INotificationEvent& e) {
    // typedPointer gives null for event data that is not an ICommandEvent, so other announcements
    // are skipped.
    if (const ICommandEvent* c = e.eventData().typedPointer<ICommandEvent>()) commands.push_back(c->commandId());
  };
  auto* qmenu = static_cast<QMenu*>(widgetOf(menu));
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(20, 20), view->viewport()->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(view->viewport(), &request);
  EXPECT_TRUE(qmenu->isVisible());
  for (QAction* a : qmenu->actions()) a->trigger();
  qmenu->hide();
  EXPECT_EQ(commands, (std::vector<unsigned long>{15075}));
  EXPECT_EQ(heard.count(IWindow::commandId), 1);

  handler.stopHandlingEventsFor(&container);
  QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(20, 20), view->viewport()->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(view->viewport(), &again);
  EXPECT_FALSE(qmenu->isVisible());
}

// Deleting a container that has a selection and the focus announces only its window and notifier
// deletions, with no selection change, and the shared name column then reports no container.
TEST_F(Cnr, AContainerDeletedWithASelectionAnnouncesOnlyItsDeletion) {
  for (char n : {'a', 'b'}) list.addAsLast(item(n));
  auto* other = new Container(15003, &client, &client, IRectangle(IPoint(10, 10), ISize(200, 100)));
  other->addColumn(&name);
  other->setItems(&list);
  other->setSelectedCollectionPosition(2);
  other->setFocus();
  Heard heard(*other);
  delete other;
  EXPECT_EQ(heard.ids, (std::vector<std::string>{"IWindow::delete", "IStandardNotifier::delete"}));
  EXPECT_EQ(name.container(), nullptr);
  list.addAsLast(item('c'));  // nobody follows the list any more
}

// Deleting a column takes it out of the container, so the count goes from 3 to 2. Deleting the
// list empties the records, and selectedElement then throws.
TEST_F(Cnr, TheListOrTheColumnsMayGoFirst) {
  auto* shortLived = new IVSequence<Item*>;
  shortLived->addAsLast(item('a'));
  container.setItems(shortLived);
  auto* column = new IContainerColumn(&Record::nameColumn);
  container.addColumn(column);
  EXPECT_EQ(container.columnCount(), 3u);
  delete column;
  EXPECT_EQ(container.columnCount(), 2u);
  delete shortLived;
  EXPECT_EQ(container.objectCount(), 0u);
  EXPECT_THROW(container.selectedElement(), IInvalidRequest);
}

}  // namespace
