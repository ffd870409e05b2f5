#pragma once
// The container: a list of records shown in details view (a title above a
// table with one column per IContainerColumn).
//
// - IContainerObject: a record: icon text and icon; the container that
//   holds it owns it.
// - IVBContainerObject: a record that observes the element it shows; on any
//   notification of the element other than a deletion it calls
//   refreshFromObject() and redraws its row.
// - IContainerColumn: a column that shows one IString member of the record
//   class (IContainerColumn(&Record::nameColumn)), with a heading text.
// - IContainerControl (ICnrCtl): single selection, no sorting, cells that
//   cannot be edited. Announces selectId whenever the selected row changes
//   (a selection, a deselection, the selected row removed, the list
//   emptied; not when its record is replaced), and enterId on Enter and on a
//   double click on a record. Pop-up menu choices arrive as
//   IWindow::commandId.
// - IVBContainerControl<Element, Collection, Record>: a container bound to
//   an IVSequence (setItems): one Record per element, made with
//   Record(*element) for pointer elements, in list order, so a record's
//   display position is its element's position. It keeps its own list of
//   records and follows each announcement of the sequence (added, removed,
//   replaced: one row each; all removed: every row). A replace rebuilds the
//   row in place and keeps it selected; the row stays the same row, so a
//   replace announces no selectId. The container hears the sequence only
//   while it is enabled for notification; setItems enables it.

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/IException.hpp"
#include "platform/core/IVSequence.hpp"
#include "platform/window/IControl.hpp"

class IContainerControl;

// A system icon, shared, never copied.
class ISystemPointerHandle {
public:
  enum Identifier { none, arrow, text, wait, move, application, information, question, error, warning, illegal, file,
                    folder, program };

  constexpr ISystemPointerHandle(Identifier id = none) : id_(id) {}
  constexpr Identifier identifier() const { return id_; }
  constexpr bool operator==(const ISystemPointerHandle&) const = default;

private:
  Identifier id_;
};

class IContainerObject {
public:
  IContainerObject(const IString& iconText = IString(), const ISystemPointerHandle& icon = ISystemPointerHandle());
  // Icon text and icon; the copy belongs to no container.
  IContainerObject(const IContainerObject& other);
  // Icon text and icon; the container stays.
  IContainerObject& operator=(const IContainerObject& other);
  virtual ~IContainerObject();

  IString iconText() const { return iconText_; }
  IContainerObject& setIconText(const IString& text);
  ISystemPointerHandle icon() const { return icon_; }
  IContainerObject& setIcon(const ISystemPointerHandle& icon);

  // Kept and reported; the cells are read-only in every container anyway,
  // because the layer has no in-place editing.
  IContainerObject& enableDataUpdate(bool enable = true, IContainerControl* container = nullptr);
  bool isDataUpdateEnabled() const { return dataUpdate_; }

  // The container that holds the record, or null.
  IContainerControl* container() const { return container_; }
  // Redraws the record's row in its container.
  IContainerObject& refresh();

private:
  friend class IContainerControl;
  IString iconText_;
  ISystemPointerHandle icon_;
  bool dataUpdate_ = false;
  IContainerControl* container_ = nullptr;
};

class IVBContainerObject : public IContainerObject, public IObserver {
public:
  IVBContainerObject(const IString& iconText = IString(), const ISystemPointerHandle& icon = ISystemPointerHandle())
      : IContainerObject(iconText, icon) {}
  // Copies icon text and icon; observes nothing.
  IVBContainerObject(const IVBContainerObject& other) : IContainerObject(other), IObserver() {}
  IVBContainerObject& operator=(const IVBContainerObject& other) {
    IContainerObject::operator=(other);
    return *this;
  }
  ~IVBContainerObject() override;

  // Read the element again / write the record into it. Both do nothing here.
  virtual IVBContainerObject& refreshFromObject() { return *this; }
  virtual IVBContainerObject& updateToObject() { return *this; }

  // Any notification but a deletion: refreshFromObject(), then redraw.
  // Nothing thrown inside leaves it.
  IObserver& dispatchNotificationEvent(const INotificationEvent& event) override;
};

class IContainerColumn {
public:
  using Style = IWindowStyle;
  static constexpr Style icon{Style::bIcon};
  static constexpr Style string{Style::bString};
  static constexpr Style number{Style::bNumber};
  static constexpr Style left{Style::bLeft};
  static constexpr Style centered{Style::bCentered};
  static constexpr Style right{Style::bRight};
  static constexpr Style defaultHeadingStyle() { return string | centered; }
  static constexpr Style defaultDataStyle() { return icon | left; }

  // Reads the column's text from a record; "" when the record is of
  // another class.
  using Reader = std::function<IString(const IContainerObject& record)>;

  // Shows the member `field` of records of class Record.
  template <class Record>
  explicit IContainerColumn(IString Record::*field, const Style& headingStyle = defaultHeadingStyle(),
                            const Style& dataStyle = defaultDataStyle())
      : IContainerColumn(Reader([field](const IContainerObject& record) -> IString {
                           const auto* r = dynamic_cast<const Record*>(&record);
                           return r ? r->*field : IString();
                         }),
                         headingStyle, dataStyle) {}
  explicit IContainerColumn(Reader reader, const Style& headingStyle = defaultHeadingStyle(),
                            const Style& dataStyle = defaultDataStyle());
  IContainerColumn(const IContainerColumn&) = delete;
  IContainerColumn& operator=(const IContainerColumn&) = delete;
  // Leaves the container that shows it.
  ~IContainerColumn();

  IContainerColumn& setHeadingText(const char* text);
  IString headingText() const { return heading_; }
  Style headingStyle() const { return headingStyle_; }
  Style dataStyle() const { return dataStyle_; }
  // With the icon bit and without the string bit the cell shows the icon only.
  IString textOf(const IContainerObject& record) const;
  IContainerControl* container() const { return container_; }

private:
  friend class IContainerControl;
  Reader reader_;
  IString heading_;
  Style headingStyle_;
  Style dataStyle_;
  IContainerControl* container_ = nullptr;
};

class IContainerControl : public IControl {
public:
  inline static const INotificationId selectId{"IContainerControl::select"};
  inline static const INotificationId enterId{"IContainerControl::enter"};

  enum TitleAlignment { titleLeft, titleCentered, titleRight };

  using Attribute = IWindowStyle;
  static constexpr Style defaultStyle() { return visible | tabStop; }
  static constexpr Attribute defaultAttribute() { return Attribute(); }

  IContainerControl(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
                    const Style& style = defaultStyle(), const Attribute& attribute = defaultAttribute());
  // Deletes its records; its columns stay (they no longer belong to it).
  ~IContainerControl() override;

  IContainerControl& setTitle(const char* title);
  IString title() const;
  IContainerControl& showTitle(bool show = true);
  IContainerControl& hideTitle();
  bool isTitleVisible() const;
  IContainerControl& showTitleSeparator(bool show = true);
  bool isTitleSeparatorVisible() const;
  IContainerControl& setTitleAlignment(TitleAlignment alignment);
  TitleAlignment titleAlignment() const;

  // Until the details view is shown, the container shows the records' icon
  // texts in one column without headings.
  IContainerControl& showDetailsView();
  bool isDetailsView() const;

  // Appends a column (not owned; a column belongs to one container).
  IContainerControl& addColumn(IContainerColumn* column);
  IContainerControl& removeColumn(IContainerColumn* column);
  unsigned long columnCount() const;

  unsigned long objectCount() const;
  // The record at display position `position` (from 1); null outside.
  IContainerObject* objectAtPosition(unsigned long position) const;

  // The display position (from 1) of the selected record, 0 when none.
  unsigned long selectedCollectionPosition() const;
  // Selects the record at `position` as a user's click would (0 or a
  // position past the end: selects nothing).
  IContainerControl& setSelectedCollectionPosition(unsigned long position);

protected:
  // Row operations for a container that keeps its records in step with a
  // collection. Positions count from 1; a null record is an empty row.
  void insertRecord(unsigned long position, std::unique_ptr<IContainerObject> record);
  void removeRecord(unsigned long position);
  void replaceRecord(unsigned long position, std::unique_ptr<IContainerObject> record);
  void setRecords(std::vector<std::unique_ptr<IContainerObject>> records);

private:
  friend class IContainerObject;
  friend class IContainerColumn;
  class Impl;
  std::unique_ptr<Impl> cnr_;
};

using ICnrCtl = IContainerControl;

// The part of IVBContainerControl that does not depend on its types.
class IVBContainerControlBase : public IContainerControl {
public:
  // Announced when setItems changes the collection shown.
  inline static const INotificationId itemsId{"IVBContainerControl::itemsId"};

  ~IVBContainerControlBase() override;

protected:
  IVBContainerControlBase(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                          const Style& style, const Attribute& attribute);

  // Shows `sequence` (null: nothing): enables its notification, makes a
  // record for each element and follows it from now on.
  void bind(IVSequenceBase* sequence);
  // Stops following; every derived destructor calls it first.
  void unbind();

  virtual unsigned long elementCount() const = 0;
  virtual std::unique_ptr<IContainerObject> newRecord(unsigned long position) = 0;

private:
  class Follower;
  std::unique_ptr<Follower> follower_;
};

template <class Element, class Collection = IVSequence<Element>, class Record = IVBContainerObject>
class IVBContainerControl : public IVBContainerControlBase {
public:
  IVBContainerControl(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
                      const Style& style = defaultStyle(), const Attribute& attribute = defaultAttribute())
      : IVBContainerControlBase(id, parent, owner, rect, style, attribute) {}
  ~IVBContainerControl() override {
    announceDeletion();
    unbind();
  }

  Collection* items() const { return items_; }
  // Shows `items` and announces itemsId; nothing when it is already shown.
  IVBContainerControl& setItems(Collection* items) {
    if (items == items_) return *this;
    items_ = items;
    bind(items);
    notifyObservers(itemsId);
    return *this;
  }

  // The element of the selected record; IInvalidRequest when none.
  Element selectedElement() const {
    const unsigned long position = selectedCollectionPosition();
    if (position == 0 || !items_ || position > items_->numberOfElements())
      throw IInvalidRequest("No record of the container is selected.");
    return items_->elementAtPosition(position);
  }

  // The record at `position` (from 1), null outside or for an empty row.
  Record* recordAtPosition(unsigned long position) const {
    return dynamic_cast<Record*>(objectAtPosition(position));
  }

protected:
  unsigned long elementCount() const override { return items_ ? items_->numberOfElements() : 0; }
  std::unique_ptr<IContainerObject> newRecord(unsigned long position) override {
    const Element& element = items_->elementAtPosition(position);
    if constexpr (std::is_pointer_v<Element>) {
      if (!element) return nullptr;
      return std::make_unique<Record>(*element);
    } else {
      return std::make_unique<Record>(element);
    }
  }

private:
  Collection* items_ = nullptr;
};
