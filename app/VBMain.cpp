/*
 * Runs the program's start-up. It makes the main window through the replaceable builder, or
 * through buildMainWindow when none is set, then initializes it. After an IException it asks Retry
 * or Cancel and loops on Retry. Finally it gives up ownership of the shown window and runs the
 * message loop.
 */
#include "app/VBMain.hpp"

#include <memory>
#include <utility>

#include "app/tVBMcrMg.hpp"
#include "platform/core/IApplication.hpp"
#include "platform/core/IException.hpp"
#include "platform/window/IMessageBox.hpp"

namespace {

tVBMacroMgr* buildMainWindow() {
  return new tVBMacroMgr(15000, IWindow::desktopWindow(), nullptr, tVBMacroMgr::defaultFramingSpec(),
                         IFrameWindow::defaultStyle(), tVBMacroMgr::defaultTitle().c_str());
}

tVBMacroMgrBuilder& builder() {
  // A function-local static, built on first use; until setMacroMgrBuilder fills it, it is empty,
  // which selects buildMainWindow.
  static tVBMacroMgrBuilder current;
  return current;
}

}  // namespace

tVBMacroMgrBuilder setMacroMgrBuilder(tVBMacroMgrBuilder replacement) {
  return std::exchange(builder(), std::move(replacement));
}

int VBMain(int argc, char* argv[]) {
  IApplication& app = IApplication::current();
  app.setArgs(argc, argv);

  std::unique_ptr<tVBMacroMgr> window;
  for (;;) {
    try {
      // A builder that returns null leaves no window; the loop ends and the program exits with 0.
      window.reset(builder() ? builder()() : buildMainWindow());
      if (window) window->initializePart();
      break;
    } catch (const IException& error) {
      window.reset();
      IMessageBox box(IWindow::desktopWindow());
      if (box.show(error.text(), IMessageBox::retryCancelButton) != IMessageBox::retry) break;
    }
  }
  if (!window) {
    app.exit();
    return 0;
  }

  // The pointer is released before auto-deletion is switched on, so the unique_ptr never deletes
  // the window that now deletes itself.
  tVBMacroMgr* shown = window.release();
  shown->setAutoDeleteObject(true);
  shown->show(true);
  app.run();
  return 0;
}
