// Ending on the signals a session or a screen saver host sends: SIGTERM,
// SIGINT and SIGHUP. A host ends its saver with one the moment the person
// comes back, and a logout must not wait, so the program stops even in the
// middle of a pass. The handler only notes the signal; the message loop and
// the paced drawing look at the note, often enough to end within a tenth of
// a second.
#pragma once

// Installs the handlers; the signals no longer end the process by
// themselves.
void WatchEndSignals();

// Whether one of the signals has come since WatchEndSignals().
bool EndSignalled();
