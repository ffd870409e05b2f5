// A stream that hands out the left stream's objects that have a partner in
// the right stream: a right object whose right property equals the left
// object's property.
#pragma once

#include "odb/Q_STREAM.hpp"

class semi_join_stream : public query_stream {
public:
    semi_join_stream() = default;
    semi_join_stream(query_stream* left, const char* lprop, query_stream* right, const char* rprop);

    object* get() override;
    void close() override;
    int reset() override;

    object* getint();
    object* getreal();
    object* getcharstring();
    object* getobj();
    object* getobjspecial();

    int set_rprop(const char* p);  // interned; 1
    const char* get_rprop() const { return rprop_; }
    query_stream* get_left() const { return left_; }
    query_stream* get_right() const { return right_; }

private:
    query_stream* left_ = nullptr;
    query_stream* right_ = nullptr;
    const char* rprop_ = nullptr;
};
