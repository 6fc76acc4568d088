// winbase.h of the Linux layer: kernel declarations the program calls, implemented in platform/kernel.
#pragma once
#include <stdarg.h>

#include "windef.h"
#include "winerror.h"

// ---- Handles, waits, errors ----
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
// This has the same bits as WAIT_FAILED. One is a timeout passed in and the other a result coming
// back, so the position in the call tells them apart.
#define INFINITE 0xFFFFFFFF
// A wait on several handles returns WAIT_OBJECT_0 plus the index of the handle that ended it, so a
// result of 2 means lpHandles[2]. With at most 64 handles the results stay within 0 to 63, below
// WAIT_ABANDONED at 128.
#define WAIT_OBJECT_0 ((DWORD)0x00000000L)
#define WAIT_ABANDONED ((DWORD)0x00000080L)
#define WAIT_ABANDONED_0 ((DWORD)0x00000080L)
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define WAIT_IO_COMPLETION ((DWORD)0x000000C0L)
#define MAXIMUM_WAIT_OBJECTS 64
// GetExitCodeThread reports this value for a thread that is still running. A thread that itself
// returns 259 looks unfinished, so wait on the handle to learn whether it has ended.
#define STILL_ACTIVE 259

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// The parameter is pointer-sized but the return value is a 32-bit DWORD. On LP64 a thread can
// receive a pointer but cannot return one whole.
typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_ABOVE_NORMAL 1
// Failure is the largest int because small negative numbers, such as -1 for BELOW_NORMAL, are
// valid priorities.
#define THREAD_PRIORITY_ERROR_RETURN (0x7fffffff)
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_IDLE (-15)

// ---- Version ----
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

typedef struct _OSVERSIONINFOA {
    // Win32 callers set this to sizeof(OSVERSIONINFOA) before GetVersionExA, which uses it to
    // recognise the structure.
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
} OSVERSIONINFOA, *POSVERSIONINFOA, *LPOSVERSIONINFOA;
typedef OSVERSIONINFOA OSVERSIONINFO;
typedef LPOSVERSIONINFOA LPOSVERSIONINFO;

// ---- File search ----
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
// This value has the full 32 bits set, so a test such as attributes & FILE_ATTRIBUTE_DIRECTORY
// succeeds on it too. Compare with this value first, then look at single attributes.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

typedef struct _WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    // The high half comes first. Widen it before shifting, as in ((ULONGLONG)nFileSizeHigh << 32)
    // | nFileSizeLow; high 1 and low 0 give 4294967296 bytes.
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    // Win32 stores the bare name here, without the directory given in the search pattern, so
    // callers join the two before opening the file.
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAA LPWIN32_FIND_DATA;

// ---- Time ----
typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    // The weekday (0 is Sunday) sits between month and day, so a positional initialiser written as
    // year, month, day puts the day in the wrong field.
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

// ---- Resource types (integer ids, as MAKEINTRESOURCE) ----
#ifndef RT_CURSOR
#define RT_CURSOR MAKEINTRESOURCEA(1)
// These ids are small integers cast to string pointers. IS_INTRESOURCE recognises them because the
// value shifted right by 16 is zero; reading one as text would dereference address 2, for example.
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_FONTDIR MAKEINTRESOURCEA(7)
#define RT_FONT MAKEINTRESOURCEA(8)
#define RT_ACCELERATOR MAKEINTRESOURCEA(9)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEA(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)
#define RT_VERSION MAKEINTRESOURCEA(16)
#endif

extern "C" {

// The program's entry point, called by the layer's main with the command line after the program name.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);

// The error code belongs to the calling thread and later API calls may replace it, so read it
// straight after the call that failed.
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);
// Search handles from FindFirstFileA are the exception among handles here: they are released with
// FindClose.
BOOL WINAPI CloseHandle(HANDLE hObject);

// Timing
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
// Counter values are ticks. Elapsed seconds are the difference of two counts divided by this
// frequency: 5000 ticks at 10000 per second are 0.5 s.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
// The millisecond count is 32 bits wide and wraps after about 49.7 days. Unsigned subtraction
// survives the wrap: from 0xFFFFFFF0 to 0x00000010 is 0x20, or 32 ms, whereas comparing the two
// values directly gives the wrong order.
DWORD WINAPI GetTickCount(void);
void WINAPI Sleep(DWORD dwMilliseconds);
void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);

// Threads
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                           LPDWORD lpThreadId);
HANDLE WINAPI GetCurrentThread(void);
DWORD WINAPI GetCurrentThreadId(void);
BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority);
int WINAPI GetThreadPriority(HANDLE hThread);
BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);

// Events and waits
HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCSTR lpName);
// How long the event stays signalled depends on bManualReset at creation. A manual-reset event
// stays set until ResetEvent, while an auto-reset event releases one waiter and clears itself.
BOOL WINAPI SetEvent(HANDLE hEvent);
BOOL WINAPI ResetEvent(HANDLE hEvent);
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// Keep nCount between 1 and MAXIMUM_WAIT_OBJECTS. With bWaitAll false, the lowest signalled index
// is the one reported.
DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

// Version
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);

// Modules
HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
// FARPROC is a placeholder signature. Cast the result to the function's real type before calling
// it, after checking for null.
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL WINAPI FreeLibrary(HMODULE hLibModule);
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
LPSTR WINAPI GetCommandLineA(void);

// File search
HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
// FindFirstFileA has already delivered the first entry, so loops use do ... while
// (FindNextFileA(...)); a plain while loop would skip that entry.
BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL WINAPI FindClose(HANDLE hFindFile);
DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);

// Resources
HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
// The steps run FindResourceA, LoadResource, LockResource, and the last one yields the data
// pointer. SizeofResource takes the HRSRC from the first step, not the HGLOBAL returned here.
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID WINAPI LockResource(HGLOBAL hResData);
DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL WINAPI FreeResource(HGLOBAL hResData);

// Strings
int WINAPI lstrlenA(LPCSTR lpString);
LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
// iMaxLength counts the terminator: copying "abcdef" with a limit of 4 stores "abc" and a zero.
LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2);
// The product is held in 64 bits before dividing, and the quotient is rounded to nearest:
// MulDiv(10, 96, 72) is 960 / 72 = 13.3, giving 13. A zero denominator yields -1.
int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);

void WINAPI OutputDebugStringA(LPCSTR lpOutputString);

// System message texts
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                            DWORD nSize, va_list* Arguments);

}  // extern "C"

// These aliases are plain text substitution, without regard to scope. A class method named
// CreateEvent is renamed to CreateEventA wherever this header is seen, so its declaration and its
// callers must both include it or both leave it out.
#define CreateEvent CreateEventA
#define GetVersionEx GetVersionExA
#define LoadLibrary LoadLibraryA
#define GetModuleHandle GetModuleHandleA
#define GetModuleFileName GetModuleFileNameA
#define GetCommandLine GetCommandLineA
#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA
#define GetFileAttributes GetFileAttributesA
#define FindResource FindResourceA
#define lstrlen lstrlenA
#define lstrcpy lstrcpyA
#define lstrcpyn lstrcpynA
#define lstrcat lstrcatA
#define OutputDebugString OutputDebugStringA
#define FormatMessage FormatMessageA

// The C runtime's date and time strings (the Windows C runtime declares them in time.h): "MM/DD/YY" and
// "HH:MM:SS" in local time, into a buffer of at least 9 characters.
extern "C" {
char* _strdate(char* buffer);
char* _strtime(char* buffer);
}
