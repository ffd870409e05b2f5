#pragma once
// Driving the main window and its dialogs through their real widgets,
// offscreen: widgets are found by their window identifier, buttons are
// clicked and text is typed with QTest, rows are picked in the containers'
// item views. Modal dialogs, the file dialog and message boxes go through
// scripts that the test queues.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Event.hpp"
#include "app/tVBCmpst.hpp"
#include "app/tVBMcrMg.hpp"
#include "platform/core/IApplication.hpp"
#include "platform/window/IMessageBox.hpp"
#include "platform/window/IVBFileDialog.hpp"

namespace ui {

inline QWidget* widgetOf(const IWindow& window) { return static_cast<QWidget*>(window.handle().asPointer()); }

// The widget of control `id` inside `top` (the frame's own widget counts).
inline QWidget* find(const IWindow& top, unsigned long id) {
  QWidget* root = widgetOf(top);
  const QString name = QString::number(id);
  if (!root) return nullptr;
  if (root->objectName() == name) return root;
  return root->findChild<QWidget*>(name);
}

// The widget itself when it is a T, otherwise its first T inside.
template <class T>
T* asOrInside(QWidget* w) {
  if (auto* t = qobject_cast<T*>(w)) return t;
  return w->findChild<T*>();
}

template <class T>
T* findAs(const IWindow& top, unsigned long id) {
  QWidget* w = find(top, id);
  return w ? asOrInside<T>(w) : nullptr;
}

// Lets the event loop run what a user's action left for later (the window
// queues its reports, the release of closed dialogs and a due sweep), as
// the real loop does as soon as the action has been handled.
inline void settle() { QCoreApplication::processEvents(); }

inline void click(const IWindow& top, unsigned long id) {
  auto* button = findAs<QAbstractButton>(top, id);
  ASSERT_NE(button, nullptr) << "no button " << id;
  ASSERT_TRUE(button->isEnabled()) << "button " << id << " is disabled";
  // A radio button or a check box takes a click on its indicator.
  const bool indicator = qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button);
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                    indicator ? QPoint(button->height() / 2, button->height() / 2) : button->rect().center());
  settle();
}

// Replaces the text of an entry field or a multi-line field by typing.
inline void type(const IWindow& top, unsigned long id, const std::string& text) {
  QWidget* w = find(top, id);
  ASSERT_NE(w, nullptr) << "no field " << id;
  if (auto* line = asOrInside<QLineEdit>(w)) {
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, QString::fromStdString(text));
    return;
  }
  auto* edit = asOrInside<QPlainTextEdit>(w);
  ASSERT_NE(edit, nullptr) << "field " << id << " takes no text";
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  // A line break is typed as Return.
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    QTest::keyClicks(edit, QString::fromStdString(text.substr(start, end - start)));
    if (end == std::string::npos) break;
    QTest::keyClick(edit, Qt::Key_Return);
    start = end + 1;
  }
}

inline std::string textOf(const IWindow& top, unsigned long id) {
  QWidget* w = find(top, id);
  if (!w) return "<none>";
  if (auto* line = asOrInside<QLineEdit>(w)) return line->text().toStdString();
  if (auto* edit = asOrInside<QPlainTextEdit>(w)) return edit->toPlainText().toStdString();
  return "<no text>";
}

inline QAbstractItemView* viewOf(const IWindow& top, unsigned long containerId) {
  return findAs<QAbstractItemView>(top, containerId);
}

// The rows a container shows: each row's cells, in column order.
using Rows = std::vector<std::vector<std::string>>;
inline Rows rows(const IWindow& top, unsigned long containerId) {
  Rows out;
  QAbstractItemView* view = viewOf(top, containerId);
  if (!view) return out;
  const QAbstractItemModel* model = view->model();
  for (int r = 0; r < model->rowCount(); ++r) {
    std::vector<std::string> cells;
    for (int c = 0; c < model->columnCount(); ++c) cells.push_back(model->index(r, c).data().toString().toStdString());
    out.push_back(std::move(cells));
  }
  return out;
}

// The rows' first cells.
inline std::vector<std::string> names(const IWindow& top, unsigned long containerId) {
  std::vector<std::string> out;
  for (const auto& row : rows(top, containerId)) out.push_back(row.empty() ? "" : row.front());
  return out;
}

inline QPoint rowCenter(QAbstractItemView* view, int row) {
  return view->visualRect(view->model()->index(row, 0)).center();
}

// Picks row `row` (from 0) with the mouse.
inline void pick(const IWindow& top, unsigned long containerId, int row) {
  QAbstractItemView* view = viewOf(top, containerId);
  ASSERT_NE(view, nullptr);
  ASSERT_LT(row, view->model()->rowCount());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCenter(view, row));
  settle();
}

inline void doubleClick(const IWindow& top, unsigned long containerId, int row) {
  QAbstractItemView* view = viewOf(top, containerId);
  ASSERT_NE(view, nullptr);
  const QPoint at = rowCenter(view, row);
  // A double click follows a press and release, as with a real mouse.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  settle();
}

inline void pressEnter(const IWindow& top, unsigned long containerId) {
  QAbstractItemView* view = viewOf(top, containerId);
  ASSERT_NE(view, nullptr);
  QTest::keyClick(view, Qt::Key_Return);
  settle();
}

// Clears the selection of a container, as a user's Ctrl+click does.
inline void unpick(const IWindow& top, unsigned long containerId) {
  QAbstractItemView* view = viewOf(top, containerId);
  ASSERT_NE(view, nullptr);
  view->clearSelection();
}

// The modal displays of a test, each scripted by one queued step. A modal
// display with no step left is a test failure and closes the frame.
class ModalScript {
public:
  using Step = std::function<void(IFrameWindow& frame)>;
  ModalScript() {
    previous_ = IFrameWindow::setModalRunner([this](IFrameWindow& frame) {
      ++shown_;
      titles_.push_back(frame.title().str());
      if (steps_.empty()) {
        ADD_FAILURE() << "an unexpected modal display of \"" << frame.title().str() << "\"";
        frame.close();
        return;
      }
      Step step = std::move(steps_.front());
      steps_.pop_front();
      step(frame);
      // A step that leaves the dialog open ends as the user's close would.
      if (frame.isVisible()) frame.close();
    });
  }
  ~ModalScript() {
    IFrameWindow::setModalRunner(std::move(previous_));
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialog steps were not used";
  }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  ModalScript& then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  int shown() const { return shown_; }
  const std::vector<std::string>& titles() const { return titles_; }

private:
  IFrameWindow::ModalRunner previous_;
  std::deque<Step> steps_;
  int shown_ = 0;
  std::vector<std::string> titles_;
};

// The file dialog's answers: a path for OK, nothing for Cancel.
class FileChooser {
public:
  FileChooser() {
    previous_ = IVBFileDialog::setChooser([this](const IVBFileDialog::Request& request, IString& chosen) {
      requests.push_back(request);
      if (answers_.empty()) {
        ADD_FAILURE() << "an unexpected file dialog \"" << request.title.str() << "\"";
        return false;
      }
      std::unique_ptr<std::string> answer = std::move(answers_.front());
      answers_.pop_front();
      if (!answer) return false;
      chosen = IString(answer->c_str());
      return true;
    });
  }
  ~FileChooser() {
    IVBFileDialog::setChooser(std::move(previous_));
    EXPECT_TRUE(answers_.empty()) << "file dialog answers were not used";
  }
  FileChooser(const FileChooser&) = delete;
  FileChooser& operator=(const FileChooser&) = delete;

  FileChooser& ok(const std::string& path) {
    answers_.push_back(std::make_unique<std::string>(path));
    return *this;
  }
  FileChooser& cancel() {
    answers_.push_back(nullptr);
    return *this;
  }

  std::vector<IVBFileDialog::Request> requests;

private:
  IVBFileDialog::Chooser previous_;
  std::deque<std::unique_ptr<std::string>> answers_;
};

// Every message box of a test, answered with `answer`.
class MessageBoxes {
public:
  explicit MessageBoxes(IMessageBox::Response answer = IMessageBox::ok) {
    previous_ = IMessageBox::setPresenter([this, answer](const IMessageBox::Request& request) {
      shown.push_back(request);
      return answer;
    });
  }
  ~MessageBoxes() { IMessageBox::setPresenter(std::move(previous_)); }
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  std::vector<IMessageBox::Request> shown;

private:
  IMessageBox::Presenter previous_;
};

}  // namespace ui
