// The end of a run on input that a reader cannot go on with (the PLOT3D and
// VTK readers stop this way rather than return a status).
#pragma once

// Writes " ##!! Error: <text>. !!## | Aborting at line <line> in <source>.\n"
// to the error log, then calls the abort handler. The default handler ends
// the process with exit status 1 (a failed conversion).
[[noreturn]] void reader_abort(const char* text, int line, const char* source);

// Ends the run the same way for a reader that has written its own error
// line: calls the abort handler and writes nothing.
[[noreturn]] void reader_stop();

// Replaces the default handler: a fuzz target that must go on after an
// abort installs one that unwinds to it (it must not return).
using AbortHandler = void (*)();
void set_abort_handler(AbortHandler handler);
