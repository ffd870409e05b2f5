// A window laid out as the macro manager's main window is, checked for its
// arrangement and saved as window-sample.png in the working directory (the
// build's tests folder) for a look at the result.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>

#include <vector>

#include "platform/core/IVSequence.hpp"
#include "platform/window/IButton.hpp"
#include "platform/window/ICanvas.hpp"
#include "platform/window/IContainerControl.hpp"
#include "platform/window/IControl.hpp"
#include "platform/window/IFrameWindow.hpp"
#include "tests/window/WindowTestSupport.hpp"

using namespace wintest;

namespace {

// A notifier carrying a name and a detail text, one for each container row.
struct Item : IStandardNotifier {
  Item(const char* n, const char* d) : name(n), data(d) {}
  IString name, data;
};

struct Row : IVBContainerObject {
  // Copies the item's two texts into the fields the columns point at, and gives the row the item's
  // name and the warning pointer icon.
  explicit Row(Item& i) : IVBContainerObject(i.name, ISystemPointerHandle::warning), nameColumn(i.name), detailColumn(i.data) {}
  IString nameColumn, detailColumn;
};

using Container = IVBContainerControl<Item*, IVSequence<Item*>, Row>;

// The buttons New, Del, Edit on a small grid of their own.
struct ButtonColumn {
  // The three buttons take the ids after the canvas's own, so a column at 15004 holds buttons
  // 15005 to 15007.
  ButtonColumn(unsigned long id, IMultiCellCanvas& on, unsigned long lastRow)
      : canvas(id, &on, &on), add(id + 1, &canvas, &canvas), del(id + 2, &canvas, &canvas), edit(id + 3, &canvas, &canvas) {
    // New, Del and Edit go into rows 2, 4 and 6 of column 2, one below the other.
    canvas.addToCell(&add, 2, 2);
    canvas.addToCell(&del, 2, 4);
    canvas.addToCell(&edit, 2, 6);
    canvas.setColumnWidth(5, IMultiCellCanvas::defaultCell().width());
    canvas.setRowHeight(lastRow, IMultiCellCanvas::defaultCell().height());
    add.setText("New");
    del.setText("Del");
    edit.setText("Edit");
    // Del gets a minimum size the layout must honour; the test checks its 64 x 34.
    del.setMinimumSize(ISize(64, 34));
  }
  IMultiCellCanvas canvas;
  IPushButton add, del, edit;
};

struct Sample {
  // Lays the grid out with the file field and Load in row 2 and the macro and event containers in
  // rows 4 and 6 of column 2. Their button columns sit beside them in column 4. Save sits on the
  // client itself, outside the grid.
  Sample() {
    grid.addToCell(&macros, 2, 4);
    grid.addToCell(&events, 2, 6);
    grid.addToCell(&macroButtons.canvas, 4, 4);
    grid.addToCell(&eventButtons.canvas, 4, 6);
    grid.addToCell(&file, 2, 2);
    grid.addToCell(&load, 4, 2);
    grid.setColumnWidth(5, IMultiCellCanvas::defaultCell().width());
    grid.setRowHeight(7, IMultiCellCanvas::defaultCell().height());
    // Both containers get the same look and the 304 x 167 minimum that the test checks.
    for (Container* c : {&macros, &events}) {
      c->setTitleAlignment(ICnrCtl::titleCentered);
      c->showDetailsView();
      c->showTitle();
      c->setMinimumSize(ISize(304, 167));
      c->showTitleSeparator();
    }
    macros.setTitle("MacroEvents");
    macros.addColumn(&macrosName);
    macros.addColumn(&macrosDetail);
    macrosName.setHeadingText("Name");
    macrosDetail.setHeadingText("Description");
    events.setTitle("MicroEvents");
    events.addColumn(&eventsName);
    events.addColumn(&eventsDetail);
    eventsName.setHeadingText("Name");
    eventsDetail.setHeadingText("Data");
    file.setLimit(255);
    file.setText("/home/user/morning.odb");
    load.setText("Load");
    load.setMinimumSize(ISize(83, 33));
    save.setText("Save");
    frame.setClient(&client);
    // Items go into the lists before the lists are handed to the containers.
    macroList.addAsLast(&morning);
    macroList.addAsLast(&evening);
    eventList.addAsLast(&editor);
    macros.setItems(&macroList);
    events.setItems(&eventList);
    macros.setSelectedCollectionPosition(1);
  }

  // Text columns use the default data style with the icon dropped and string added.
  static constexpr IWindowStyle textData() {
    return (IContainerColumn::defaultDataStyle() & ~IContainerColumn::icon) | IContainerColumn::string;
  }

  // Declared before frame, so it is already set when frame's rectangle is computed from it.
  const int desktopHeight = IWindow::desktopWindow()->size().height();
  IFrameWindow frame{15000, nullptr, nullptr, IRectangle(IPoint(179, desktopHeight - 567), ISize(441, 474)),
                     IFrameWindow::defaultStyle(), "DavErudaz"};
  ICanvas client{IFrameWindow::clientId, &frame, &frame};
  // Positions count from the lower left, so the grid starts 39 above the client's bottom. That
  // leaves room for Save, whose top is at 1 + 34 = 35.
  IMultiCellCanvas grid{15001, &client, &client, IRectangle(IPoint(-1, 39), ISize(429, 374))};
  Container macros{15002, &grid, &grid};
  Container events{15003, &grid, &grid};
  ButtonColumn macroButtons{15004, grid, 7};
  ButtonColumn eventButtons{15008, grid, 6};
  IEntryField file{15012, &grid, &grid, IRectangle(), IEntryField::defaultStyle() | IEntryField::readOnly};
  IPushButton load{15013, &grid, &grid};
  IPushButton save{15014, &client, &client, IRectangle(IPoint(150, 1), ISize(67, 34))};
  IInfoArea info{&frame, 15015};
  // Each column reads its text through a pointer to a Row member.
  IContainerColumn macrosName{&Row::nameColumn, IContainerColumn::defaultHeadingStyle(), textData()};
  IContainerColumn macrosDetail{&Row::detailColumn, IContainerColumn::defaultHeadingStyle(), textData()};
  IContainerColumn eventsName{&Row::nameColumn, IContainerColumn::defaultHeadingStyle(), textData()};
  IContainerColumn eventsDetail{&Row::detailColumn, IContainerColumn::defaultHeadingStyle(), textData()};
  Item morning{"Morning", "Opens the editor and the mail reader"}, evening{"Evening", "Closes everything"};
  Item editor{"Editor", "/usr/bin/editor --new-window"};
  IVSequence<Item*> macroList, eventList;
};

// Maps the widget's top-left corner into frame coordinates and keeps its size, so all rectangles
// compare in one system.
QRect inFrame(IWindow& w, QWidget* frame) {
  QWidget* widget = widgetOf(w);
  return QRect(widget->mapTo(frame, QPoint(0, 0)), widget->size());
}

TEST(SampleWindow, TheMainWindowArrangementHoldsWithoutOverlaps) {
  Sample s;
  ASSERT_TRUE(showActive(s.frame));
  // Lets the layout settle before anything is measured.
  QApplication::processEvents();
  QWidget* frame = widgetOf(s.frame);
  const QRect file = inFrame(s.file, frame), load = inFrame(s.load, frame);
  const QRect macros = inFrame(s.macros, frame), events = inFrame(s.events, frame);
  const QRect macroButtons = inFrame(s.macroButtons.canvas, frame), eventButtons = inFrame(s.eventButtons.canvas, frame);
  const QRect save = inFrame(s.save, frame), info = inFrame(s.info, frame);
  // Rows: file field and Load, then the macros, then the events; the
  // buttons beside their container; Save below the grid; the information
  // area along the bottom.
  EXPECT_LT(file.bottom(), macros.top());
  EXPECT_LT(macros.bottom(), events.top());
  EXPECT_LT(macros.right(), macroButtons.left());
  EXPECT_LT(events.right(), eventButtons.left());
  EXPECT_LT(file.right(), load.left());
  EXPECT_EQ(macroButtons.top(), macros.top());
  EXPECT_LT(events.bottom(), save.top());
  EXPECT_LT(save.bottom(), info.top());
  // The information area ends on the frame's last pixel row.
  EXPECT_EQ(info.bottom(), frame->height() - 1);
  const std::vector<QRect> all{file, load, macros, events, macroButtons, eventButtons, save};
  // Each pair is checked once (j > i); the streamed indices tell which rectangle or pair failed.
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_TRUE(frame->rect().contains(all[i])) << i;
    for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_FALSE(all[i].intersects(all[j])) << i << " " << j;
  }
  EXPECT_GE(macros.width(), 304);
  EXPECT_GE(macros.height(), 167);
  // Within a button column: New, Del, Edit one below the other, Del 64 x 34.
  const QRect del = inFrame(s.macroButtons.del, frame);
  EXPECT_LT(inFrame(s.macroButtons.add, frame).bottom(), del.top());
  EXPECT_LT(del.bottom(), inFrame(s.macroButtons.edit, frame).top());
  EXPECT_GE(del.width(), 64);
  EXPECT_EQ(del.height(), 34);
  // The grab must save for the test to pass.
  EXPECT_TRUE(frame->grab().save("window-sample.png"));
}

}  // namespace
