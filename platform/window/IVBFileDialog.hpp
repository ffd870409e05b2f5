#pragma once
// IVBFileDialog: a part that asks the user for a file. showModally() shows
// the file dialog (application-modal) with the part's title, file name
// (a name, or a pattern such as "*.odb" that filters the list) and OK button
// text; when the user ends it with OK the part keeps the chosen path and
// announces pressedOkId; Cancel announces nothing and keeps nothing. An open
// dialog takes only a file that exists, unless the part accepts new names
// (setNewNameAccepted); a save-as dialog takes any name.
//
// Tests replace the dialog with a chooser (setChooser), which gets what the
// dialog would show and answers OK with a path, or Cancel.

#include <functional>
#include <memory>

#include "platform/core/INotifier.hpp"
#include "platform/window/IWindow.hpp"

class IHandler;

class IFileDialog {
public:
  using Style = IWindowStyle;
  static constexpr Style open{Style::bOpenDialog};
  static constexpr Style saveAs{Style::bSaveAsDialog};
  static constexpr Style multipleSelection{Style::bMultipleSelection};
  static constexpr Style defaultStyle() { return open; }
};

class IVBFileDialog : public IStandardNotifier {
public:
  inline static const INotificationId pressedOkId{"IVBFileDialog::pressedOkId"};

  // `owner`: the window the dialog stands over when showModally gets none.
  explicit IVBFileDialog(IWindow* owner = nullptr);
  IVBFileDialog(const IVBFileDialog&) = delete;
  IVBFileDialog& operator=(const IVBFileDialog&) = delete;
  ~IVBFileDialog() override;

  IVBFileDialog& setTitle(const char* title);
  IString title() const;
  // The name the dialog starts with.
  IVBFileDialog& setFileName(const char* name);
  IString fileName() const;
  IVBFileDialog& setOKButtonText(const char* text);
  IString OKButtonText() const;
  // Whether an open dialog also takes the name of a file that does not exist
  // yet; false unless set.
  IVBFileDialog& setNewNameAccepted(bool accepted = true);
  bool isNewNameAccepted() const;

  // The full path of chosen file `index` (from 0) of the last OK; "" when
  // there is none.
  IString fileName(unsigned long index) const;
  unsigned long selectedFileCount() const;
  // True when the last display ended with OK.
  bool pressedOK() const;

  // Shows the dialog and returns when it has ended. The handler is
  // accepted and not used.
  IVBFileDialog& showModally(IWindow* owner = nullptr, const IFileDialog::Style& style = IFileDialog::defaultStyle(),
                             IHandler* handler = nullptr);

  struct Request {
    IWindow* owner;
    IString title;
    IString fileName;
    IString okText;
    IFileDialog::Style style;
    bool newNameAccepted;
  };
  // Returns true for OK with the chosen path in `chosen`, false for Cancel.
  using Chooser = std::function<bool(const Request& request, IString& chosen)>;
  // Replaces the file dialog; returns the previous chooser. An empty one
  // restores the file dialog.
  static Chooser setChooser(Chooser chooser);

private:
  class Impl;
  std::unique_ptr<Impl> dialog_;
};
