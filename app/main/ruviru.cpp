// The program's entry point.
#include "app/VBMain.hpp"

int main(int argc, char* argv[]) { return VBMain(argc, argv); }
