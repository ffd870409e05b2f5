/*
 * Provides two canvases built on Qt widgets. ICanvas is a bare QWidget on the parent's widget.
 * IMultiCellCanvas puts a QGridLayout with no margins and no spacing on its QWidget and uses the
 * layer's cell numbers, which count from 1 with 0 clamped to 1, directly as Qt grid rows and
 * columns, so Qt's row and column 0 stay empty. Sizes given through setColumnWidth and
 * setRowHeight are kept in maps. After every add, remove or size change, layOut recomputes the
 * minimum size and stretch of every line from the grid's current items and those maps.
 */
#include "platform/window/ICanvas.hpp"

#include <QGridLayout>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <map>

#include "platform/window/WindowSupport.hpp"

// ---- ICanvas

ICanvas::ICanvas() = default;

ICanvas::ICanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style) {
  // The application object has to exist before any widget is made.
  IWindowAccess::ensureApplication();
  auto* w = new QWidget(static_cast<QWidget*>(IWindowAccess::widgetOf(parent)));
  initialize(IWindowHandle(w), id, parent, owner, rect, style);
}

ICanvas::~ICanvas() { announceDeletion(); }

// ---- IMultiCellCanvas

namespace {

struct Line {
  // The size set by the caller, applied as the line's minimum; expandable gives the line stretch
  // 1.
  int size = 0;
  bool expandable = false;
};

}  // namespace

class IMultiCellCanvas::Impl {
public:
  QPointer<QWidget> canvas;
  QPointer<QGridLayout> grid;
  // Rows and columns given a size, by number.
  std::map<unsigned long, Line> columns;
  std::map<unsigned long, Line> rows;

  // Gives every row and column from 0 to one past the largest used its
  // minimum and stretch: a set size, the default cell for an empty one
  // (0 for row and column 0, which the platform's numbering never uses),
  // and the stretch that keeps the grid in the upper left corner when
  // nothing expands.
  void layOut() {
    QGridLayout* g = grid;
    if (!g) return;
    int lastRow = 0;
    int lastColumn = 0;
    std::map<int, bool> rowUsed;
    std::map<int, bool> columnUsed;
    // Records every row and column covered by an item, and the last one any span reaches. Example:
    // a window at row 2, column 3 spanning two rows marks rows 2 and 3 and makes lastRow at least
    // 3.
    for (int i = 0; i < g->count(); ++i) {
      int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
      g->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
      for (int r = row; r < row + rowSpan; ++r) rowUsed[r] = true;
      for (int c = column; c < column + columnSpan; ++c) columnUsed[c] = true;
      lastRow = std::max(lastRow, row + rowSpan - 1);
      lastColumn = std::max(lastColumn, column + columnSpan - 1);
    }
    // Lines that only have a set size also count toward the range.
    if (!rows.empty()) lastRow = std::max(lastRow, static_cast<int>(rows.rbegin()->first));
    if (!columns.empty()) lastColumn = std::max(lastColumn, static_cast<int>(columns.rbegin()->first));

    const ISize cell = defaultCell();
    const bool rowExpands = std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.second.expandable; });
    const bool columnExpands =
        std::any_of(columns.begin(), columns.end(), [](const auto& c) { return c.second.expandable; });
    // Also reaching to the grid's own rowCount() - 1 resets lines the grid still counts beyond
    // lastRow + 1, so a line from an earlier, larger layout loses its old minimum and stretch.
    const int rowLimit = std::max(lastRow + 1, g->rowCount() - 1);
    for (int r = 0; r <= rowLimit; ++r) {
      const auto set = rows.find(static_cast<unsigned long>(r));
      int height = 0;
      // Example with windows in rows 1 and 3 and no set sizes: lastRow is 3. Rows 0, 1 and 3 get
      // minimum 0, so used rows size to their content. Row 2 gets the default cell height 10. Row
      // 4 gets 0 and, since no row expands, stretch 1, which soaks up the spare height and keeps
      // the grid at the top.
      if (set != rows.end())
        height = set->second.size;
      else if (r > 0 && r <= lastRow && !rowUsed[r])
        height = cell.height();
      g->setRowMinimumHeight(r, height);
      // A set row stretches only if it is expandable. Otherwise only the line just past the last
      // one stretches, and only when no set row expands.
      const bool stretch = set != rows.end() ? set->second.expandable : (!rowExpands && r == lastRow + 1);
      g->setRowStretch(r, stretch ? 1 : 0);
    }
    const int columnLimit = std::max(lastColumn + 1, g->columnCount() - 1);
    // The same pass for columns, with the spare width going to the column after the last one so
    // the grid stays at the left.
    for (int c = 0; c <= columnLimit; ++c) {
      const auto set = columns.find(static_cast<unsigned long>(c));
      int width = 0;
      if (set != columns.end())
        width = set->second.size;
      else if (c > 0 && c <= lastColumn && !columnUsed[c])
        width = cell.width();
      g->setColumnMinimumWidth(c, width);
      const bool stretch = set != columns.end() ? set->second.expandable : (!columnExpands && c == lastColumn + 1);
      g->setColumnStretch(c, stretch ? 1 : 0);
    }
  }
};

IMultiCellCanvas::IMultiCellCanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                                   const Style& style)
    : grid_(std::make_unique<Impl>()) {
  IWindowAccess::ensureApplication();
  auto* w = new QWidget(static_cast<QWidget*>(IWindowAccess::widgetOf(parent)));
  auto* g = new QGridLayout(w);
  g->setContentsMargins(0, 0, 0, 0);
  g->setSpacing(0);
  grid_->canvas = w;
  grid_->grid = g;
  initialize(IWindowHandle(w), id, parent, owner, rect, style);
}

IMultiCellCanvas::~IMultiCellCanvas() { announceDeletion(); }

IMultiCellCanvas& IMultiCellCanvas::addToCell(IWindow* window, unsigned long column, unsigned long row,
                                              unsigned long columnsSpanned, unsigned long rowsSpanned) {
  QGridLayout* g = grid_->grid;
  auto* w = static_cast<QWidget*>(IWindowAccess::widgetOf(window));
  if (!g || !w) return *this;
  // Adopts a widget that belongs to another parent. Removing it first means a window added again
  // moves instead of sitting in two cells.
  if (w->parentWidget() != grid_->canvas) w->setParent(grid_->canvas);
  g->removeWidget(w);
  // QGridLayout takes the row before the column, the reverse of this method's parameters; every
  // value below 1 becomes 1.
  g->addWidget(w, static_cast<int>(std::max(row, 1ul)), static_cast<int>(std::max(column, 1ul)),
               static_cast<int>(std::max(rowsSpanned, 1ul)), static_cast<int>(std::max(columnsSpanned, 1ul)));
  grid_->layOut();
  return *this;
}

IMultiCellCanvas& IMultiCellCanvas::removeFromCell(IWindow* window) {
  QGridLayout* g = grid_->grid;
  auto* w = static_cast<QWidget*>(IWindowAccess::widgetOf(window));
  if (!g || !w) return *this;
  // Only the layout lets go of the widget; it stays a child of the canvas.
  g->removeWidget(w);
  grid_->layOut();
  return *this;
}

IMultiCellCanvas& IMultiCellCanvas::setColumnWidth(unsigned long column, int width, bool expandable) {
  // Column 0 is stored under 1, the same as addToCell does.
  grid_->columns[std::max(column, 1ul)] = Line{width, expandable};
  grid_->layOut();
  return *this;
}

IMultiCellCanvas& IMultiCellCanvas::setRowHeight(unsigned long row, int height, bool expandable) {
  grid_->rows[std::max(row, 1ul)] = Line{height, expandable};
  grid_->layOut();
  return *this;
}

int IMultiCellCanvas::columnWidth(unsigned long column) const {
  // The key is looked up as given; since the setters store 0 under 1, a query for 0 finds nothing
  // and gives 0.
  const auto it = grid_->columns.find(column);
  return it != grid_->columns.end() ? it->second.size : 0;
}

int IMultiCellCanvas::rowHeight(unsigned long row) const {
  const auto it = grid_->rows.find(row);
  return it != grid_->rows.end() ? it->second.size : 0;
}

bool IMultiCellCanvas::isColumnExpandable(unsigned long column) const {
  const auto it = grid_->columns.find(column);
  return it != grid_->columns.end() && it->second.expandable;
}

bool IMultiCellCanvas::isRowExpandable(unsigned long row) const {
  const auto it = grid_->rows.find(row);
  return it != grid_->rows.end() && it->second.expandable;
}
