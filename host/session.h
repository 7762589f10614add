// The run as the host sees it: the trace, the count of steps, the request to
// end the program, and the end of an exhausted input script.
#pragma once
#include <cstdint>

constexpr uint32_t STALL_STEP_LIMIT = 1000;

// False when the trace file cannot be created.
bool host_open_trace(const char* path);
void host_close_trace();
void host_request_quit();          // a signal, or a closed window
void host_install_quit_signals();  // SIGINT and SIGTERM request the end
// Prints "input script exhausted at line N" and ends the process with status 3
// at once, without the closing steps (the trace is flushed first).
[[noreturn]] void host_script_exhausted();
void host_session_reset();  // no steps, no quit request, no trace (for tests)
