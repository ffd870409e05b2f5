// Tells where the controls of the main window and of its dialogs stand on
// the screen, for a script that drives the real program with a mouse under
// the same X server: the layout depends only on the server's fonts and
// screen, so the program's windows come out the same.
//
// Prints one line per control: "<identifier> <x> <y>" (the control's
// centre in screen pixels, a radio button's or check box's indicator), and "row <container identifier> <row> <x> <y>"
// for the first rows of the two containers.

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <memory>

#include "app/Event.hpp"
#include "app/tVBCmpst.hpp"
#include "app/tVBMcrMg.hpp"
#include "platform/core/IApplication.hpp"
#include "platform/core/IException.hpp"

namespace {

QWidget* widgetOf(const IWindow& window) { return static_cast<QWidget*>(window.handle().asPointer()); }

// Lets the window show and, under a window manager, take the place that the
// manager gives it before its controls are measured.
void settle(const IWindow& window) {
  QWidget* w = widgetOf(window);
  QElapsedTimer time;
  time.start();
  while (time.elapsed() < 2000 && !(w->windowHandle() && w->windowHandle()->isExposed())) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
}

void printControls(const IWindow& frame) {
  for (QWidget* w : widgetOf(frame)->findChildren<QWidget*>()) {
    bool numbered = false;
    const unsigned long id = w->objectName().toULong(&numbered);
    if (!numbered || !w->isVisible()) continue;
    // A radio button or a check box takes a click on its indicator.
    const bool indicator = qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w);
    const QPoint c = w->mapToGlobal(indicator ? QPoint(w->height() / 2, w->height() / 2) : w->rect().center());
    std::printf("%lu %d %d\n", id, c.x(), c.y());
  }
}

void printRows(const IWindow& frame, unsigned long container, int count) {
  auto* view = widgetOf(frame)->findChild<QWidget*>(QString::number(container))->findChild<QAbstractItemView*>();
  for (int row = 0; row < count && row < view->model()->rowCount(); ++row) {
    const QPoint c = view->viewport()->mapToGlobal(view->visualRect(view->model()->index(row, 0)).center());
    std::printf("row %lu %d %d %d\n", container, row, c.x(), c.y());
  }
}

template <class Dialog>
void printDialog(unsigned long id) {
  Dialog dialog(id, IWindow::desktopWindow(), nullptr, Dialog::defaultFramingSpec(), IFrameWindow::defaultStyle(),
                Dialog::defaultTitle().c_str());
  dialog.initializePart();
  dialog.show();
  settle(dialog);
  printControls(dialog);
}

}  // namespace

int main() {
  const char* args[] = {"probe"};
  IApplication::current().setArgs(1, args);
  tVBMacroMgr window(15000, IWindow::desktopWindow(), nullptr, tVBMacroMgr::defaultFramingSpec(),
                     IFrameWindow::defaultStyle(), tVBMacroMgr::defaultTitle().c_str());
  window.initializePart();
  window.show();
  settle(window);
  printControls(window);

  // Rows to measure: three macros, the first selected with three events.
  for (int i = 0; i < 3; ++i) {
    window.setActiveCompositeEvent(std::make_unique<tCompositeEvent>("macro", "row"));
    try {
      window.addMacro();
    } catch (const IException&) {
    }
  }
  window.macrosContainer().setSelectedCollectionPosition(1);
  for (int i = 0; i < 3; ++i) {
    window.setActiveEvent(std::make_unique<tEvent>("data", "event", "tEvent", "row"));
    window.addMicroEvent();
  }
  settle(window);
  printRows(window, 15002, 3);
  printRows(window, 15003, 3);
  window.hide();

  printDialog<Event>(15017);
  printDialog<Event>(15045);
  printDialog<tVBCompositeEvent>(15034);
  printDialog<tVBCompositeEvent>(15062);
  return 0;
}
