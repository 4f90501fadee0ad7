#pragma once
// Ctrl+C in the terminal, a `kill` or a closed terminal ends the program the
// way closing its main window does: the event loop returns, the forms and
// their datasets are freed and the database is closed, so no journal files
// are left behind.

#include <functional>

// From now on SIGINT, SIGTERM and SIGHUP call `quit` on the GUI thread (once
// per signal); the handler itself only writes a byte to a pipe.
void QuitOnTerminationSignals(std::function<void()> quit);
