/*
 * Shows a list of records in a QTreeView used as a flat table, under an optional title label and
 * separator line, all inside one outer QWidget that is the control's window. Impl owns the records
 * as rows, each with a serial that no other row gets, and the nested Model reads them straight
 * from Impl, so every change to rows or columns is bracketed by the model's begin and end calls.
 * Selection changes and every row operation end in selectionMayHaveChanged, which announces
 * selectId only when the selected row's serial differs from the last one announced, while Changing
 * holds reports back during a change. Columns are not owned: a column and its container point at
 * each other, and each side clears the other's link on removal or destruction.
 * IVBContainerControlBase's Follower listens to a bound sequence and maps its notifications onto
 * single-row operations, rebuilding all rows when the counts do not line up.
 */
#include "platform/window/IContainerControl.hpp"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/IDeletion.hpp"
#include "platform/window/WindowSupport.hpp"
#include "platform/window/WindowText.hpp"

namespace {

// Other identifiers give an empty icon, so the cell shows no decoration.
QIcon iconFor(const ISystemPointerHandle& handle) {
  QStyle::StandardPixmap pixmap;
  switch (handle.identifier()) {
    case ISystemPointerHandle::information:
      pixmap = QStyle::SP_MessageBoxInformation;
      break;
    case ISystemPointerHandle::question:
      pixmap = QStyle::SP_MessageBoxQuestion;
      break;
    case ISystemPointerHandle::error:
    case ISystemPointerHandle::illegal:
      pixmap = QStyle::SP_MessageBoxCritical;
      break;
    case ISystemPointerHandle::warning:
      pixmap = QStyle::SP_MessageBoxWarning;
      break;
    case ISystemPointerHandle::file:
      pixmap = QStyle::SP_FileIcon;
      break;
    case ISystemPointerHandle::folder:
      pixmap = QStyle::SP_DirIcon;
      break;
    case ISystemPointerHandle::application:
    case ISystemPointerHandle::program:
      pixmap = QStyle::SP_ComputerIcon;
      break;
    default:
      return QIcon();
  }
  return QApplication::style()->standardIcon(pixmap);
}

// One row: its record and a number no other row of the container ever had,
// by which a selection is told apart from the one before.
struct Row {
  // Never null: makeRow substitutes an empty record, and data dereferences it without a check.
  std::unique_ptr<IContainerObject> record;
  std::uint64_t serial;
};

}  // namespace

class IContainerControl::Impl {
public:
  // The table that the view shows: one row per record, one column per
  // container column (one column of icon texts outside the details view).
  class Model : public QAbstractTableModel {
  public:
    explicit Model(Impl& impl, QObject* parent) : QAbstractTableModel(parent), impl_(impl) {}

    int rowCount(const QModelIndex& parent) const override {
      // A flat table: no index has children.
      return parent.isValid() ? 0 : static_cast<int>(impl_.rows.size());
    }
    int columnCount(const QModelIndex& parent) const override {
      // One column outside the details view, otherwise one per container column, which may be
      // none.
      return parent.isValid() ? 0 : impl_.shownColumns();
    }
    QVariant data(const QModelIndex& index, int role) const override {
      if (!index.isValid() || index.row() >= static_cast<int>(impl_.rows.size())) return QVariant();
      const IContainerObject& record = *impl_.rows[static_cast<std::size_t>(index.row())].record;
      // Outside the details view the only column shows the record's icon text and icon.
      if (!impl_.details) {
        if (role == Qt::DisplayRole) return shownText(record.iconText().str());
        if (role == Qt::DecorationRole) return iconFor(record.icon());
        return QVariant();
      }
      // Guards against an index past the container's columns.
      if (index.column() >= static_cast<int>(impl_.columns.size())) return QVariant();
      const IContainerColumn& column = *impl_.columns[static_cast<std::size_t>(index.column())];
      if (role == Qt::DisplayRole) return shownText(column.textOf(record).str());
      // The record's icon appears only in columns whose data style asks for it.
      if (role == Qt::DecorationRole && column.dataStyle().contains(IContainerColumn::icon)) return iconFor(record.icon());
      if (role == Qt::TextAlignmentRole) {
        const IWindowStyle style = column.dataStyle();
        // Right wins over centered, and left is the default.
        const Qt::Alignment h = style.contains(IContainerColumn::right)      ? Qt::AlignRight
                                : style.contains(IContainerColumn::centered) ? Qt::AlignHCenter
                                                                             : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
      }
      return QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
      // The header has text only in the details view.
      if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !impl_.details) return QVariant();
      if (section < 0 || section >= static_cast<int>(impl_.columns.size())) return QVariant();
      return shownText(impl_.columns[static_cast<std::size_t>(section)]->headingText().str());
    }
    // Cells are shown, never edited.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
      return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    using QAbstractTableModel::beginInsertColumns;
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveColumns;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertColumns;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveColumns;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;

  private:
    Impl& impl_;
  };

  explicit Impl(IContainerControl& self) : self(self) {}

  IContainerControl& self;
  QPointer<QWidget> outer;
  QPointer<QLabel> title;
  QPointer<QFrame> separator;
  QPointer<QTreeView> view;
  QPointer<Model> model;  // a child of the view; gone with the widget
  std::vector<Row> rows;
  std::vector<IContainerColumn*> columns;
  bool details = false;
  bool titleShown = false;
  bool separatorShown = false;
  TitleAlignment alignment = titleLeft;
  // Starts at 1 because 0 in `selected` means nothing is selected.
  std::uint64_t nextSerial = 1;
  // The serial of the selected row as last announced (0: none).
  std::uint64_t selected = 0;
  // Above 0 while rows change: selection reports wait for the end.
  int changing = 0;

  int shownColumns() const { return details ? static_cast<int>(columns.size()) : 1; }

  Row makeRow(std::unique_ptr<IContainerObject> record) {
    // Every row gets a record, and the record's link back to this container is what refresh uses.
    if (!record) record = std::make_unique<IContainerObject>();
    record->container_ = &self;
    return Row{std::move(record), nextSerial++};
  }

  int selectedRow() const {
    // With row selection each column's index of the row is listed, so the lowest row is taken; -1
    // when nothing is selected or the view is gone.
    if (!view || !view->selectionModel()) return -1;
    int row = -1;
    for (const QModelIndex& i : view->selectionModel()->selectedIndexes())
      if (row < 0 || i.row() < row) row = i.row();
    return row;
  }

  // Announces selectId when the selected record is not the one announced
  // last.
  void selectionMayHaveChanged() {
    if (changing > 0) return;
    const int row = selectedRow();
    // Example: the row at position 2 with serial 7 is selected, then a record is inserted before
    // it. The row is now at position 3 but its serial is still 7, so nothing is announced.
    const std::uint64_t now = row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)].serial : 0;
    if (now == selected) return;
    selected = now;
    self.notifyObservers(selectId);
  }

  struct Changing {
    Impl& impl;
    // A counter rather than a flag, so changes can nest; the destructor runs before the caller
    // checks the selection.
    explicit Changing(Impl& i) : impl(i) { ++impl.changing; }
    ~Changing() { --impl.changing; }
  };

  void rowChanged(const IContainerObject* record) {
    // Redraws every row that holds this record.
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (rows[r].record.get() == record) redraw(static_cast<int>(r));
  }

  void redraw(int row) {
    // Covers all shown columns; the max keeps the last column at 0 when the details view has no
    // columns.
    if (model) emit model->dataChanged(model->index(row, 0), model->index(row, std::max(0, shownColumns() - 1)));
  }

  // Changes the rows or columns in one go, the view told before and after.
  template <class F>
  void reset(F&& change) {
    {
      // The Changing scope closes before the selection check below, so that check is not held
      // back.
      Changing c(*this);
      if (model) model->beginResetModel();
      change();
      if (model) model->endResetModel();
    }
    selectionMayHaveChanged();
  }

  void columnsChanged() {
    // An empty change: the reset alone makes the view reread the column count and headers. A reset
    // also clears the view's selection, so a record that was selected leads to one selectId.
    reset([] {});
  }

  void updateTitle() {
    if (title) {
      title->setVisible(titleShown);
      title->setAlignment((alignment == titleCentered ? Qt::AlignHCenter
                           : alignment == titleRight  ? Qt::AlignRight
                                                      : Qt::AlignLeft) |
                          Qt::AlignVCenter);
    }
    // The separator shows only together with the title.
    if (separator) separator->setVisible(titleShown && separatorShown);
  }
};

// ---- IContainerObject, IVBContainerObject

IContainerObject::IContainerObject(const IString& iconText, const ISystemPointerHandle& icon)
    : iconText_(iconText), icon_(icon) {}

// Copies only the icon text and icon: the copy has no container and the default data-update flag.
IContainerObject::IContainerObject(const IContainerObject& other) : iconText_(other.iconText_), icon_(other.icon_) {}

IContainerObject& IContainerObject::operator=(const IContainerObject& other) {
  if (this != &other) {
    iconText_ = other.iconText_;
    icon_ = other.icon_;
  }
  return *this;
}

IContainerObject::~IContainerObject() = default;

IContainerObject& IContainerObject::setIconText(const IString& text) {
  iconText_ = text;
  return *this;
}

IContainerObject& IContainerObject::setIcon(const ISystemPointerHandle& icon) {
  icon_ = icon;
  return *this;
}

IContainerObject& IContainerObject::enableDataUpdate(bool enable, IContainerControl*) {
  // The container argument is ignored; only the flag is stored.
  dataUpdate_ = enable;
  return *this;
}

IContainerObject& IContainerObject::refresh() {
  // Does nothing for a record that is in no container.
  if (container_) container_->cnr_->rowChanged(this);
  return *this;
}

IVBContainerObject::~IVBContainerObject() = default;

IObserver& IVBContainerObject::dispatchNotificationEvent(const INotificationEvent& event) {
  // Deletion notices are ignored; any other notice rereads the object and then redraws its row.
  if (IDeletion::isDeletion(event.notificationId())) return *this;
  fromQt("refreshing a container record", [&] {
    refreshFromObject();
    refresh();
  });
  return *this;
}

// ---- IContainerColumn

IContainerColumn::IContainerColumn(Reader reader, const Style& headingStyle, const Style& dataStyle)
    : reader_(std::move(reader)), headingStyle_(headingStyle), dataStyle_(dataStyle) {}

IContainerColumn::~IContainerColumn() {
  // removeColumn also resets the model, so the view stops reading this column before it goes.
  if (container_) container_->removeColumn(this);
}

IContainerColumn& IContainerColumn::setHeadingText(const char* text) {
  heading_ = IString(text);
  if (container_)
    if (auto* model = container_->cnr_->model.data()) {
      // The column's place in the container's list, which is the header section that shows it.
      const int section = static_cast<int>(
          std::find(container_->cnr_->columns.begin(), container_->cnr_->columns.end(), this) -
          container_->cnr_->columns.begin());
      emit model->headerDataChanged(Qt::Horizontal, section, section);
    }
  return *this;
}

IString IContainerColumn::textOf(const IContainerObject& record) const {
  // An icon-only column gives empty text, so the cell shows only the icon.
  if (dataStyle_.contains(icon) && !dataStyle_.contains(string)) return IString();
  return reader_ ? reader_(record) : IString();
}

// ---- IContainerControl

IContainerControl::IContainerControl(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                                     const Style& style, const Attribute&)
    : cnr_(std::make_unique<Impl>(*this)) {
  IWindowAccess::ensureApplication();
  auto* outer = new QWidget(static_cast<QWidget*>(IWindowAccess::widgetOf(parent)));
  auto* layout = new QVBoxLayout(outer);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* title = new QLabel(outer);
  title->setContentsMargins(2, 2, 2, 2);
  auto* separator = new QFrame(outer);
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  auto* view = new QTreeView(outer);
  layout->addWidget(title);
  layout->addWidget(separator);
  // The view takes all the height that the title and separator leave.
  layout->addWidget(view, 1);

  // A flat, unsorted, read-only list with single row selection; the header stays hidden until
  // showDetailsView.
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);
  view->setSortingEnabled(false);
  view->header()->setSectionsClickable(false);
  view->header()->setSortIndicatorShown(false);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setAllColumnsShowFocus(true);
  view->header()->setVisible(false);
  // Focus given to the outer window goes to the list.
  outer->setFocusProxy(view);

  cnr_->outer = outer;
  cnr_->title = title;
  cnr_->separator = separator;
  cnr_->view = view;
  // The view is the model's parent, so the model goes with the widgets.
  cnr_->model = new Impl::Model(*cnr_, view);
  view->setModel(cnr_->model);
  cnr_->updateTitle();

  Impl* impl = cnr_.get();
  // The view is the connection's context, so the connection ends when the destructor deletes the
  // widgets, before Impl is gone.
  QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view, [impl] {
    fromQt("a container selection", [&] { impl->selectionMayHaveChanged(); });
  });
  // Enter comes from a double click on a record and from the Enter key
  // (filtered below); Qt's "activated" is not used, as some styles give it
  // on a single click.
  QObject::connect(view, &QAbstractItemView::doubleClicked, view, [this](const QModelIndex& index) {
    fromQt("a container double click", [&] {
      if (index.isValid()) notifyObservers(enterId);
    });
  });
  // Consumes Return and Enter on the view and announces enterId in their place; every other event
  // passes on.
  struct EnterKey : QObject {
    IContainerControl& container;
    EnterKey(IContainerControl& c, QObject* parent) : QObject(parent), container(c) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() != QEvent::KeyPress) return false;
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
      fromQt("a container Enter key", [&] { container.notifyObservers(enterId); });
      return true;
    }
  };
  // The filter object is a child of the view and goes with it.
  view->installEventFilter(new EnterKey(*this, view));

  initialize(IWindowHandle(outer), id, parent, owner, rect, style);
}

IContainerControl::~IContainerControl() {
  announceDeletion();
  // Clears each column's link first, so destroying a column later does not call removeColumn on
  // this dead container.
  for (IContainerColumn* c : cnr_->columns) c->container_ = nullptr;
  // The widget (with the model that reads the rows) goes before the rows,
  // and reports nothing as it goes.
  ++cnr_->changing;
  // The count is never lowered again, so selection signals raised while the widgets go return
  // early.
  delete cnr_->outer.data();
  // After this, refresh on any record finds no container.
  for (Row& r : cnr_->rows) r.record->container_ = nullptr;
}

IContainerControl& IContainerControl::setTitle(const char* title) {
  if (QLabel* t = cnr_->title) t->setText(shownText(orEmpty(title)));
  return *this;
}

IString IContainerControl::title() const {
  QLabel* t = cnr_->title;
  return t ? IString(storedText(t->text())) : IString();
}

IContainerControl& IContainerControl::showTitle(bool show) {
  cnr_->titleShown = show;
  cnr_->updateTitle();
  return *this;
}

IContainerControl& IContainerControl::hideTitle() { return showTitle(false); }
bool IContainerControl::isTitleVisible() const { return cnr_->titleShown; }

IContainerControl& IContainerControl::showTitleSeparator(bool show) {
  cnr_->separatorShown = show;
  cnr_->updateTitle();
  return *this;
}

bool IContainerControl::isTitleSeparatorVisible() const { return cnr_->separatorShown; }

IContainerControl& IContainerControl::setTitleAlignment(TitleAlignment alignment) {
  cnr_->alignment = alignment;
  cnr_->updateTitle();
  return *this;
}

IContainerControl::TitleAlignment IContainerControl::titleAlignment() const { return cnr_->alignment; }

IContainerControl& IContainerControl::showDetailsView() {
  if (cnr_->details) return *this;
  cnr_->details = true;
  if (QTreeView* v = cnr_->view) v->header()->setVisible(true);
  cnr_->columnsChanged();
  return *this;
}

bool IContainerControl::isDetailsView() const { return cnr_->details; }

IContainerControl& IContainerControl::addColumn(IContainerColumn* column) {
  if (!column || column->container_ == this) return *this;
  if (column->container_) column->container_->removeColumn(column);
  column->container_ = this;
  cnr_->columns.push_back(column);
  cnr_->columnsChanged();
  return *this;
}

IContainerControl& IContainerControl::removeColumn(IContainerColumn* column) {
  auto& columns = cnr_->columns;
  const auto it = std::find(columns.begin(), columns.end(), column);
  if (it == columns.end()) return *this;
  columns.erase(it);
  column->container_ = nullptr;
  cnr_->columnsChanged();
  return *this;
}

unsigned long IContainerControl::columnCount() const { return static_cast<unsigned long>(cnr_->columns.size()); }

unsigned long IContainerControl::objectCount() const { return static_cast<unsigned long>(cnr_->rows.size()); }

IContainerObject* IContainerControl::objectAtPosition(unsigned long position) const {
  // Positions count from 1; 0 or one past the end gives null.
  if (position == 0 || position > cnr_->rows.size()) return nullptr;
  return cnr_->rows[position - 1].record.get();
}

unsigned long IContainerControl::selectedCollectionPosition() const {
  const int row = cnr_->selectedRow();
  return row >= 0 ? static_cast<unsigned long>(row) + 1 : 0;
}

IContainerControl& IContainerControl::setSelectedCollectionPosition(unsigned long position) {
  QTreeView* v = cnr_->view;
  if (!v) return *this;
  // A position out of range clears the selection.
  if (position == 0 || position > cnr_->rows.size()) {
    v->selectionModel()->clearSelection();
    return *this;
  }
  if (!cnr_->model) return *this;
  const QModelIndex index = cnr_->model->index(static_cast<int>(position - 1), 0);
  // Selects the whole row and makes it current; the selection signal then leads to the
  // announcement.
  v->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  return *this;
}

void IContainerControl::insertRecord(unsigned long position, std::unique_ptr<IContainerObject> record) {
  auto& rows = cnr_->rows;
  // Example with 3 rows: position 0 becomes 1 and inserts at the top, and position 9 becomes 4 and
  // appends.
  position = std::clamp<unsigned long>(position, 1, rows.size() + 1);
  const int row = static_cast<int>(position - 1);
  {
    Impl::Changing changing(*cnr_);
    if (cnr_->model) cnr_->model->beginInsertRows(QModelIndex(), row, row);
    rows.insert(rows.begin() + row, cnr_->makeRow(std::move(record)));
    if (cnr_->model) cnr_->model->endInsertRows();
  }
  cnr_->selectionMayHaveChanged();
}

void IContainerControl::removeRecord(unsigned long position) {
  auto& rows = cnr_->rows;
  if (position == 0 || position > rows.size()) return;
  const int row = static_cast<int>(position - 1);
  {
    Impl::Changing changing(*cnr_);
    // The view would select the next row in place of a removed current
    // one; here a removed selection leaves nothing selected.
    if (QTreeView* v = cnr_->view)
      if (v->selectionModel()->currentIndex().row() == row)
        v->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    if (cnr_->model) cnr_->model->beginRemoveRows(QModelIndex(), row, row);
    // The record goes after the view has let go of the row.
    std::unique_ptr<IContainerObject> gone = std::move(rows[position - 1].record);
    rows.erase(rows.begin() + row);
    if (cnr_->model) cnr_->model->endRemoveRows();
  }
  cnr_->selectionMayHaveChanged();
}

void IContainerControl::replaceRecord(unsigned long position, std::unique_ptr<IContainerObject> record) {
  auto& rows = cnr_->rows;
  if (position == 0 || position > rows.size()) return;
  {
    Impl::Changing changing(*cnr_);
    // The row keeps its identity: a selected row stays the selection, and
    // nothing is announced for it.
    Row replacement = cnr_->makeRow(std::move(record));
    replacement.serial = rows[position - 1].serial;
    rows[position - 1] = std::move(replacement);
    // Only the row's cells are redrawn; the row count is unchanged.
    cnr_->redraw(static_cast<int>(position - 1));
  }
  cnr_->selectionMayHaveChanged();
}

void IContainerControl::setRecords(std::vector<std::unique_ptr<IContainerObject>> records) {
  // The new rows are built before the reset. The old rows end up in this local vector and are
  // destroyed when the method returns, after the view has been reset.
  std::vector<Row> rows;
  rows.reserve(records.size());
  for (auto& r : records) rows.push_back(cnr_->makeRow(std::move(r)));
  cnr_->reset([&] { cnr_->rows.swap(rows); });
}

// ---- IVBContainerControlBase

// Hears the bound sequence and turns each announcement into row operations.
class IVBContainerControlBase::Follower : public IObserver {
public:
  explicit Follower(IVBContainerControlBase& container) : container_(container) {}

  void follow(IVSequenceBase* sequence) {
    // Stops hearing any earlier sequence first. A null sequence leaves the container empty after
    // the rebuild.
    stop();
    sequence_ = sequence;
    if (sequence_) {
      // Turns on the sequence's notifications before listening, then rebuilds so the rows match
      // the list at this point.
      sequence_->enableNotification(true);
      handleNotificationsFor(*sequence_);
    }
    rebuild();
  }

  IObserver& dispatchNotificationEvent(const INotificationEvent& event) override {
    fromQt("a container following its list", [&] { apply(event); });
    return *this;
  }

  // Stops hearing the list; the rows stay.
  void stop() {
    if (sequence_) stopHandlingNotificationsFor(*sequence_);
    sequence_ = nullptr;
  }

private:
  void rebuild() {
    std::vector<std::unique_ptr<IContainerObject>> records;
    // Asks for records 1 to count from newRecord, in order; with no sequence the container ends up
    // empty.
    const unsigned long count = sequence_ ? container_.elementCount() : 0;
    records.reserve(count);
    for (unsigned long p = 1; p <= count; ++p) records.push_back(container_.newRecord(p));
    container_.setRecords(std::move(records));
  }

  void apply(const INotificationEvent& event) {
    const INotificationId* id = event.notificationId();
    // Notices from any other notifier are ignored.
    if (&event.notifier() != static_cast<INotifier*>(sequence_)) return;
    if (id == &IStandardNotifier::deleteId) {
      // The sequence is being deleted: stop listening and show no rows.
      stop();
      container_.setRecords({});
      return;
    }
    const unsigned long position = static_cast<unsigned long>(event.eventData().asLong());
    const unsigned long shown = container_.objectCount();
    const unsigned long count = container_.elementCount();
    // A single change is applied only when the counts agree. Example with 4 rows shown: an
    // addition at 5 with 5 elements appends one row, but an addition at 2 rebuilds, as only
    // appends are inserted singly. A removal at 2 with 3 elements removes that row.
    if (id == &IVSequenceBase::addedId && position >= 1 && position == shown + 1 && count == shown + 1)
      container_.insertRecord(position, container_.newRecord(position));
    else if (id == &IVSequenceBase::removedId && position >= 1 && position <= shown && count + 1 == shown)
      container_.removeRecord(position);
    else if (id == &IVSequenceBase::replacedId && position >= 1 && position <= shown && count == shown)
      container_.replaceRecord(position, container_.newRecord(position));
    else
      // Removed all, or out of step (announcements missed while the list
      // was not enabled): show the whole list anew.
      rebuild();
  }

  IVBContainerControlBase& container_;
  IVSequenceBase* sequence_ = nullptr;
};

IVBContainerControlBase::IVBContainerControlBase(unsigned long id, IWindow* parent, IWindow* owner,
                                                 const IRectangle& rect, const Style& style,
                                                 const Attribute& attribute)
    : IContainerControl(id, parent, owner, rect, style, attribute), follower_(std::make_unique<Follower>(*this)) {}

IVBContainerControlBase::~IVBContainerControlBase() {
  announceDeletion();
  // The follower goes while the container is still whole.
  follower_.reset();
}

void IVBContainerControlBase::bind(IVSequenceBase* sequence) { follower_->follow(sequence); }

void IVBContainerControlBase::unbind() {
  // Listening stops, but the rows stay as they are.
  if (follower_) follower_->stop();
}
