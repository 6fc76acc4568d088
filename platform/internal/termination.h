// Seam between platform/kernel (which catches the signals that ask a process to end) and the folders that
// run the program's message loops (user, comctl). SIGTERM, SIGINT and SIGHUP become a termination request,
// which the loops turn into the close a Windows program gets when it is asked to end: WM_CLOSE to its
// windows, then WM_QUIT. A second signal ends the process at once, as if nothing had caught the first.
#pragma once

namespace plat {

// Catches the three signals, except one that was ignored when the process started (nohup, a background job);
// the entry point calls it before WinMain.
void CatchTerminationSignals();

// True once one of the signals arrived; it stays true.
bool TerminationRequested();

// A descriptor that becomes readable when the request arrives (for loops that wait on descriptors); -1 when
// the signals are not caught.
int TerminationDescriptor();

}  // namespace plat
