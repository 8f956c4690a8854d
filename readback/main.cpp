// morv_inspect: reports on, checks, exports and renders the output sets
// that morv_filter writes.
#include "readback/readback_main.h"

using namespace morv;

int main(int argc, char** argv) { return readback_main(argc, argv); }
