// Lines a user can act on that do not stop the run: a setting taken in a
// changed form, input bytes left unread, a decomposition that leaves most
// sub-volumes empty.
#pragma once

namespace morv {

// Notices are shown on standard error as well as logged; off by default
// (the command line turns it on for process 0 unless --quiet).
void set_notice_echo(bool on);

// Formats the message like printf and appends it to the run log as
// filter_message(kRunLog, ...) does; while notices are shown, it goes to
// standard error too, after clearing a progress line drawn in place.
void filter_notice(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace morv
