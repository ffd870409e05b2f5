/*
 * Pins the texts of the window layer's notification ids and checks that style flags from different
 * classes combine into one IWindowStyle.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/IVBVariablePartPointer.hpp"
#include "platform/window/IButton.hpp"
#include "platform/window/ICanvas.hpp"
#include "platform/window/IContainerControl.hpp"
#include "platform/window/IControl.hpp"
#include "platform/window/IFrameWindow.hpp"
#include "platform/window/IMessageBox.hpp"
#include "platform/window/IPopUpMenu.hpp"
#include "platform/window/IVBFileDialog.hpp"
#include "platform/window/IVBFlyText.hpp"
#include "platform/window/IWindow.hpp"

namespace {

// The texts observers and tools know the layer's announcements by.
TEST(WindowIdentifiers, CarryThePlatformTexts) {
  const struct {
    const INotificationId& id;
    const char* text;
  } cases[] = {
      {IWindow::focusId, "IWindow::focus"},
      {IWindow::commandId, "IWindow::command"},
      {IWindow::deleteId, "IWindow::delete"},
      {IFrameWindow::closeId, "IFrameWindow::close"},
      {IButton::buttonClickId, "IButton::buttonClick"},
      {ICnrCtl::selectId, "IContainerControl::select"},
      {ICnrCtl::enterId, "IContainerControl::enter"},
      {IVBContainerControlBase::itemsId, "IVBContainerControl::itemsId"},
      {IVBFileDialog::pressedOkId, "IVBFileDialog::pressedOkId"},
      {IVBVariableClassBase::targetId, "IVBVariableClassBase::target"},
  };
  // Compared as C strings, so each id's text() must hold exactly the listed characters.
  for (const auto& c : cases) EXPECT_STREQ(c.id.text(), c.text);
  // The two names refer to the same id object, shown by comparing addresses.
  EXPECT_EQ(&IWindow::deleteId, &IDeletion::windowDeleteId);
}

TEST(WindowStyles, CombineAcrossClasses) {
  const IWindowStyle s = IEntryField::defaultStyle() | IEntryField::readOnly | IControl::tabStop;
  EXPECT_TRUE(s.contains(IEntryField::readOnly));
  EXPECT_TRUE(s.contains(IControl::tabStop));
  EXPECT_FALSE(s.contains(IEntryField::autoTab));
  // Clearing a flag with & ~ and adding one with | both give a style that contains() reads back
  // correctly.
  const IWindowStyle data = (IContainerColumn::defaultDataStyle() & ~IContainerColumn::icon) | IContainerColumn::string;
  EXPECT_FALSE(data.contains(IContainerColumn::icon));
  EXPECT_TRUE(data.contains(IContainerColumn::string));
}

}  // namespace

