#pragma once
// The exceptions of the platform layer. Everything the layer raises derives
// from IException, so a caller that catches IException catches all of them.

#include <exception>
#include <string>

class IException : public std::exception {
public:
  explicit IException(const char* text) : text_(text ? text : "") {}
  explicit IException(std::string text) : text_(std::move(text)) {}

  // The exception's text.
  const char* text() const noexcept { return text_.c_str(); }
  const char* what() const noexcept override { return text_.c_str(); }

private:
  std::string text_;
};

// A request that the object cannot carry out in its present state.
class IInvalidRequest : public IException {
public:
  using IException::IException;
};

// A position outside 1 to the number of elements of a collection.
class IPositionInvalidException : public IException {
public:
  using IException::IException;
  IPositionInvalidException() : IException("The position is not valid.") {}
};

// A cursor that designates no element of the collection it is used with.
class ICursorInvalidException : public IException {
public:
  using IException::IException;
  ICursorInvalidException() : IException("The cursor is not valid.") {}
};
