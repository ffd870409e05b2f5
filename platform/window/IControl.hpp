#pragma once
// Controls: windows that sit on a frame or a canvas.
//
// IControl::tabStop: the Tab key stops at the control; a control without it
// still takes the focus when clicked. IControl::group: the control starts a
// group (radio buttons of one group are exclusive).
//
// ITextControl: a control with a text. IStaticText: a label.
// IEntryField: one line of text, with a length limit (defaultLimit unless
// set), read-only style and auto-tab (when the text reaches the limit by
// typing, the focus moves to the next control).
// IMultiLineEdit: several lines, word-wrapped by default; with ignoreTab the
// Tab key moves the focus instead of being typed.

#include <memory>

#include "platform/window/IWindow.hpp"

class IControl : public IWindow {
public:
  static constexpr Style tabStop{Style::bTabStop};
  static constexpr Style group{Style::bGroup};

  bool isTabStop() const;
  bool isGroup() const;

protected:
  IControl() = default;
};

// Texts are bytes: one that is valid UTF-8 shows as such, any other byte
// for byte as Latin-1. A field the user can type into gives back the bytes
// it was filled with for as long as it holds what it was filled with, and
// otherwise what it shows, as UTF-8.
class ITextControl : public IControl {
public:
  virtual ITextControl& setText(const char* text) = 0;
  virtual IString text() const = 0;

protected:
  ITextControl() = default;
};

class IStaticText : public ITextControl {
public:
  static constexpr Style defaultStyle() { return visible; }

  IStaticText(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
              const Style& style = defaultStyle());
  ~IStaticText() override;

  IStaticText& setText(const char* text) override;
  IString text() const override;

private:
  class Impl;
  std::unique_ptr<Impl> label_;
};

class IEntryField : public ITextControl {
public:
  static constexpr Style readOnly{Style::bReadOnly};
  static constexpr Style autoTab{Style::bAutoTab};
  static constexpr Style margin{Style::bMargin};
  static constexpr Style autoScroll{Style::bAutoScroll};
  static constexpr Style defaultStyle() { return visible | margin | autoScroll; }

  // The limit of a field whose limit was never set.
  static constexpr unsigned long defaultLimit = 32;

  IEntryField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
              const Style& style = defaultStyle());
  ~IEntryField() override;

  // A text longer than the limit is cut to it.
  IEntryField& setText(const char* text) override;
  // Sets the text whole: a text longer than the limit first raises the
  // limit to the text's length (typing stays limited to that).
  IEntryField& setTextWhole(const char* text);
  IString text() const override;

  IEntryField& setLimit(unsigned long limit);
  unsigned long limit() const;

  // Whether the user may change the text (off for a read-only field).
  IEntryField& enableDataUpdate(bool enable = true);
  IEntryField& disableDataUpdate();
  bool isWriteable() const;

private:
  class Impl;
  std::unique_ptr<Impl> field_;
};

class IMultiLineEdit : public ITextControl {
public:
  static constexpr Style readOnly{Style::bReadOnly};
  static constexpr Style wordWrap{Style::bWordWrap};
  static constexpr Style border{Style::bBorder};
  static constexpr Style verticalScroll{Style::bVerticalScroll};
  static constexpr Style horizontalScroll{Style::bHorizontalScroll};
  static constexpr Style ignoreTab{Style::bIgnoreTab};
  static constexpr Style defaultStyle() { return visible | wordWrap | border | verticalScroll; }

  IMultiLineEdit(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
                 const Style& style = defaultStyle());
  ~IMultiLineEdit() override;

  // Lines are separated by "\n".
  IMultiLineEdit& setText(const char* text) override;
  IString text() const override;

  IMultiLineEdit& enableDataUpdate(bool enable = true);
  IMultiLineEdit& disableDataUpdate();
  bool isWriteable() const;
  bool isWordWrap() const;
  bool isIgnoreTab() const;

private:
  class Impl;
  std::unique_ptr<Impl> edit_;
};
