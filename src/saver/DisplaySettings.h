// Per-monitor display settings: what the registry keeps for each monitor's adapter, the text tables of the
// display-settings dialogs, and the pieces of those dialogs that are plain functions.
#pragma once
#include <windows.h>

#include <string>

#include "saver/ScreenDevice.h"

// Control ids of dialogs 200 and 201.
enum DisplaySettingsControl {
    DisplayTabs = 2000,
    DisplayTabTemplate = 2001,
    DisplayAdapterName = 2002,
    DisplayRenderingText = 2003,
    DisplayHelpButton = 2004,
    DisplayDisableHardware = 2005,
    DisplayUsageGroup = 2006,
    DisplayShowSaver = 2007,
    DisplayShowNothing = 2008,
    DisplayModeGroup = 2009,
    DisplayModeLabel = 2010,
    DisplayModeList = 2011,
    DisplayAutomaticText = 2012,
    DisplayModeNote = 2013,
    DisplayGeneralGroup = 2014,
    DisplaySameImage = 2015,
    DisplayModeTemplate = 2016,
};

constexpr int DisplaySettingsSingleDialog = 200;
constexpr int DisplaySettingsTabbedDialog = 201;
constexpr int SaverIconResource = 108;

// The per-screen settings of one adapter record, as the dialog's Cancel puts them back.
struct ScreenSettingsRecord {
    DWORD storedWidth;
    DWORD storedHeight;
    DWORD storedFormat;
    int leaveBlack;
    int disableHardware;
};

struct DisplaySettingsBackup {
    ScreenSettingsRecord adapters[MaxScreenRecords];
    DWORD allScreensSame;
};

// The help text (string id 2200 to 2209) for a monitor's adapter; 2206 without a monitor or adapter.
UINT DisplayHelpTextId(const AdapterRecord* adapter, bool hasMonitor);

// The rendering text (string id 2210 to 2212) for a monitor's adapter.
UINT DisplayRenderingTextId(const AdapterRecord* adapter);

// Colour depth shown for a display format: 32 for the 24 and 32-bit RGB formats, else 16.
int DisplayModeBits(D3DFORMAT format);

// `pattern` with each "%d" replaced by the next of up to three numbers; any other "%" stays as written, so a
// template from the resources never acts as a format string.
std::string FillNumberTemplate(const char* pattern, int first, int second = 0, int third = 0);
