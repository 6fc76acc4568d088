// winbase.h of the Linux layer: declarations the program calls, implemented in platform/.
#pragma once
#include "windef.h"
#include "winerror.h"
