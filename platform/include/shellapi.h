// shellapi.h of the Linux layer: ShellExecuteExA, which opens documents and web addresses with the
// desktop's handler (xdg-open); implemented in platform/shell.
#pragma once
#include "windows.h"

#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_CLASSNAME 0x00000001
// CLASSKEY (0x3) includes the CLASSNAME bit (0x1), and INVOKEIDLIST (0xC) includes IDLIST (0x4).
// Compare the whole masked value, as in (fMask & 0x3) == 0x3, to tell them apart.
#define SEE_MASK_CLASSKEY 0x00000003
#define SEE_MASK_IDLIST 0x00000004
#define SEE_MASK_INVOKEIDLIST 0x0000000C
#define SEE_MASK_HOTKEY 0x00000020
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_CONNECTNETDRV 0x00000080
#define SEE_MASK_NOASYNC 0x00000100
#define SEE_MASK_FLAG_DDEWAIT SEE_MASK_NOASYNC
#define SEE_MASK_DOENVSUBST 0x00000200
#define SEE_MASK_FLAG_NO_UI 0x00000400
#define SEE_MASK_UNICODE 0x00004000
#define SEE_MASK_NO_CONSOLE 0x00008000
#define SEE_MASK_ASYNCOK 0x00100000

// Values of hInstApp (errors are 32 or less).
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

typedef struct _SHELLEXECUTEINFOA {
    // By Win32 convention the caller sets this to sizeof(SHELLEXECUTEINFOA) before the call.
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    // This is a result, not a usable module handle: cast it to INT_PTR and compare it with 32.
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    // In Win32 this is filled on request of SEE_MASK_NOCLOSEPROCESS, and the caller then closes
    // the handle.
    HANDLE hProcess;
} SHELLEXECUTEINFOA, *LPSHELLEXECUTEINFOA;
typedef SHELLEXECUTEINFOA SHELLEXECUTEINFO;
typedef LPSHELLEXECUTEINFOA LPSHELLEXECUTEINFO;

extern "C" {
BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* pExecInfo);
}
#define ShellExecuteEx ShellExecuteExA
