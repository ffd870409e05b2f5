#pragma once
// Points, sizes and rectangles in the platform's pixel coordinates: x grows
// to the right and y grows upwards, with the origin at the lower left corner
// of the parent window (of the desktop for a frame window).

class IPoint {
public:
  constexpr IPoint() = default;
  constexpr IPoint(int x, int y) : x_(x), y_(y) {}
  constexpr int x() const { return x_; }
  constexpr int y() const { return y_; }
  constexpr IPoint& setX(int x) { x_ = x; return *this; }
  constexpr IPoint& setY(int y) { y_ = y; return *this; }
  constexpr bool operator==(const IPoint&) const = default;

private:
  int x_ = 0;
  int y_ = 0;
};

class ISize {
public:
  constexpr ISize() = default;
  constexpr ISize(int width, int height) : width_(width), height_(height) {}
  constexpr int width() const { return width_; }
  constexpr int height() const { return height_; }
  constexpr ISize& setWidth(int width) { width_ = width; return *this; }
  constexpr ISize& setHeight(int height) { height_ = height; return *this; }
  constexpr bool operator==(const ISize&) const = default;

private:
  int width_ = 0;
  int height_ = 0;
};

class IRectangle {
public:
  // The empty rectangle: "no position and size of my own".
  constexpr IRectangle() = default;
  // From the lower left corner and the size.
  constexpr IRectangle(const IPoint& bottomLeft, const ISize& size) : origin_(bottomLeft), size_(size) {}
  // From the lower left (minX, minY) and upper right (maxX, maxY) corners.
  constexpr IRectangle(int minX, int minY, int maxX, int maxY)
      : origin_(minX, minY), size_(maxX - minX, maxY - minY) {}

  constexpr IPoint bottomLeft() const { return origin_; }
  constexpr IPoint minXMinY() const { return origin_; }
  constexpr ISize size() const { return size_; }
  constexpr int minX() const { return origin_.x(); }
  constexpr int minY() const { return origin_.y(); }
  constexpr int maxX() const { return origin_.x() + size_.width(); }
  constexpr int maxY() const { return origin_.y() + size_.height(); }
  constexpr int width() const { return size_.width(); }
  constexpr int height() const { return size_.height(); }
  // True when it has no area.
  constexpr bool isEmpty() const { return size_.width() <= 0 || size_.height() <= 0; }
  constexpr bool operator==(const IRectangle&) const = default;

private:
  IPoint origin_;
  ISize size_;
};
