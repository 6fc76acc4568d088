// The hardware survey: the monitor list, and for every Direct3D adapter the device types, display modes,
// vertex-processing behaviour and depth formats the saver can use.
#include <algorithm>
#include <new>

#include "saver/MonitorApi.h"
#include "saver/SaverShell.h"

namespace {

// Refresh rate has no field here, so modes that differ only in it count as duplicates when
// SurveyAdapters collects them.
struct SurveyMode {
    DWORD width;
    DWORD height;
    D3DFORMAT format;
};

bool Is16BitFormat(D3DFORMAT format) {
    return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

// lstrcpynA counts the terminator in its limit, so a longer device string is cut to size - 1
// characters and the target still ends in a null.
void CopyText(char* target, size_t size, const char* source) {
    lstrcpynA(target, source, static_cast<int>(size));
}

}  // namespace

// Must run before SurveyAdapters, which ties adapters to these records by monitor handle. A
// display that is off the desktop still gets a record, with an empty rectangle and a null monitor,
// so users of the list have to test the handle first.
void SaverShell::EnumerateMonitors() {
    monitorCount = 0;
    // The index counts system devices and monitorCount counts the records kept, so the two drift
    // apart after a skip: if device 1 is skipped, device 2 lands in monitors[1].
    for (DWORD index = 0; monitorCount < MaxScreenRecords; ++index) {
        DISPLAY_DEVICEA display = {};
        display.cb = sizeof(display);
        if (!EnumDisplayDevicesShim(nullptr, index, &display, 0)) {
            break;
        }
        // A mirroring driver is a pseudo device with no screen of its own, so it must not use up a
        // record.
        if (display.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) {
            continue;
        }
        MonitorRecord& record = monitors[monitorCount++];
        record = MonitorRecord{};
        // Stays -1 until SurveyAdapters finds the matching adapter; PickPrimaryAdapter passes over
        // monitors still marked this way.
        record.adapterIndex = -1;
        CopyText(record.adapterDescription, sizeof(record.adapterDescription), display.DeviceString);
        // The first query describes the graphics device; asking again with that device's name
        // describes the monitor plugged into it. With no answer the monitor description stays
        // empty.
        DISPLAY_DEVICEA attached = {};
        attached.cb = sizeof(attached);
        if (EnumDisplayDevicesShim(display.DeviceName, 0, &attached, 0)) {
            CopyText(record.monitorDescription, sizeof(record.monitorDescription), attached.DeviceString);
        }
        if (display.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) {
            DEVMODEA settings = {};
            settings.dmSize = sizeof(settings);
            // The imitated device's name means nothing to the system; a null name is the primary display.
            if (!EnumDisplaySettingsA(display.DeviceName, ENUM_CURRENT_SETTINGS, &settings) &&
                (display.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)) {
                settings = DEVMODEA{};
                settings.dmSize = sizeof(settings);
                EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &settings);
            }
            // The primary display sits at the desktop origin, so its zeroed left and top are
            // already right. A second display at 1920, 0 with 1280 x 1024 gets left 1920, right
            // 3200, top 0 and bottom 1024.
            if (!(display.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)) {
                record.rect.left = settings.dmPosition.x;
                record.rect.top = settings.dmPosition.y;
            }
            record.rect.right = record.rect.left + static_cast<LONG>(settings.dmPelsWidth);
            record.rect.bottom = record.rect.top + static_cast<LONG>(settings.dmPelsHeight);
            record.monitor = MonitorFromRectShim(&record.rect, MONITOR_DEFAULTTONULL);
        }
    }
}

// Takes the first candidate in table order that meets both minimums and that the adapter supports,
// so the order is the preference. For at least 16 depth and 8 stencil bits, D16, D15S1 and D24X8
// are passed over and D24S8 is the first one tried. On false, *depthFormat is left untouched.
bool SaverShell::PickDepthFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT backBufferFormat,
                                 D3DFORMAT* depthFormat) {
    struct Candidate {
        D3DFORMAT format;
        int depthBits;
        int stencilBits;
    };
    static const Candidate candidates[] = {
        {D3DFMT_D16, 16, 0},  {D3DFMT_D15S1, 15, 1},   {D3DFMT_D24X8, 24, 0},
        {D3DFMT_D24S8, 24, 8}, {D3DFMT_D24X4S4, 24, 4}, {D3DFMT_D32, 32, 0},
    };
    for (const Candidate& candidate : candidates) {
        if (minDepthBits > candidate.depthBits || minStencilBits > candidate.stencilBits) {
            continue;
        }
        // Both checks are needed: the first asks whether the format exists as a depth surface in
        // this display mode, the second whether it can be paired with a render target of the
        // back-buffer format.
        if (SUCCEEDED(direct3d->CheckDeviceFormat(adapter, type, backBufferFormat, D3DUSAGE_DEPTHSTENCIL,
                                                  D3DRTYPE_SURFACE, candidate.format)) &&
            SUCCEEDED(direct3d->CheckDepthStencilMatch(adapter, type, backBufferFormat, backBufferFormat,
                                                       candidate.format))) {
            *depthFormat = candidate.format;
            return true;
        }
    }
    return false;
}

// The vertex processing for one device type and back-buffer format, most capable first, and with a depth
// buffer its depth format. False when the application accepts none or no depth format fits.
bool SaverShell::ChooseBehavior(UINT adapter, D3DDEVTYPE type, const D3DCAPS9& caps, D3DFORMAT format,
                                DWORD* behavior, D3DFORMAT* depthFormat) {
    // Four slots are exactly enough for the fullest case: pure hardware, hardware, mixed and
    // software. Another kind of vertex processing needs a larger array.
    DWORD candidates[4];
    unsigned count = 0;
    if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
        if (caps.DevCaps & D3DDEVCAPS_PUREDEVICE) {
            candidates[count++] = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
        }
        candidates[count++] = D3DCREATE_HARDWARE_VERTEXPROCESSING;
        candidates[count++] = D3DCREATE_MIXED_VERTEXPROCESSING;
    }
    candidates[count++] = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    bool accepted = false;
    // AcceptDeviceCaps has the last word on each candidate, and the first one it accepts ends the
    // search.
    for (unsigned i = 0; i < count && !accepted; ++i) {
        if (SUCCEEDED(AcceptDeviceCaps(&caps, candidates[i], format))) {
            *behavior = candidates[i];
            accepted = true;
        }
    }
    if (!accepted) {
        return false;
    }
    if (multithreadedDevice) {
        *behavior |= D3DCREATE_MULTITHREADED;
    }
    *depthFormat = D3DFMT_UNKNOWN;
    // A depth format that cannot be found rejects the whole combination, even though *behavior has
    // been written by then. Callers must go by the return value, as SurveyAdapters does with
    // usable[].
    if (useDepthBuffer && !PickDepthFormat(adapter, type, format, depthFormat)) {
        return false;
    }
    return true;
}

// Builds one record per adapter: match it to a monitor, collect and sort its modes, then test
// those modes against each device type. Monitors store the Direct3D ordinal while records are
// appended at adapterCount, so the two agree only if adapterCount is zero on entry.
HRESULT SaverShell::SurveyAdapters() {
    const UINT count = std::min<UINT>(direct3d->GetAdapterCount(), MaxScreenRecords);
    for (UINT a = 0; a < count; ++a) {
        AdapterRecord* record = new (std::nothrow) AdapterRecord();
        if (record == nullptr) {
            return E_OUTOFMEMORY;
        }
        // The record is stored before it is filled, so it is already reachable through adapters[]
        // if a later allocation fails and the survey returns early.
        adapters[adapterCount++] = record;
        direct3d->GetAdapterIdentifier(a, 0, &record->identifier);
        direct3d->GetAdapterDisplayMode(a, &record->desktopMode);
        record->deviceTypeCount = 0;
        record->currentDeviceType = 0;
        record->leaveBlack = 0;
        record->monitorIndex = -1;
        // A null handle would match a display device that is not on the desktop.
        HMONITOR monitor = direct3d->GetAdapterMonitor(a);
        for (unsigned m = 0; monitor != nullptr && m < monitorCount; ++m) {
            if (monitors[m].monitor == monitor) {
                monitors[m].adapterIndex = static_cast<int>(a);
                record->monitorIndex = static_cast<int>(m);
                break;
            }
        }

        // The display modes of at least 640 x 400 in the three formats the saver renders to.
        SurveyMode modes[MaxSurveyModes];
        unsigned modeCount = 0;
        D3DFORMAT formats[MaxSurveyFormats];
        unsigned formatCount = 0;
        // The desktop format always takes slot 0, whether or not a listed mode uses it;
        // windowedCapable below depends on that position.
        formats[formatCount++] = record->desktopMode.Format;
        static const D3DFORMAT surveyFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5};
        for (D3DFORMAT surveyFormat : surveyFormats) {
            const UINT available = direct3d->GetAdapterModeCount(a, surveyFormat);
            for (UINT i = 0; i < available && modeCount < MaxSurveyModes; ++i) {
                D3DDISPLAYMODE mode = {};
                if (FAILED(direct3d->EnumAdapterModes(a, surveyFormat, i, &mode)) || mode.Width < 640 ||
                    mode.Height < 400) {
                    continue;
                }
                bool known = false;
                // Direct3D lists a size and format once per refresh rate, so 640 x 480 at 60 and
                // 75 Hz would otherwise appear twice.
                for (unsigned k = 0; k < modeCount && !known; ++k) {
                    known = modes[k].width == mode.Width && modes[k].height == mode.Height &&
                            modes[k].format == mode.Format;
                }
                if (known) {
                    continue;
                }
                modes[modeCount++] = SurveyMode{mode.Width, mode.Height, mode.Format};
                bool knownFormat = false;
                for (unsigned f = 0; f < formatCount && !knownFormat; ++f) {
                    knownFormat = formats[f] == mode.Format;
                }
                if (!knownFormat && formatCount < MaxSurveyFormats) {
                    formats[formatCount++] = mode.Format;
                }
            }
        }
        // Sorts by width, then height, then format value downwards. For equal sizes this puts
        // X1R5G5B5 (24) before R5G6B5 (23) and X8R8G8B8 (22), so 16-bit modes come first.
        std::sort(modes, modes + modeCount, [](const SurveyMode& x, const SurveyMode& y) {
            if (x.width != y.width) {
                return x.width < y.width;
            }
            if (x.height != y.height) {
                return x.height < y.height;
            }
            return x.format > y.format;
        });

        struct TypeName {
            D3DDEVTYPE type;
            const char* name;
        };
        // The reference device must stay last, because leaving it out is done by shortening the
        // count to 2.
        TypeName types[3] = {{D3DDEVTYPE_HAL, "HAL"}, {D3DDEVTYPE_SW, "SW"}, {D3DDEVTYPE_REF, "REF"}};
        const unsigned typeCount = allowReferenceDevice ? 3 : 2;
        for (unsigned t = 0; t < typeCount; ++t) {
            // Writes into the next free slot, but deviceTypeCount grows only once the type proves
            // to have modes. A type that fails leaves its slot to be overwritten by the next.
            DeviceTypeRecord& type = record->deviceTypes[record->deviceTypeCount];
            type = DeviceTypeRecord{};
            type.type = types[t].type;
            type.name = types[t].name;
            if (FAILED(direct3d->GetDeviceCaps(a, type.type, &type.caps))) {
                continue;
            }
            bool usable[MaxSurveyFormats] = {};
            DWORD behaviors[MaxSurveyFormats] = {};
            D3DFORMAT depthFormats[MaxSurveyFormats] = {};
            // The three arrays run parallel to formats[], so each format is tested once here and
            // the result is reused for all modes that share it.
            for (unsigned f = 0; f < formatCount; ++f) {
                if (FAILED(direct3d->CheckDeviceType(a, type.type, formats[f], formats[f], FALSE))) {
                    continue;
                }
                // Available means the device type supports some surveyed format; usable, set
                // further down, also requires an accepted behaviour and at least one mode.
                if (type.type == D3DDEVTYPE_HAL) {
                    record->hardwareAvailable = 1;
                } else if (type.type == D3DDEVTYPE_SW) {
                    record->softwareAvailable = 1;
                }
                usable[f] = ChooseBehavior(a, type.type, type.caps, formats[f], &behaviors[f], &depthFormats[f]);
            }
            // The modes arrive sorted, so when MaxModesPerType is reached it is the largest ones
            // that are dropped.
            for (unsigned k = 0; k < modeCount && type.modeCount < MaxModesPerType; ++k) {
                for (unsigned f = 0; f < formatCount; ++f) {
                    if (usable[f] && formats[f] == modes[k].format) {
                        type.modes[type.modeCount++] = DisplayModeEntry{modes[k].width, modes[k].height,
                                                                        modes[k].format, behaviors[f],
                                                                        depthFormats[f]};
                        break;
                    }
                }
            }
            type.windowedCapable = usable[0] ? 1 : 0;
            // 640 x 480 by default, preferring a 16-bit format there.
            type.currentMode = ModeBeingChosen;
            // A 32-bit 640 x 480 mode is only a provisional choice and the search goes on; a
            // 16-bit one ends it.
            for (unsigned k = 0; k < type.modeCount; ++k) {
                if (type.modes[k].width == 640 && type.modes[k].height == 480) {
                    type.currentMode = k;
                    if (Is16BitFormat(type.modes[k].format)) {
                        break;
                    }
                }
            }
            // Without a 640 x 480 mode the first, smallest mode is taken. The marker must not
            // survive, since currentMode is an index into modes[].
            if (type.currentMode == ModeBeingChosen) {
                type.currentMode = 0;
            }
            if (type.modeCount > 0) {
                record->deviceTypeCount += 1;
                if (type.type == D3DDEVTYPE_HAL) {
                    record->hardwareUsable = 1;
                } else if (type.type == D3DDEVTYPE_SW) {
                    record->softwareUsable = 1;
                }
            }
        }
    }
    return S_OK;
}

// Returns the adapter of the first monitor, in list order, that has usable hardware, and otherwise
// one with a usable software device, or -1 if there is neither. With software only on monitor 0
// and hardware on monitor 1, the adapter of monitor 1 wins. Needs the links SurveyAdapters makes.
int SaverShell::PickPrimaryAdapter() {
    int software = -1;
    for (unsigned m = 0; m < monitorCount; ++m) {
        const int a = monitors[m].adapterIndex;
        if (a < 0 || static_cast<unsigned>(a) >= adapterCount) {
            continue;
        }
        if (adapters[a]->hardwareUsable) {
            return a;
        }
        // Only remembered, not returned, because a later monitor may still offer hardware.
        if (adapters[a]->softwareUsable) {
            software = a;
        }
    }
    return software;
}
