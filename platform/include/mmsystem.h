// mmsystem.h of the Linux layer: the multimedia timer (platform/kernel) and, below, the multimedia file I/O.
#pragma once
#include "windef.h"
#include "winerror.h"

typedef UINT MMRESULT;
#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97

extern "C" {
// Milliseconds since the layer started, from the monotonic clock; wraps as a DWORD.
DWORD WINAPI timeGetTime(void);
MMRESULT WINAPI timeBeginPeriod(UINT uPeriod);
MMRESULT WINAPI timeEndPeriod(UINT uPeriod);
}
