#pragma once
// ICanvas: a plain window that holds other windows at the positions they
// are given (lower left origin; they keep their distance from the canvas's
// bottom edge when the canvas changes size).
//
// IMultiCellCanvas: a canvas that lays its windows out on a grid of cells.
// Columns and rows count from 1. A window put in a cell gets at least its
// minimum size (or its natural size when it has none); a column is as wide
// as its widest window and a row as high as its highest. A row or column
// that holds no window, up to the largest one used (by a window or by
// setColumnWidth/setRowHeight), is defaultCell() wide or high. Widths and
// heights set explicitly are minimums; an expandable row or column takes the
// space left over. With no expandable row or column the grid keeps its size
// and stays in the upper left corner.

#include <memory>

#include "platform/window/IControl.hpp"

class ICanvas : public IControl {
public:
  static constexpr Style defaultStyle() { return visible; }

  ICanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
          const Style& style = defaultStyle());
  ~ICanvas() override;

protected:
  // For a derived canvas that makes its own widget.
  ICanvas();
};

class IMultiCellCanvas : public ICanvas {
public:
  static constexpr Style defaultStyle() { return visible; }
  // The size of an empty cell: 10 x 10.
  static constexpr ISize defaultCell() { return ISize(10, 10); }

  IMultiCellCanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
                   const Style& style = defaultStyle());
  ~IMultiCellCanvas() override;

  // Puts `window` (a window on this canvas) in the cell at column `column`,
  // row `row`, spanning the given numbers of columns and rows. A window put
  // again moves. Column or row 0 counts as 1.
  IMultiCellCanvas& addToCell(IWindow* window, unsigned long column, unsigned long row,
                              unsigned long columnsSpanned = 1, unsigned long rowsSpanned = 1);
  IMultiCellCanvas& removeFromCell(IWindow* window);

  IMultiCellCanvas& setColumnWidth(unsigned long column, int width, bool expandable = false);
  IMultiCellCanvas& setRowHeight(unsigned long row, int height, bool expandable = false);
  // The width or height set for the column or row (0 when none was set).
  int columnWidth(unsigned long column) const;
  int rowHeight(unsigned long row) const;
  bool isColumnExpandable(unsigned long column) const;
  bool isRowExpandable(unsigned long row) const;

private:
  class Impl;
  std::unique_ptr<Impl> grid_;
};
