// morv_filter: cuts a simulation mesh and its time steps into the
// sub-volumes of an octree for the remote volume renderer.
#include "run/filter_main.h"

int main(int argc, char** argv) { return filter_main(argc, argv); }
