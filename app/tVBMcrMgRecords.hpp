#pragma once
// The rows of the main window's two containers.

#include "model/tCmpstvn.hpp"
#include "model/tEvent.hpp"
#include "platform/core/IString.hpp"
#include "platform/window/IContainerControl.hpp"

// Container records: one row of a container per element of the list that
// it shows. A record keeps copies of the element's name (column "Name") and
// of its detail text (a macro's description, an event's data) taken when it
// was made or last refreshed, and the element's address; it observes the
// element, which must outlive it. The two record classes differ only in the
// element's class.
template <class Element>
class tVBElementRecord : public IVBContainerObject {
public:
  IString nameColumn;
  IString detailColumn;
  Element* element = nullptr;

  // Stops observing the element; the element is not touched otherwise.
  ~tVBElementRecord() override;
  // Reads name and detail text from the element again.
  IVBContainerObject& refreshFromObject() override;
  // Writes name and detail text into the element.
  IVBContainerObject& updateToObject() override;

protected:
  // Shows `element` and observes it; the cells may be edited in place.
  explicit tVBElementRecord(Element& element);
  // The other record's texts and element; observes nothing.
  tVBElementRecord(const tVBElementRecord& other);
  // Texts only: the element and what the record observes stay.
  tVBElementRecord& operator=(const tVBElementRecord& other);

private:
  static IString detailOf(const Element& element);
  static void setDetail(Element& element, const IString& text);
};

// A row of the macros container.
class tVBMacroMgrVBCompositeEventContainerCnrObj : public tVBElementRecord<tCompositeEvent> {
public:
  explicit tVBMacroMgrVBCompositeEventContainerCnrObj(tCompositeEvent& macro) : tVBElementRecord(macro) {}
  tVBMacroMgrVBCompositeEventContainerCnrObj(const tVBMacroMgrVBCompositeEventContainerCnrObj&) = default;
  tVBMacroMgrVBCompositeEventContainerCnrObj& operator=(const tVBMacroMgrVBCompositeEventContainerCnrObj&) = default;
  ~tVBMacroMgrVBCompositeEventContainerCnrObj() override = default;
};

// A row of the events container.
class tVBMacroMgrVBEventContainerCnrObj : public tVBElementRecord<tEvent> {
public:
  explicit tVBMacroMgrVBEventContainerCnrObj(tEvent& event) : tVBElementRecord(event) {}
  tVBMacroMgrVBEventContainerCnrObj(const tVBMacroMgrVBEventContainerCnrObj&) = default;
  tVBMacroMgrVBEventContainerCnrObj& operator=(const tVBMacroMgrVBEventContainerCnrObj&) = default;
  ~tVBMacroMgrVBEventContainerCnrObj() override = default;
};
