/*
 * Tests IMultiCellCanvas as the client of a frame. Three push buttons with known minimum sizes are
 * put into cells given as column then row, counting from 1, and their geometries are read from the
 * widgets after the frame is shown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>

#include "platform/window/IButton.hpp"
#include "platform/window/ICanvas.hpp"
#include "platform/window/IFrameWindow.hpp"
#include "tests/window/WindowTestSupport.hpp"

using namespace wintest;

namespace {

struct Grid : testing::Test {
  Grid() {
    frame.setClient(&grid);
    a.setMinimumSize(ISize(64, 34));
    b.setMinimumSize(ISize(83, 33));
    c.setMinimumSize(ISize(120, 40));
  }
  // Shows the frame and processes pending events, so the layout has placed the widgets before
  // their geometry is read.
  QRect geometryOf(IWindow& w) {
    frame.show();
    QApplication::processEvents();
    return widgetOf(w)->geometry();
  }
  IFrameWindow frame{1300, nullptr, nullptr, IRectangle(IPoint(0, 0), ISize(500, 400))};
  IMultiCellCanvas grid{IFrameWindow::clientId, &frame, &frame};
  IPushButton a{1301, &grid, &grid}, b{1302, &grid, &grid}, c{1303, &grid, &grid};
  const int cell = IMultiCellCanvas::defaultCell().width();
};

// Trace: a is in column 2, row 2, after the empty column 1 and row 1, so it sits at (10, 10). b is
// in column 4, at x = 10 + 120 + 10 = 140. c is in row 4, at y = 10 + 34 + 10 = 54.
TEST_F(Grid, EmptyRowsAndColumnsUpToTheLargestUsedTakeTheDefaultCell) {
  EXPECT_EQ(IMultiCellCanvas::defaultCell(), ISize(10, 10));
  grid.addToCell(&a, 2, 2);
  grid.addToCell(&b, 4, 2);
  grid.addToCell(&c, 2, 4);
  grid.setColumnWidth(5, cell);
  grid.setRowHeight(7, cell);
  // Column 1 and row 1 are empty; column 3 separates a and b, row 3 a and c.
  EXPECT_EQ(geometryOf(a).topLeft(), QPoint(cell, cell));
  const int column2 = 120;  // as wide as its widest window, c
  EXPECT_EQ(geometryOf(b).topLeft(), QPoint(cell + column2 + cell, cell));
  EXPECT_EQ(geometryOf(c).topLeft(), QPoint(cell, cell + 34 + cell));
  // Rows 5 to 7 and column 5: the least size of the whole grid.
  const QSize least = widgetOf(grid)->minimumSizeHint();
  EXPECT_EQ(least.width(), cell + column2 + cell + geometryOf(b).width() + cell);
  EXPECT_EQ(least.height(), cell + 34 + cell + 40 + cell + cell + cell);
  EXPECT_EQ(grid.columnWidth(5), cell);
  EXPECT_EQ(grid.rowHeight(7), cell);
  // Row 6 was never set, so rowHeight gives 0 even though the layout gives it a default cell.
  EXPECT_EQ(grid.rowHeight(6), 0);
}

// Sizes are minimums. Only column 2, set as expandable, takes the frame's spare width, so b grows
// to at least 500 minus a's width.
TEST_F(Grid, SizesAreMinimumsAndOnlyExpandableLinesTakeTheRest) {
  grid.addToCell(&a, 1, 1);
  grid.addToCell(&b, 2, 1);
  // Nothing expands: the windows keep their sizes in the upper left corner.
  EXPECT_EQ(geometryOf(a).size().height(), 34);
  EXPECT_EQ(geometryOf(a).topLeft(), QPoint(0, 0));
  const int bWidth = geometryOf(b).width();
  EXPECT_LT(bWidth, 200);
  grid.setColumnWidth(2, 150, true);
  grid.setRowHeight(1, 50);
  EXPECT_TRUE(grid.isColumnExpandable(2));
  EXPECT_GE(geometryOf(b).width(), 500 - geometryOf(a).width() - 1);
  EXPECT_GE(geometryOf(a).height(), 34);
}

// A second addToCell moves a from column 2 to column 4. c spans columns 2 to 4, so a's right edge
// lines up with c's, and removeFromCell takes a out of the layout.
TEST_F(Grid, AWindowPutAgainMovesAndCellsSpan) {
  grid.addToCell(&a, 2, 2);
  grid.addToCell(&a, 4, 2);
  grid.addToCell(&c, 2, 4, 3, 1);  // columns 2 to 4
  EXPECT_EQ(geometryOf(a).x(), geometryOf(c).x() + geometryOf(c).width() - geometryOf(a).width());
  grid.removeFromCell(&a);
  EXPECT_EQ(widgetOf(grid)->layout()->indexOf(widgetOf(a)), -1);
}

}  // namespace
