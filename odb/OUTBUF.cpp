#include "odb/OUTBUF.hpp"

#include <cstring>

#include "odb/DATABASE.hpp"

outputbuffer::outputbuffer() : cursor(text), count(0), size(SIZE)
{
    std::memset(text, 0, sizeof text);
}

char* outputbuffer::write_request(int n)
{
    while (count < size && *cursor) {
        ++cursor;
        ++count;
    }
    return count + n < size ? cursor : nullptr;
}

void outputbuffer::reset_buffer()
{
    std::memset(text, 0, sizeof text);
    cursor = text;
    count = 0;
}

int database::display(outputbuffer&) { return 1; }
void type::display(outputbuffer&) {}
void type::displayname(outputbuffer&) {}
void type::displayextent(outputbuffer&) {}
void table::display(outputbuffer&) {}
void linked_list::display(outputbuffer&) {}
void object::display(outputbuffer&) {}
void object::displayoid(outputbuffer&) {}
void property_value::display(outputbuffer&) {}
void collection::display(outputbuffer&) {}
void collection::displayelements(outputbuffer&) {}
void query_stream::display(outputbuffer&) {}
