#pragma once
// The application's string table: the fly-over help texts of the main
// window and the dialogs, at (control identifier + 5000), and the long help
// texts, at (control identifier + 10000); string 1 identifies the program.
// The fly-over help part (IVBFlyText) reads it; nothing else does.

// The text of string `id`; "" for a number the table does not hold.
const char* resourceString(unsigned long id);
