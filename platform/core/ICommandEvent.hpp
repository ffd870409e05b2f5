#pragma once
// ICommandEvent: a command delivered to a window (a pop-up menu choice).
// It is the event data of IWindow::commandId, stored with
// IEventData::typed<ICommandEvent>() and read back with
// typedPointer<ICommandEvent>(); it lives only while the notification runs.
//
// Its first parameter carries the command identifier in its low 16 bits.

class ICommandEvent {
public:
  enum class Source { menu, pushButton, other };

  explicit ICommandEvent(unsigned long commandId, Source source = Source::menu)
      : parameter1_(commandId & 0xFFFFul), source_(source) {}

  unsigned long parameter1() const { return parameter1_; }
  // The low 16 bits of the first parameter.
  unsigned long commandId() const { return parameter1_ & 0xFFFFul; }
  Source source() const { return source_; }

private:
  unsigned long parameter1_;
  Source source_;
};
