// COM initialisation (CoInitialize / CoUninitialize), implemented by platform/kernel.
#pragma once
#include "unknwn.h"

extern "C" {
HRESULT WINAPI CoInitialize(LPVOID reserved);
void WINAPI CoUninitialize(void);
}
