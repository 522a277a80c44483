#pragma once

// Ctrl+C, a terminal closed, or a kill while the command line works on
// files: the signal is noted, the file in hand is finished, and the work
// stops before the next one.

namespace dimvaro {

// From now on SIGINT, SIGTERM and SIGHUP only note that they came (where the
// system has them); the program goes on until it asks.
void noteInterrupts();

// The first of those signals that came since noteInterrupts, or 0.
int interruptingSignal();

} // namespace dimvaro
