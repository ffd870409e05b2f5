#include "platform/window/IWindow.hpp"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/IApplication.hpp"
#include "platform/core/ICommandEvent.hpp"
#include "platform/window/WindowSupport.hpp"

namespace {

// The dynamic property that leads from a widget to its window.
constexpr const char* windowProperty = "dav.window";
// On the widget of a window being destroyed: its events are nobody's.
constexpr const char* goneProperty = "dav.gone";

int desktopHeight() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 0;
}

// The layout of a plain canvas: each child placed by moveSizeTo keeps its
// platform position, that is its distance from the canvas's left and
// bottom edges, whatever the canvas's size. A child whose content needs more
// than the size it was given gets that much, growing up and to the right,
// and the canvas asks for room for all of them, so no two controls ever
// overlap because a rectangle was too small for this toolkit's look.
class PlacementLayout : public QLayout {
public:
  explicit PlacementLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSizeConstraint(QLayout::SetMinimumSize);
  }
  ~PlacementLayout() override {
    for (Placed& p : items_) delete p.item;
  }

  void place(QWidget* child, const IRectangle& rect) {
    const QRect r(rect.minX(), rect.minY(), rect.width(), rect.height());
    // In place at once; the layout keeps it there from now on.
    child->setGeometry(r.x(), parentWidget()->height() - (r.y() + r.height()), r.width(), r.height());
    for (Placed& p : items_)
      if (p.item->widget() == child) {
        p.rect = r;
        invalidate();
        return;
      }
    addChildWidget(child);
    items_.push_back(Placed{new QWidgetItem(child), r});
    invalidate();
  }

  void addItem(QLayoutItem* item) override { items_.push_back(Placed{item, QRect()}); }
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)].item : nullptr;
  }
  QLayoutItem* takeAt(int index) override {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<std::size_t>(index)].item;
    items_.erase(items_.begin() + index);
    return item;
  }
  Qt::Orientations expandingDirections() const override { return {}; }
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override {
    int width = 0;
    int height = 0;
    for (const Placed& p : items_) {
      if (p.item->isEmpty()) continue;
      const QSize s = sizeOf(p);
      width = std::max(width, p.rect.x() + s.width());
      height = std::max(height, p.rect.y() + s.height());
    }
    return QSize(width, height);
  }
  void setGeometry(const QRect& area) override {
    QLayout::setGeometry(area);
    // The widgets get exactly their rectangles: no size policy shrinks or
    // centres them, as a layout item would.
    for (const Placed& p : items_) {
      const QSize s = sizeOf(p);
      if (QWidget* w = p.item->widget())
        w->setGeometry(QRect(area.x() + p.rect.x(), area.y() + area.height() - (p.rect.y() + s.height()), s.width(),
                             s.height()));
    }
  }

private:
  struct Placed {
    QLayoutItem* item;
    QRect rect;  // x, distance from the bottom, width, height
  };
  // The rectangle's size, or more where the widget needs more: its minimum
  // size where one is set, else its own least size.
  static QSize sizeOf(const Placed& p) {
    const QWidget* w = p.item->widget();
    if (!w) return p.rect.size();
    const QSize set = w->minimumSize();
    const QSize least = w->minimumSizeHint();
    const QSize need(set.width() > 0 ? set.width() : std::max(0, least.width()),
                     set.height() > 0 ? set.height() : std::max(0, least.height()));
    return p.rect.size().expandedTo(need);
  }

  std::vector<Placed> items_;
};

// One filter on the application for the focus changes of every window.
class LayerFilter : public QObject {
public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        if (watched->isWidgetType()) {
          const bool in = event->type() == QEvent::FocusIn;
          fromQt("focus change", [&] {
            if (IWindow* window = IWindowAccess::windowOf(watched)) window->notifyObservers(IWindow::focusId, IEventData(in ? 1 : 0));
          });
        }
        break;
      default:
        break;
    }
    return false;
  }
};

// The message loop that IApplication::run() runs.
class QtMessageLoop : public IApplication::MessageLoop {
public:
  int run() override {
    const int code = QApplication::exec();
    IWindowAccess::deletePending();
    return code;
  }
  void quit(int code) override { QCoreApplication::exit(code); }
};

// Arguments for a QApplication that the layer makes itself; Qt keeps
// references to them for the application's whole life.
struct Arguments {
  int argc = 0;
  std::vector<std::string> texts;
  std::vector<char*> pointers;
};

// Windows waiting to be deleted by deleteSoon.
std::vector<IWindow*>& pendingDeletes() {
  static std::vector<IWindow*> pending;
  return pending;
}

class DesktopWindow : public IWindow {
public:
  DesktopWindow() = default;
};

}  // namespace

class IWindow::Impl {
public:
  QPointer<QWidget> widget;
  unsigned long id = 0;
  IWindow* parent = nullptr;
  IWindow* owner = nullptr;
  Style style;
  bool desktop = false;
  bool deletionAnnounced = false;
  bool autoDelete = false;
};

void reportEscapedException(const char* where, const char* what) noexcept {
  std::fprintf(stderr, "DavErudaz: an exception reached the window system (%s): %s\n", where ? where : "?",
               what ? what : "?");
  std::fflush(stderr);
}

void IWindowAccess::ensureApplication() {
  static QPointer<QCoreApplication> hooked;
  static QtMessageLoop loop;
  if (!QCoreApplication::instance()) {
    static Arguments args;
    const IApplication& app = IApplication::current();
    for (int i = 0; i < app.argc(); ++i) args.texts.emplace_back(app.argv(i).str());
    if (args.texts.empty()) args.texts.emplace_back("DavErudaz");
    for (std::string& t : args.texts) args.pointers.push_back(t.data());
    args.pointers.push_back(nullptr);
    args.argc = static_cast<int>(args.texts.size());
    // Held by Qt as the application; never deleted, as the program ends
    // with it.
    new QApplication(args.argc, args.pointers.data());
  }
  if (hooked != QCoreApplication::instance()) {
    hooked = QCoreApplication::instance();
    hooked->installEventFilter(new LayerFilter(hooked));
    IApplication::current().setMessageLoop(&loop);
  }
}

IWindow* IWindowAccess::windowOf(void* widget) {
  for (auto* w = static_cast<QObject*>(widget); w; w = w->parent()) {
    if (w->property(goneProperty).toBool()) return nullptr;
    if (void* window = w->property(windowProperty).value<void*>()) return static_cast<IWindow*>(window);
    if (!w->isWidgetType() || static_cast<QWidget*>(w)->isWindow()) break;
  }
  return nullptr;
}

IWindowStyle IWindowAccess::styleOf(const IWindow& window) { return window.window_->style; }

void IWindowAccess::deliverCommand(IWindow& owner, unsigned long commandId) {
  ICommandEvent command(commandId);
  owner.notifyObservers(INotificationEvent(IWindow::commandId, owner, true, IEventData::typed(&command)));
}

void IWindowAccess::deleteSoon(IWindow& window) {
  auto& pending = pendingDeletes();
  if (std::find(pending.begin(), pending.end(), &window) != pending.end()) return;
  pending.push_back(&window);
  QTimer::singleShot(0, QCoreApplication::instance(), [] { fromQt("deleting a window", [] { deletePending(); }); });
}

void IWindowAccess::deletePending() {
  auto& pending = pendingDeletes();
  // A deletion may delete other waiting windows, which leave the list.
  while (!pending.empty()) {
    IWindow* window = pending.back();
    pending.pop_back();
    delete window;
  }
}

IWindow::IWindow() : window_(std::make_unique<Impl>()) {}

IWindow::~IWindow() {
  announceDeletion();
  auto& pending = pendingDeletes();
  pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
  delete window_->widget.data();
}

IWindow* IWindow::desktopWindow() {
  IWindowAccess::ensureApplication();
  static DesktopWindow* desktop = [] {
    auto* d = new DesktopWindow;
    d->window_->desktop = true;
    return d;
  }();
  return desktop;
}

void IWindow::initialize(IWindowHandle handle, unsigned long id, IWindow* parent, IWindow* owner,
                         const IRectangle& rect, const Style& style) {
  IWindowAccess::ensureApplication();
  auto* w = static_cast<QWidget*>(handle.asPointer());
  window_->widget = w;
  window_->id = id;
  window_->parent = parent;
  window_->owner = owner;
  window_->style = style;
  if (!w) return;
  w->setObjectName(QString::number(id));
  w->setProperty(windowProperty, QVariant::fromValue(static_cast<void*>(this)));
  QWidget* parentWidget = parent && !parent->window_->desktop ? parent->window_->widget.data() : nullptr;
  if (!w->isWindow() && parentWidget && w->parentWidget() != parentWidget) w->setParent(parentWidget);

  // A control that takes the focus at all takes it on a click; the Tab key
  // stops only at tab stops.
  QWidget* focusTaker = w->focusProxy() ? w->focusProxy() : w;
  if (focusTaker->focusPolicy() != Qt::NoFocus)
    focusTaker->setFocusPolicy(style.contains(IWindowStyle(IWindowStyle::bTabStop)) ? Qt::StrongFocus : Qt::ClickFocus);

  if (!rect.isEmpty()) moveSizeTo(rect);
  if (!w->isWindow()) w->setVisible(style.contains(visible));
  // A widget destroyed by Qt (with its parent) takes an auto-deleting
  // window object along.
  QObject::connect(w, &QObject::destroyed, QCoreApplication::instance(), [this] {
    if (window_->autoDelete) IWindowAccess::deleteSoon(*this);
  });
}

void IWindow::announceDeletion() {
  if (window_->deletionAnnounced) return;
  window_->deletionAnnounced = true;
  // From now on nothing Qt reports about the widget (a focus lost as it
  // goes, its destruction) reaches the window or its observers.
  window_->autoDelete = false;
  if (QWidget* w = window_->widget) {
    w->setProperty(windowProperty, QVariant());
    w->setProperty(goneProperty, true);
  }
  try {
    notifyObservers(INotificationEvent(deleteId, *this, false));
  } catch (const std::exception& e) {
    reportEscapedException("announcing the deletion of a window", e.what());
  } catch (...) {
    reportEscapedException("announcing the deletion of a window", "an exception of unknown type");
  }
}

unsigned long IWindow::id() const { return window_->id; }
IWindow* IWindow::parent() const { return window_->parent; }
IWindow* IWindow::owner() const { return window_->owner; }
IWindowHandle IWindow::handle() const { return IWindowHandle(window_->widget.data()); }
bool IWindow::isValid() const { return window_->desktop || window_->widget; }

IWindow& IWindow::setFocus() {
  if (QWidget* w = window_->widget) w->setFocus(Qt::OtherFocusReason);
  return *this;
}

bool IWindow::hasFocus() const {
  QWidget* w = window_->widget;
  return w && w->hasFocus();
}

IWindow& IWindow::enable(bool enable) {
  if (QWidget* w = window_->widget) w->setEnabled(enable);
  return *this;
}

IWindow& IWindow::disable() { return enable(false); }

bool IWindow::isEnabled() const {
  QWidget* w = window_->widget;
  return w && w->isEnabled();
}

IWindow& IWindow::show(bool show) {
  if (QWidget* w = window_->widget) w->setVisible(show);
  return *this;
}

IWindow& IWindow::hide() { return show(false); }

bool IWindow::isVisible() const {
  QWidget* w = window_->widget;
  return w && w->isVisible();
}

IWindow& IWindow::setMinimumSize(const ISize& size) {
  if (QWidget* w = window_->widget) w->setMinimumSize(size.width(), size.height());
  return *this;
}

ISize IWindow::minimumSize() const {
  QWidget* w = window_->widget;
  return w ? ISize(w->minimumWidth(), w->minimumHeight()) : ISize();
}

ISize IWindow::size() const {
  if (window_->desktop) {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? ISize(screen->geometry().width(), screen->geometry().height()) : ISize();
  }
  QWidget* w = window_->widget;
  return w ? ISize(w->width(), w->height()) : ISize();
}

IRectangle IWindow::rect() const {
  if (window_->desktop) return IRectangle(IPoint(0, 0), size());
  QWidget* w = window_->widget;
  if (!w) return IRectangle();
  if (w->isWindow() || !w->parentWidget()) {
    // A frame window: where its frame stands, and the size of its client
    // area (the inverse of moveSizeTo).
    const QPoint frame = w->pos();
    return IRectangle(IPoint(frame.x(), desktopHeight() - (frame.y() + w->height())), ISize(w->width(), w->height()));
  }
  const QRect g = w->geometry();
  const int height = w->parentWidget()->height();
  return IRectangle(IPoint(g.x(), height - (g.y() + g.height())), ISize(g.width(), g.height()));
}

IWindow& IWindow::moveSizeTo(const IRectangle& rect) {
  QWidget* w = window_->widget;
  if (!w) return *this;
  QWidget* parent = w->isWindow() ? nullptr : w->parentWidget();
  if (!parent) {
    // A frame window: the window manager's frame has its top left corner at
    // the rectangle's; the area inside the frame has the rectangle's size.
    w->resize(rect.width(), rect.height());
    w->move(rect.minX(), desktopHeight() - rect.maxY());
    return *this;
  }
  auto* placement = dynamic_cast<PlacementLayout*>(parent->layout());
  if (!placement && !parent->layout()) placement = new PlacementLayout(parent);
  if (placement)
    placement->place(w, rect);
  else
    w->setGeometry(rect.minX(), parent->height() - rect.maxY(), rect.width(), rect.height());
  return *this;
}

IWindow& IWindow::refresh(bool immediate) {
  if (QWidget* w = window_->widget) {
    if (immediate)
      w->repaint();
    else
      w->update();
  }
  return *this;
}

IWindow& IWindow::setAutoDeleteObject(bool autoDelete) {
  window_->autoDelete = autoDelete;
  return *this;
}

bool IWindow::isAutoDeleteObject() const { return window_->autoDelete; }

IWindow& IWindow::callLater(std::function<void()> call) {
  QWidget* w = window_->widget;
  if (!w || !call) return *this;
  // Posted to the widget: Qt drops it when the widget goes first.
  QMetaObject::invokeMethod(
      w, [call = std::move(call)] { fromQt("a queued call", call); }, Qt::QueuedConnection);
  return *this;
}
