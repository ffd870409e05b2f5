// A fixed text buffer of 1024 characters that the display operations append
// to, one piece per request for room.
#pragma once

class outputbuffer {
public:
    static constexpr int SIZE = 1024;

    outputbuffer();
    // Room for a piece of n characters: the end of the text when
    // count + n < size, else null. Writes nothing itself.
    char* write_request(int n);
    char* get_buffer() { return text; }
    void reset_buffer();

    // Room left after the cursor, for bounded formatting of a granted piece.
    int room() const { return size - count; }
    // True when no further character fits: every later piece is cut to
    // nothing, so a walk that writes may stop.
    bool full();

private:
    char text[SIZE];
    char* cursor;
    int count;
    int size;
};
