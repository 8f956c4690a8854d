// morv_inspect: reports on, checks, exports and renders the output sets
// that morv_filter writes.
#include "inspect/inspect_main.h"

int main(int argc, char** argv) { return inspect_main(argc, argv); }
