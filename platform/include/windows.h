// Our own windows.h for the Linux build: the Win32 subset the program calls, implemented by platform/.
#pragma once
#include "windef.h"
#include "winerror.h"
#include "winbase.h"
#include "wingdi.h"
#include "winuser.h"
#include "winreg.h"
#include "objbase.h"
