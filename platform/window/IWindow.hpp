#pragma once
// The window layer: the platform's window parts over Qt 6 Widgets. Its
// headers hold only the platform's names; every part keeps its widgets
// behind a private implementation pointer, and Qt appears only in
// platform/window/*.cpp. Tests may use Qt directly.
//
// Headers:
//   IWindow.hpp          IWindow, its styles, handles and resource ids
//   IRectangle.hpp       IPoint, ISize, IRectangle (origin lower left)
//   IFrameWindow.hpp     IFrameWindow (modal display, close), IInfoArea
//   ICanvas.hpp          ICanvas, IMultiCellCanvas
//   IControl.hpp         IControl, ITextControl, IStaticText, IEntryField,
//                        IMultiLineEdit
//   IButton.hpp          IButton, IPushButton, ISettingButton, IRadioButton,
//                        ICheckBox
//   IPopUpMenu.hpp       IPopUpMenu, IVBCnrPopupMenuHandler
//   IContainerControl.hpp  records, columns, IContainerControl (ICnrCtl) and
//                        IVBContainerControl<Element*, IVSequence<Element*>, Record>
//   IVBFileDialog.hpp    IVBFileDialog (replaceable chooser)
//   IVBFlyText.hpp       IVBFlyText (fly-over help from the string table)
//   IMessageBox.hpp      IMessageBox (replaceable presenter)
// In platform/core: IVBVariablePartPointer.hpp (part pointer),
// IVBConnection.hpp (connection kit), ICommandEvent.hpp, IDeletion.hpp,
// IApplication.hpp (run/exit). resources/StringTable.hpp: the string table.
//
// USAGE
//
// The first window made (or IWindow::desktopWindow()) starts the toolkit
// when no QApplication exists yet, with the arguments given to
// IApplication::setArgs, and installs the message loop that
// IApplication::run() runs.
//
// A window is one notifier: IWindow derives from IStandardNotifier as a
// virtual base, so a class that derives from IFrameWindow and from another
// class with the same virtual base has one notifier part. Like every
// notifier, a window announces nothing until enableNotification().
//
// Making a frame (parent null or IWindow::desktopWindow() = top level;
// rectangles are in the platform's coordinates, origin at the lower left of
// the desktop; an empty IRectangle() leaves position and size to the layer):
//
//   class MyWindow : public IFrameWindow {
//   public:
//     MyWindow(unsigned long id)
//         : IFrameWindow(IResourceId(id), IWindow::desktopWindow(), nullptr,
//                        IRectangle(IPoint(179, IWindow::desktopWindow()->size().height() - 567),
//                                   ISize(441, 474)),
//                        IFrameWindow::defaultStyle(), "Title") {
//       client = new ICanvas(IFrameWindow::clientId, this, this);
//       setClient(client);
//     }
//     ~MyWindow() override {
//       announceDeletion();   // first: "IWindow::delete" while still whole
//       delete client;        // parts in any order: nothing is deleted twice
//     }
//   };
//
// A control on a multi-cell canvas (columns and rows count from 1; a
// minimum size is the least the cell gets; empty rows and columns up to the
// largest used one take IMultiCellCanvas::defaultCell()):
//
//   auto* grid = new IMultiCellCanvas(id + 1, client, client, IRectangle(IPoint(-1, 39), ISize(429, 374)));
//   auto* ok = new IPushButton(id + 5, grid, grid);
//   grid->addToCell(ok, 2, 4);            // column 2, row 4
//   grid->setColumnWidth(5, IMultiCellCanvas::defaultCell().width());
//   ok->setText("OK");
//   ok->setMinimumSize(ISize(64, 34));
//
// Observers: attach with observer.handleNotificationsFor(part) after
// part.enableNotification(). Every announcement is synchronous, in attach
// order, identifiers compared by identity (IButton::buttonClickId,
// IWindow::focusId, IWindow::commandId, IFrameWindow::closeId,
// IContainerControl::selectId / enterId, IVBFileDialog::pressedOkId, ...).
// Pointers in event data are stored and read with IEventData::typed<T>() /
// typedPointer<T>(): the command of IWindow::commandId is an ICommandEvent.
// Nothing the layer announces goes through a Qt queued connection; a window
// can queue a call of its own for later with callLater(). An
// exception that leaves an observer is caught where Qt called into the
// layer, written to standard error, and dropped.
//
// Tests (offscreen: QT_QPA_PLATFORM=offscreen, one QApplication in the
// test's main; the dav_qt_tests CMake helper links such a main):
//  - A widget's objectName is its window identifier in decimal ("15009").
//    Find it with QApplication::allWidgets(), or with
//    topLevel->findChildren<QWidget*>("15009") inside one frame (several
//    frames may use the same identifiers). IWindow::handle() gives the
//    QWidget* as an opaque pointer. A container's item view is the
//    QAbstractItemView child of its widget; a pop-up menu is a QMenu.
//  - Modal display: IFrameWindow::setModalRunner(runner) replaces the
//    nested loop; showModally() calls runner(frame) and returns when it
//    returns, so a test scripts the dialog (clicks, close()) inside it.
//    IFrameWindow::runModalLoop(frame) is the real loop.
//  - File chooser: IVBFileDialog::setChooser(chooser) decides OK/Cancel and
//    the chosen path instead of the Qt file dialog.
//  - Message box: IMessageBox::setPresenter(presenter) answers instead of
//    the Qt message box.
//  - Each setter returns the previous one; an empty function restores the
//    real behaviour.
//  - Fly-over help: IVBFlyText::shownText() tells the text on display.

#include <functional>
#include <memory>

#include "platform/core/IDeletion.hpp"
#include "platform/core/INotifier.hpp"
#include "platform/core/IString.hpp"
#include "platform/window/IRectangle.hpp"

// Style bits of every window class. Each class names its own as constants
// of this one type (IEntryField::readOnly, IControl::tabStop, ...), so they
// combine with |, and without one with & ~.
class IWindowStyle {
public:
  constexpr IWindowStyle() = default;
  constexpr explicit IWindowStyle(unsigned long long bits) : bits_(bits) {}

  constexpr unsigned long long asUnsignedLongLong() const { return bits_; }
  // True when every bit of `style` is set here.
  constexpr bool contains(const IWindowStyle& style) const { return (bits_ & style.bits_) == style.bits_; }
  constexpr IWindowStyle operator|(const IWindowStyle& other) const { return IWindowStyle(bits_ | other.bits_); }
  constexpr IWindowStyle operator&(const IWindowStyle& other) const { return IWindowStyle(bits_ & other.bits_); }
  constexpr IWindowStyle operator~() const { return IWindowStyle(~bits_); }
  constexpr IWindowStyle& operator|=(const IWindowStyle& other) { bits_ |= other.bits_; return *this; }
  constexpr bool operator==(const IWindowStyle&) const = default;

  // The bits, one list for all classes.
  enum Bit : unsigned long long {
    bVisible = 1ull << 0,
    bTabStop = 1ull << 1,
    bGroup = 1ull << 2,
    bReadOnly = 1ull << 3,
    bAutoTab = 1ull << 4,
    bMargin = 1ull << 5,
    bAutoScroll = 1ull << 6,
    bWordWrap = 1ull << 7,
    bBorder = 1ull << 8,
    bVerticalScroll = 1ull << 9,
    bHorizontalScroll = 1ull << 10,
    bIgnoreTab = 1ull << 11,
    bTitleBar = 1ull << 12,
    bSystemMenu = 1ull << 13,
    bSizingBorder = 1ull << 14,
    bMinimizeButton = 1ull << 15,
    bMaximizeButton = 1ull << 16,
    bDialogBorder = 1ull << 17,
    bShellPosition = 1ull << 18,
    bOkButton = 1ull << 20,
    bOkCancelButton = 1ull << 21,
    bRetryCancelButton = 1ull << 22,
    bAbortRetryIgnoreButton = 1ull << 23,
    bYesNoButton = 1ull << 24,
    bYesNoCancelButton = 1ull << 25,
    bInformationIcon = 1ull << 26,
    bWarningIcon = 1ull << 27,
    bErrorIcon = 1ull << 28,
    bQueryIcon = 1ull << 29,
    bApplicationModal = 1ull << 30,
    bMoveable = 1ull << 31,
    bIcon = 1ull << 32,
    bString = 1ull << 33,
    bNumber = 1ull << 34,
    bLeft = 1ull << 35,
    bCentered = 1ull << 36,
    bRight = 1ull << 37,
    bOpenDialog = 1ull << 38,
    bSaveAsDialog = 1ull << 39,
    bMultipleSelection = 1ull << 40,
  };

private:
  unsigned long long bits_ = 0;
};

// An opaque handle of the widget behind a window (a QWidget*), or null.
class IWindowHandle {
public:
  constexpr IWindowHandle() = default;
  constexpr explicit IWindowHandle(void* widget) : widget_(widget) {}
  constexpr void* asPointer() const { return widget_; }
  constexpr bool isValid() const { return widget_ != nullptr; }
  constexpr bool operator==(const IWindowHandle&) const = default;

private:
  void* widget_ = nullptr;
};

// A resource identifier: frames take one; the layer keeps only the number.
class IResourceId {
public:
  constexpr IResourceId(unsigned long id) : id_(id) {}
  constexpr unsigned long id() const { return id_; }
  constexpr operator unsigned long() const { return id_; }

private:
  unsigned long id_;
};

class IWindow : public virtual IStandardNotifier {
public:
  using Style = IWindowStyle;
  static constexpr Style visible{Style::bVisible};

  // Announced when the window gains (data 1) or loses (data 0) the input
  // focus; hasFocus() tells which, also inside the notification.
  inline static const INotificationId focusId{"IWindow::focus"};
  // Announced when a command (a pop-up menu choice) is delivered to the
  // window; data: IEventData::typed<ICommandEvent>, live during the
  // notification only.
  inline static const INotificationId commandId{"IWindow::command"};
  // Announced first thing in the window's destruction, while it is whole.
  inline static const INotificationId& deleteId = IDeletion::windowDeleteId;

  // The desktop: the parent of top-level frames; size() is the screen's.
  static IWindow* desktopWindow();

  IWindow(const IWindow&) = delete;
  IWindow& operator=(const IWindow&) = delete;
  // Announces deleteId (unless a derived destructor already did) and deletes
  // the widget when it is still there, with the widgets inside it.
  ~IWindow() override;

  unsigned long id() const;
  IWindow* parent() const;
  IWindow* owner() const;
  // The widget, opaque; null once it has been destroyed.
  IWindowHandle handle() const;
  // False once the widget has been destroyed (for example with its parent);
  // every operation on such a window does nothing, queries give defaults.
  bool isValid() const;

  // Gives the window the input focus (for a hidden window: when it shows).
  virtual IWindow& setFocus();
  bool hasFocus() const;
  virtual IWindow& enable(bool enable = true);
  IWindow& disable();
  bool isEnabled() const;
  virtual IWindow& show(bool show = true);
  IWindow& hide();
  bool isVisible() const;

  IWindow& setMinimumSize(const ISize& size);
  ISize minimumSize() const;
  ISize size() const;
  // Position (lower left corner, relative to the parent; to the desktop for
  // a top-level window) and size. A top-level window's rectangle has the top
  // left corner of the window manager's frame around it and the size of the
  // area inside that frame.
  IRectangle rect() const;
  IWindow& moveSizeTo(const IRectangle& rect);
  // Redraws the window (at once when `immediate`).
  IWindow& refresh(bool immediate = false);

  // When set, the layer deletes this object once its frame has closed (after
  // the close notification has finished) or its widget has been destroyed.
  IWindow& setAutoDeleteObject(bool autoDelete = true);
  bool isAutoDeleteObject() const;

  // Queues `call` to run once control is back in the event loop (a modal
  // display's nested loop counts too), after what is being handled now. It
  // is dropped when the window's widget is destroyed first. What it throws
  // is caught like anything else the layer calls from the toolkit: written
  // to standard error and dropped.
  IWindow& callLater(std::function<void()> call);

protected:
  IWindow();
  // Takes the widget the derived class made (a QWidget*, owned from now on),
  // names it with the id, puts it on the parent's widget and applies the
  // rectangle and the visible, tabStop and group bits.
  void initialize(IWindowHandle widget, unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                  const Style& style);
  // Announces deleteId once; every most-derived destructor calls it first.
  void announceDeletion();

private:
  friend struct IWindowAccess;
  class Impl;
  std::unique_ptr<Impl> window_;
};
