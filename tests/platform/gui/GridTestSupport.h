#pragma once
// Mouse and key input on a string grid at a cell, in the grid's own terms.
#include "StringGrid.h"

#include <QApplication>
#include <QTest>

// Shows the grid at a size that shows every cell of a small table.
inline void ShowGrid(TStringGrid& grid, int width = 600, int height = 400) {
  grid.resize(width, height);
  grid.show();
  QApplication::processEvents();
}

inline QPoint CellCenter(const TStringGrid& grid, int col, int row, QWidget*& target) {
  const TRect rect = grid.CellRect(col, row);
  QPoint local;
  target = grid.ClientToWidget((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2, local);
  return local;
}

inline void ClickCell(TStringGrid& grid, int col, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      Qt::MouseButton button = Qt::LeftButton) {
  QWidget* target = nullptr;
  const QPoint at = CellCenter(grid, col, row, target);
  QTest::mouseClick(target, button, modifiers, at);
  // The user lets go of the keys; the application's key state follows.
  if (modifiers != Qt::NoModifier) QTest::keyRelease(target, Qt::Key_Shift, Qt::NoModifier);
}

inline void DoubleClickCell(TStringGrid& grid, int col, int row) {
  QWidget* target = nullptr;
  const QPoint at = CellCenter(grid, col, row, target);
  QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, at);
}

// The colour painted in the middle of a cell, a few pixels in from the left
// so that a short text does not cover it.
inline QColor PaintedColor(TStringGrid& grid, int col, int row) {
  const QImage image = grid.grab().toImage();
  const TRect rect = grid.CellRect(col, row);
  const QPoint inWidget = QPoint(rect.Right - 3, rect.Top + 3) + grid.contentsRect().topLeft();
  return image.pixelColor(inWidget);
}
