/*
 * Defines the record template once and instantiates it for both element classes. The detail column
 * is chosen at compile time: a macro's description or an event's data. refreshFromObject and
 * updateToObject copy in opposite directions between the element and the two cached columns.
 */
#include "app/tVBMcrMgRecords.hpp"

#include <type_traits>

template <class Element>
IString tVBElementRecord<Element>::detailOf(const Element& element) {
  if constexpr (std::is_same_v<Element, tCompositeEvent>)
    return element.getDescription();
  else
    return element.getData();
}

template <class Element>
void tVBElementRecord<Element>::setDetail(Element& element, const IString& text) {
  if constexpr (std::is_same_v<Element, tCompositeEvent>)
    element.setDescription(text);
  else
    element.setData(text);
}

template <class Element>
tVBElementRecord<Element>::tVBElementRecord(Element& shown)
    : IVBContainerObject(shown.getName(), ISystemPointerHandle(ISystemPointerHandle::warning)),
      nameColumn(shown.getName()),
      detailColumn(detailOf(shown)),
      element(&shown) {
  enableDataUpdate(true);
  // The cast to tEvent lets one call serve both element classes; the destructor uses the same cast
  // to stop observing.
  handleNotificationsFor(static_cast<tEvent&>(shown));
}

template <class Element>
tVBElementRecord<Element>::tVBElementRecord(const tVBElementRecord& other)
    : IVBContainerObject(other), nameColumn(other.nameColumn), detailColumn(other.detailColumn),
      element(other.element) {}

template <class Element>
tVBElementRecord<Element>& tVBElementRecord<Element>::operator=(const tVBElementRecord& other) {
  if (this == &other) return *this;
  // element is not copied, because this record still observes its own element, and its destructor
  // stops observing that one.
  IVBContainerObject::operator=(other);
  nameColumn = other.nameColumn;
  detailColumn = other.detailColumn;
  return *this;
}

template <class Element>
tVBElementRecord<Element>::~tVBElementRecord() {
  if (element) stopHandlingNotificationsFor(static_cast<tEvent&>(*element));
}

template <class Element>
IVBContainerObject& tVBElementRecord<Element>::refreshFromObject() {
  setIconText(element->getName());
  setIcon(ISystemPointerHandle(ISystemPointerHandle::warning));
  nameColumn = element->getName();
  detailColumn = detailOf(*element);
  return *this;
}

template <class Element>
IVBContainerObject& tVBElementRecord<Element>::updateToObject() {
  // The element receives the columns as edited, not as last read, so edits made in the container
  // reach the model here.
  element->setName(nameColumn);
  setDetail(*element, detailColumn);
  return *this;
}

template class tVBElementRecord<tCompositeEvent>;
template class tVBElementRecord<tEvent>;
