#pragma once

// Ends the process once the program has put its own things away, without the teardown of the network
// and bus threads that Qt started: Qt stops those with waits bounded by the clock, and a clock that jumps
// (or a thread slow to stop) cuts the waits short, so that a thread still using TLS or a mutex outlives
// the objects that the teardown destroys.
[[noreturn]] void endWithoutTeardown(int status);
