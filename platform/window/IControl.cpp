/*
 * Implements the text controls on Qt widgets. Each constructor makes the widget as a child of the
 * parent's widget and hands it to initialize(). The control keeps the widget in a QPointer inside
 * its Impl, so the accessors check that the widget still exists and otherwise do nothing or return
 * an empty IString, 0 or false. Text goes in through shownText. Labels give it back through
 * storedText; editable fields give it back through FilledText, which returns the bytes they were
 * filled with for as long as the widget still holds what was shown.
 */
#include "platform/window/IControl.hpp"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <algorithm>

#include "platform/window/WindowSupport.hpp"
#include "platform/window/WindowText.hpp"

bool IControl::isTabStop() const { return IWindowAccess::styleOf(*this).contains(tabStop); }

bool IControl::isGroup() const { return IWindowAccess::styleOf(*this).contains(group); }

// ---- IStaticText

class IStaticText::Impl {
public:
  QPointer<QLabel> label;
};

IStaticText::IStaticText(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style)
    : label_(std::make_unique<Impl>()) {
  // Qt needs its application object before any widget can be made, so it is ensured first.
  IWindowAccess::ensureApplication();
  label_->label = new QLabel(static_cast<QWidget*>(IWindowAccess::widgetOf(parent)));
  initialize(IWindowHandle(label_->label.data()), id, parent, owner, rect, style);
}

IStaticText::~IStaticText() { announceDeletion(); }

IStaticText& IStaticText::setText(const char* text) {
  // When the label widget is gone, setText has no effect.
  if (QLabel* l = label_->label) l->setText(shownText(orEmpty(text)));
  return *this;
}

IString IStaticText::text() const {
  QLabel* l = label_->label;
  return l ? IString(storedText(l->text())) : IString();
}

// ---- IEntryField

class IEntryField::Impl {
public:
  QPointer<QLineEdit> edit;
  FilledText filled;

  // Fills the field with the stored text `text`, whole when `whole`, else
  // cut to the limit; only a text held whole is given back as it came.
  void fill(const char* text, bool whole) {
    // Example with a limit of 32 and a 40-character text. With whole false, the line edit cuts the
    // text to 32, so the stored bytes are forgotten and text() returns what is shown. With whole
    // true, the limit is first raised to 40, and the text is remembered.
    QLineEdit* e = edit;
    if (!e) return;
    const QString shown = shownText(orEmpty(text));
    if (whole && shown.size() > e->maxLength()) e->setMaxLength(static_cast<int>(shown.size()));
    e->setText(shown);
    // The bytes are remembered only when the widget holds the whole text, because a cut text no
    // longer stands for them.
    if (shown.size() <= e->maxLength())
      filled.remember(orEmpty(text), e->text());
    else
      filled.forget();
  }
};

IEntryField::IEntryField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style)
    : field_(std::make_unique<Impl>()) {
  IWindowAccess::ensureApplication();
  auto* edit = new QLineEdit(static_cast<QWidget*>(IWindowAccess::widgetOf(parent)));
  field_->edit = edit;
  // A new field starts at defaultLimit until setLimit changes it.
  edit->setMaxLength(static_cast<int>(defaultLimit));
  edit->setReadOnly(style.contains(readOnly));
  edit->setFrame(true);
  if (style.contains(autoTab)) {
    // Typing that fills the field moves on as a Tab key would.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
      fromQt("auto-tab", [&] {
        // A Tab is sent only once typing has made the text as long as the limit; shorter edits
        // keep the focus in the field.
        if (text.size() < edit->maxLength()) return;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &tab);
      });
    });
  }
  initialize(IWindowHandle(edit), id, parent, owner, rect, style);
}

IEntryField::~IEntryField() { announceDeletion(); }

IEntryField& IEntryField::setText(const char* text) {
  field_->fill(text, false);
  return *this;
}

IEntryField& IEntryField::setTextWhole(const char* text) {
  field_->fill(text, true);
  return *this;
}

IString IEntryField::text() const {
  QLineEdit* e = field_->edit;
  return e ? IString(field_->filled.textFor(e->text())) : IString();
}

IEntryField& IEntryField::setLimit(unsigned long limit) {
  // The value is clamped to 32767 before narrowing to int. For example, setLimit(100000) leaves
  // limit() at 32767.
  if (QLineEdit* e = field_->edit) e->setMaxLength(static_cast<int>(std::min<unsigned long>(limit, 32767)));
  return *this;
}

unsigned long IEntryField::limit() const {
  QLineEdit* e = field_->edit;
  return e ? static_cast<unsigned long>(e->maxLength()) : 0;
}

IEntryField& IEntryField::enableDataUpdate(bool enable) {
  // Data update is the inverse of the widget's read-only flag, so enabling it also lifts the
  // readOnly style.
  if (QLineEdit* e = field_->edit) e->setReadOnly(!enable);
  return *this;
}

IEntryField& IEntryField::disableDataUpdate() { return enableDataUpdate(false); }

bool IEntryField::isWriteable() const {
  QLineEdit* e = field_->edit;
  return e && !e->isReadOnly();
}

// ---- IMultiLineEdit

class IMultiLineEdit::Impl {
public:
  QPointer<QPlainTextEdit> edit;
  FilledText filled;
};

IMultiLineEdit::IMultiLineEdit(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                               const Style& style)
    : edit_(std::make_unique<Impl>()) {
  IWindowAccess::ensureApplication();
  auto* edit = new QPlainTextEdit(static_cast<QWidget*>(IWindowAccess::widgetOf(parent)));
  edit_->edit = edit;
  // Without wordWrap, lines never wrap. isWordWrap later reads this same mode back.
  edit->setLineWrapMode(style.contains(wordWrap) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // The vertical scroll bar is either always shown or never shown, whereas the horizontal one
  // appears only as needed.
  edit->setVerticalScrollBarPolicy(style.contains(verticalScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  edit->setHorizontalScrollBarPolicy(style.contains(horizontalScroll) ? Qt::ScrollBarAsNeeded
                                                                     : Qt::ScrollBarAlwaysOff);
  edit->setFrameShape(style.contains(border) ? QFrame::StyledPanel : QFrame::NoFrame);
  // With ignoreTab, the Tab key moves the focus instead of being typed; isIgnoreTab reads this
  // flag back.
  edit->setTabChangesFocus(style.contains(ignoreTab));
  edit->setReadOnly(style.contains(readOnly));
  initialize(IWindowHandle(edit), id, parent, owner, rect, style);
}

IMultiLineEdit::~IMultiLineEdit() { announceDeletion(); }

IMultiLineEdit& IMultiLineEdit::setText(const char* text) {
  QPlainTextEdit* e = edit_->edit;
  if (!e) return *this;
  e->setPlainText(shownText(orEmpty(text)));
  // The editor may hold line ends otherwise than given: what it holds now
  // is what stands for the text as it came.
  edit_->filled.remember(orEmpty(text), e->toPlainText());
  return *this;
}

IString IMultiLineEdit::text() const {
  QPlainTextEdit* e = edit_->edit;
  // The text comes back as the remembered bytes while the editor still holds what setText put
  // there; after any edit it is the shown text as UTF-8.
  return e ? IString(edit_->filled.textFor(e->toPlainText())) : IString();
}

IMultiLineEdit& IMultiLineEdit::enableDataUpdate(bool enable) {
  if (QPlainTextEdit* e = edit_->edit) e->setReadOnly(!enable);
  return *this;
}

IMultiLineEdit& IMultiLineEdit::disableDataUpdate() { return enableDataUpdate(false); }

bool IMultiLineEdit::isWriteable() const {
  QPlainTextEdit* e = edit_->edit;
  return e && !e->isReadOnly();
}

bool IMultiLineEdit::isWordWrap() const {
  QPlainTextEdit* e = edit_->edit;
  return e && e->lineWrapMode() != QPlainTextEdit::NoWrap;
}

bool IMultiLineEdit::isIgnoreTab() const {
  QPlainTextEdit* e = edit_->edit;
  return e && e->tabChangesFocus();
}
