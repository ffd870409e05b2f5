#pragma once
// tEvent: one event of a macro. Four texts (name, data, type name,
// description), read and written only through the virtual getters and
// setters. An event is a notifier so that views can observe it, but it
// announces nothing itself.

#include <utility>

#include "platform/core/INotifier.hpp"
#include "platform/core/IString.hpp"

class tCompositeEvent;

class tEvent : public IStandardNotifier {
public:
  tEvent();
  // Note the argument order: data first, then name.
  tEvent(IString data, IString name, IString typeName, IString description)
      : IStandardNotifier(), name(std::move(name)), data(std::move(data)),
        typeName(std::move(typeName)), description(std::move(description)) {}
  // A copy has the four texts of its source and a fresh notifier part.
  tEvent(const tEvent& other);
  // The same copy, taken from a macro's event part.
  tEvent(const tCompositeEvent& macro);
  virtual ~tEvent();

  // Returns at once when all four texts already match; otherwise assigns
  // name, data, description and type name. The notifier part stays.
  tEvent& operator=(const tEvent& other);

  virtual IString getName() const { return name; }
  virtual void setName(IString text) { name = std::move(text); }
  virtual IString getData() const { return data; }
  virtual void setData(IString text) { data = std::move(text); }
  virtual IString getType() const { return typeName; }
  virtual void setType(IString text) { typeName = std::move(text); }
  virtual IString getDescription() const { return description; }
  virtual void setDescription(IString text) { description = std::move(text); }

  // The four texts as this object holds them, without a copy: what the
  // getters answer unless a derived class answers them otherwise.
  struct HeldTexts {
    const IString& name;
    const IString& data;
    const IString& type;
    const IString& description;
  };
  HeldTexts heldTexts() const { return {name, data, typeName, description}; }

  // Runs the event; a plain event does nothing.
  virtual void execute() {}
  // Adds an event to a composite; a plain event does nothing.
  virtual void registerEvent(tEvent& event);
  virtual void deregisterEvent(tEvent& event);

private:
  IString name;
  IString data;
  IString typeName;
  IString description;
};
