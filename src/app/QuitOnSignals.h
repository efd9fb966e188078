#pragma once

// Makes SIGTERM, SIGINT and SIGHUP (a log-out, a shut-down, Ctrl+C, a closed terminal) end the running
// event loop as the program's own quit does, so that everything is put away and the exit status is 0.
// Call once, after the application object exists.
void quitOnSignals();
