// A stream that hands out the objects of an input stream whose property
// passes a test against a value.
#pragma once

#include "odb/Q_STREAM.hpp"

class select_stream : public query_stream {
public:
    select_stream() = default;
    select_stream(query_stream* in, const char* prop, const char* op, odb_long value);
    select_stream(query_stream* in, const char* prop, const char* op, float value);
    select_stream(query_stream* in, const char* prop, const char* value);
    select_stream(query_stream* in, const char* prop, object* value);
    select_stream(query_stream* in, const char* prop, collection* value);

    object* get() override;
    void close() override;
    int reset() override;

    object* getint();
    object* getreal();
    object* getcharstring();
    object* getobj();
    object* getset();

    query_stream* get_input() const { return input_; }

private:
    void bind(query_stream* in, const char* prop);
    // The next object of the input whose cell passes test, or null.
    template <class Test>
    object* first_passing(Test test);

    query_stream* input_ = nullptr;
};
