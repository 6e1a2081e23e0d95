// Ending on the signals a session or a screen saver host sends: SIGTERM,
// SIGINT and SIGHUP. A host ends its saver with one the moment the person
// comes back, and a logout must not wait, so the program stops even in the
// middle of a pass. The handler only notes the signal, and makes a pipe
// readable so that a loop asleep in poll() wakes up; the paced drawing looks
// at the note at every frame.
#pragma once

// Installs the handlers; the signals no longer end the process by
// themselves. The program does so first thing in main, so that a host that
// ends its saver a moment after starting it sees it end with status 0. The
// signals are held back while the handlers go in, and let through after,
// even if the program was started with them blocked: one that came before
// is then noted at once. Later calls do nothing.
void WatchEndSignals();

// Whether one of the signals has come since WatchEndSignals().
bool EndSignalled();

// A descriptor that becomes readable when one of the signals comes, for
// poll(); -1 before WatchEndSignals().
int EndSignalDescriptor();
