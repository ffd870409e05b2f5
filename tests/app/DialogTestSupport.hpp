#pragma once
// Helpers for the dialog tests: making a dialog as its factory does, finding
// its controls' widgets by identifier, replacing the modal runner and the
// file chooser.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/window/IFrameWindow.hpp"
#include "platform/window/IVBFileDialog.hpp"
#include "platform/window/IWindow.hpp"
#include "tests/window/WindowTestSupport.hpp"

using wintest::Heard;
using wintest::ModalRunnerScope;
using wintest::widgetOf;

// A dialog made, enabled and initialised as its factory makes it.
template <class Dialog>
std::unique_ptr<Dialog> makeDialog(unsigned long id) {
  auto dialog = std::make_unique<Dialog>(id, IWindow::desktopWindow(), nullptr, Dialog::defaultFramingSpec(),
                                         IFrameWindow::defaultStyle(), Dialog::defaultTitle());
  dialog->enableNotification(true);
  dialog->initializePart();
  return dialog;
}

// The widget of the control with identifier `id` inside `frame`.
inline QWidget* control(const IWindow& frame, unsigned long id) {
  QWidget* w = widgetOf(frame)->findChild<QWidget*>(QString::number(id));
  EXPECT_NE(w, nullptr) << "no control " << id;
  return w;
}
template <class W>
W* control(const IWindow& frame, unsigned long id) {
  W* w = qobject_cast<W*>(control(frame, id));
  EXPECT_NE(w, nullptr) << "control " << id << " is not a " << W::staticMetaObject.className();
  return w;
}

// The text a control shows (label, button, line or multi-line field).
inline std::string textOf(QWidget* w) {
  if (!w) return "(none)";
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText().toStdString();
  if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText().toStdString();
  return "(no text)";
}

// Puts `text` into a line or multi-line field as the user would leave it.
inline void setTextOf(QWidget* w, const char* text) {
  const QString t = QString::fromUtf8(text);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(t);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    p->setPlainText(t);
  } else if (auto* x = qobject_cast<QTextEdit*>(w)) {
    x->setPlainText(t);
  } else {
    ADD_FAILURE() << "no text field";
  }
}

// What a control of a dialog shows and how it takes part in the dialog.
struct ControlState {
  unsigned long n;  // the control's number: its identifier less the dialog's
  const char* text;
  bool tabStop, enabled, selected;
};

inline void expectControls(const IWindow& frame, std::initializer_list<ControlState> controls) {
  for (const ControlState& c : controls) {
    SCOPED_TRACE(c.n);
    QWidget* w = control(frame, frame.id() + c.n);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(textOf(w), c.text);
    EXPECT_EQ(w->focusPolicy() & Qt::TabFocus, c.tabStop ? Qt::TabFocus : 0);
    EXPECT_EQ(w->isEnabled(), c.enabled);
    auto* b = qobject_cast<QAbstractButton*>(w);
    EXPECT_EQ(b && b->isChecked(), c.selected);
  }
}

// A chooser that answers OK with `path`, or Cancel when `path` is null, and
// counts its uses.
inline IVBFileDialog::Chooser answering(const char* path, int& uses) {
  return [path, &uses](const IVBFileDialog::Request&, IString& chosen) {
    ++uses;
    if (!path) return false;
    chosen = path;
    return true;
  };
}
