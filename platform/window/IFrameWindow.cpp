#include "platform/window/IFrameWindow.hpp"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/window/WindowSupport.hpp"
#include "platform/window/WindowText.hpp"

namespace {

// The frame's widget: the client above, the information area below. A
// close by the window manager goes the frame's own way; so does Escape
// that no control took, while the frame is shown modally.
class FrameWidget : public QWidget {
public:
  explicit FrameWidget(QWidget* parent) : QWidget(parent, Qt::Window) {
    layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }

  std::function<void()> onClose;
  std::function<bool()> isModal;
  QVBoxLayout* layout;

protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    fromQt("closing a frame window", [&] {
      if (onClose) onClose();
    });
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isModal && isModal()) {
      event->accept();
      close();
      return;
    }
    QWidget::keyPressEvent(event);
  }
};

// Before a frame shows for the first time, its layout settles the size, so
// that the native window is made at its final size and the window manager
// puts its frame's top left corner where the frame was placed (a size that
// changes as the window is made would have it place the inner area there).
void settleBeforeFirstShow(QWidget* w) {
  if (w->testAttribute(Qt::WA_WState_Created)) return;
  w->ensurePolished();
  if (QLayout* layout = w->layout()) layout->activate();
}

IFrameWindow::ModalRunner& modalRunner() {
  static IFrameWindow::ModalRunner runner;
  return runner;
}

}  // namespace

class IFrameWindow::Impl {
public:
  QPointer<FrameWidget> frame;
  // Client and information area, with their widgets to tell that they live.
  IWindow* client = nullptr;
  QPointer<QWidget> clientWidget;
  IInfoArea* info = nullptr;
  QPointer<QWidget> infoWidget;
  QEventLoop* loop = nullptr;
  bool modal = false;
  bool closing = false;
  // False once the frame is gone; shared with a modal display in progress.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  // A close, by close() or by the window manager: announce, hide, end the
  // modal display, and delete the frame when it deletes itself.
  void closed(IFrameWindow& self) {
    if (closing) return;
    closing = true;
    const std::shared_ptr<bool> live = alive;
    fromQt("announcing the close of a frame window", [&] { self.notifyObservers(closeId); });
    if (!*live) return;
    closing = false;
    if (FrameWidget* w = frame) w->hide();
    if (loop) loop->exit(0);
    if (self.isAutoDeleteObject()) IWindowAccess::deleteSoon(self);
  }

  IWindow* liveClient() const { return clientWidget ? client : nullptr; }
  IInfoArea* liveInfo() const { return infoWidget ? info : nullptr; }
};

IFrameWindow::IFrameWindow(const IResourceId& id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                           const Style& style, const char* title)
    : frame_(std::make_unique<Impl>()) {
  IWindowAccess::ensureApplication();
  auto* ownerWidget = owner ? static_cast<QWidget*>(IWindowAccess::widget(*owner)) : nullptr;
  auto* w = new FrameWidget(ownerWidget ? ownerWidget->window() : nullptr);
  frame_->frame = w;
  if (title) w->setWindowTitle(shownText(title));
  if (rect.isEmpty()) w->resize(400, 300);
  w->onClose = [this] { frame_->closed(*this); };
  w->isModal = [this] { return frame_->modal; };
  initialize(IWindowHandle(w), id.id(), parent, owner, rect, style);
}

IFrameWindow::~IFrameWindow() {
  announceDeletion();
  *frame_->alive = false;
  if (frame_->loop) frame_->loop->exit(0);
  if (FrameWidget* w = frame_->frame) {
    w->onClose = nullptr;
    w->isModal = nullptr;
  }
}

IFrameWindow& IFrameWindow::setClient(IWindow* client) {
  FrameWidget* w = frame_->frame;
  if (!w) return *this;
  if (QWidget* old = frame_->clientWidget) w->layout->removeWidget(old);
  frame_->client = client;
  frame_->clientWidget = client ? static_cast<QWidget*>(IWindowAccess::widget(*client)) : nullptr;
  if (QWidget* c = frame_->clientWidget) {
    if (c->parentWidget() != w) c->setParent(w);
    w->layout->insertWidget(0, c, 1);
    c->show();
  }
  return *this;
}

IWindow* IFrameWindow::client() const { return frame_->liveClient(); }

IFrameWindow& IFrameWindow::setTitle(const char* title) {
  if (FrameWidget* w = frame_->frame) w->setWindowTitle(shownText(orEmpty(title)));
  return *this;
}

IString IFrameWindow::title() const {
  FrameWidget* w = frame_->frame;
  return w ? IString(storedText(w->windowTitle())) : IString();
}

IFrameWindow& IFrameWindow::setFocus() {
  FrameWidget* w = frame_->frame;
  if (!w) return *this;
  if (!w->focusWidget()) w->setFocus(Qt::OtherFocusReason);
  if (w->isVisible()) {
    w->raise();
    w->activateWindow();
  }
  return *this;
}

IFrameWindow& IFrameWindow::show(bool show) {
  FrameWidget* w = frame_->frame;
  if (!w) return *this;
  if (show) settleBeforeFirstShow(w);
  w->setVisible(show);
  if (show) {
    w->raise();
    w->activateWindow();
  }
  return *this;
}

IFrameWindow& IFrameWindow::close() {
  FrameWidget* w = frame_->frame;
  if (!w) return *this;
  // A shown frame closes the way the window manager closes it, so that the
  // application ends with its last window; a hidden one only announces.
  if (w->isVisible())
    w->close();
  else
    frame_->closed(*this);
  return *this;
}


IFrameWindow& IFrameWindow::showModally() {
  if (!frame_->frame || frame_->modal) return *this;
  const std::shared_ptr<bool> alive = frame_->alive;
  frame_->modal = true;
  struct Done {
    IFrameWindow& frame;
    std::shared_ptr<bool> alive;
    ~Done() {
      if (*alive) frame.frame_->modal = false;
    }
  } done{*this, alive};
  if (ModalRunner& runner = modalRunner())
    runner(*this);
  else
    runModalLoop(*this);
  return *this;
}

bool IFrameWindow::isModal() const { return frame_->modal; }

IInfoArea* IFrameWindow::infoArea() const { return frame_->liveInfo(); }

IFrameWindow::ModalRunner IFrameWindow::setModalRunner(ModalRunner runner) {
  ModalRunner previous = std::move(modalRunner());
  modalRunner() = std::move(runner);
  return previous;
}

void IFrameWindow::runModalLoop(IFrameWindow& frame) {
  QPointer<FrameWidget> w = frame.frame_->frame;
  if (!w) return;
  const std::shared_ptr<bool> alive = frame.frame_->alive;
  if (w->isVisible()) w->hide();
  w->setWindowModality(Qt::ApplicationModal);
  settleBeforeFirstShow(w);
  w->show();
  w->raise();
  w->activateWindow();
  QEventLoop loop;
  QObject::connect(w.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
  frame.frame_->loop = &loop;
  if (w->isVisible()) loop.exec(QEventLoop::DialogExec);
  if (*alive) frame.frame_->loop = nullptr;
  if (w) {
    w->hide();
    w->setWindowModality(Qt::NonModal);
  }
}

class IInfoArea::Impl {
public:
  QPointer<QLabel> label;
};

IInfoArea::IInfoArea(IFrameWindow* frame, unsigned long id) : info_(std::make_unique<Impl>()) {
  IWindowAccess::ensureApplication();
  auto* label = new QLabel;
  label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  label->setMinimumHeight(label->fontMetrics().height() + 6);
  label->setContentsMargins(4, 0, 4, 0);
  info_->label = label;
  FrameWidget* frameWidget = frame ? frame->frame_->frame.data() : nullptr;
  if (frameWidget) label->setParent(frameWidget);
  initialize(IWindowHandle(label), id, frame, frame, IRectangle(), visible);
  if (frameWidget) {
    frameWidget->layout->addWidget(label);
    frame->frame_->info = this;
    frame->frame_->infoWidget = label;
  }
}

IInfoArea::~IInfoArea() { announceDeletion(); }

IInfoArea& IInfoArea::setText(const char* text) {
  if (QLabel* l = info_->label) l->setText(shownText(orEmpty(text)));
  return *this;
}

IString IInfoArea::text() const {
  QLabel* l = info_->label;
  return l ? IString(storedText(l->text())) : IString();
}
