// The recorded error and how it is shown: the text of a code, the message box, and the box that bounces
// over every saver window while the saver is in its error state.
#include "saver/SaverShell.h"

#include <mmsystem.h>

namespace {

struct ErrorRow {
    HRESULT code;
    UINT stringId;
};

// The fallback for codes without a row in the table. E_FAIL maps to this same string, so ErrorText
// reports E_FAIL and an unlisted code alike.
constexpr UINT GenericErrorString = 2100;

const ErrorRow errorTable[] = {
    {E_FAIL, 2100},
    {ErrorNoDirect3D, 2101},
    {ErrorInitFailed, 2102},
    {ErrorCreateDeviceFailed, 2103},
    {ErrorNoCompatibleDevices, 2104},
    {ErrorNoHardwareDevice, 2105},
    {ErrorMissingFunctionality, 2106},
    {ErrorMissingFunctionalityAtMode, 2107},
    {ErrorMediaNotFound, 2108},
    {ErrorResetFailed, 2109},
    {E_OUTOFMEMORY, 2110},
    {D3DERR_OUTOFVIDEOMEMORY, 2111},
    {ErrorNoPreview, 2112},
};

constexpr float BoxWidth = 300.0f;
constexpr float BoxHeight = 150.0f;

// The position is kept in floats so that slow movement adds up between steps; here it is cut to
// whole pixels. A boxX of 10.7 with a width of 300 gives left 10 and right 310.
RECT BoxRect(const MonitorRecord& record) {
    RECT rect;
    rect.left = static_cast<LONG>(record.boxX);
    rect.top = static_cast<LONG>(record.boxY);
    rect.right = static_cast<LONG>(record.boxX + record.boxWidth);
    rect.bottom = static_cast<LONG>(record.boxY + record.boxHeight);
    return rect;
}

}  // namespace

// Only records: nothing is shown or released here. The run loop sees errorPending and goes over to
// AnimateErrorBoxes. A later call replaces the earlier code.
void SaverShell::RecordError(HRESULT code) {
    errorPending = 1;
    errorCode = code;
}

// Returns TRUE only when the code has a text other than the generic one. The buffer may be null or
// its size 0 when only that answer is wanted.
BOOL SaverShell::ErrorText(HRESULT code, char* buffer, int size) {
    UINT id = GenericErrorString;
    for (const ErrorRow& row : errorTable) {
        if (row.code == code) {
            id = row.stringId;
            break;
        }
    }
    if (buffer != nullptr && size > 0) {
        // Ends the string before loading, so that the buffer still holds valid, empty text if the
        // resource cannot be loaded.
        buffer[0] = '\0';
        LoadStringA(GetModuleHandleA(nullptr), id, buffer, size);
    }
    return id != GenericErrorString;
}

// Blocks until the user closes the box, then hands the code back unchanged so that a caller can
// show and return it in one statement.
HRESULT SaverShell::ShowErrorBox(HRESULT code) {
    char text[512];
    ErrorText(code, text, sizeof(text));
    MessageBoxA(mainWindow, text, windowTitle, MB_ICONERROR);
    return code;
}

// The result is in client coordinates. Outside full screen it is renderRect, which OpenScreens
// fills from the client area. In full screen the monitor's desktop rectangle is converted: a
// window at x 1920 on a monitor spanning 1920 to 3840 gets 0 to 1920.
RECT SaverShell::ErrorBoxBounds(const MonitorRecord& record) const {
    if (mode != ModeFullScreen) {
        return renderRect;
    }
    POINT topLeft = {record.rect.left, record.rect.top};
    POINT bottomRight = {record.rect.right, record.rect.bottom};
    ScreenToClient(record.window, &topLeft);
    ScreenToClient(record.window, &bottomRight);
    RECT bounds = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    return bounds;
}

void SaverShell::AnimateErrorBoxes() {
    // ReleaseScreens sets screenCount to 0, so the devices are torn down on the first pass only,
    // before the boxes are painted with GDI.
    if (screenCount > 0) {
        ReleaseScreens();
    }
    const DWORD now = timeGetTime();
    // The first pass measures from itself and so gets an elapsed time of 0; without this the boxes
    // would jump by the whole time since the clock's zero.
    if (!errorClockStarted) {
        errorClockLast = now;
        errorClockStarted = true;
    }
    const float elapsed = static_cast<float>(now - errorClockLast) * 0.001f;
    errorClockLast = now;
    // Loaded once and then kept for every later pass and for PaintMessage.
    if (errorText[0] == '\0') {
        ErrorText(errorCode, errorText, sizeof(errorText));
    }
    for (unsigned m = 0; m < monitorCount; ++m) {
        MonitorRecord& record = monitors[m];
        if (record.window == nullptr) {
            continue;
        }
        const RECT bounds = ErrorBoxBounds(record);
        const float boundsWidth = static_cast<float>(bounds.right - bounds.left);
        const float boundsHeight = static_cast<float>(bounds.bottom - bounds.top);
        // A width of 0 marks a box that has not been placed yet. In the preview it fills the
        // window and stays still, so it is painted here once.
        if (record.boxWidth == 0.0f) {
            if (mode == ModePreview) {
                record.boxX = static_cast<float>(bounds.left);
                record.boxY = static_cast<float>(bounds.top);
                record.boxWidth = boundsWidth;
                record.boxHeight = boundsHeight;
                record.boxVelocityX = 0.0f;
                record.boxVelocityY = 0.0f;
                InvalidateRect(record.window, nullptr, TRUE);
                UpdateWindow(record.window);
            } else {
                record.boxWidth = BoxWidth;
                record.boxHeight = BoxHeight;
                // Centred, with a speed scaled to the monitor. On 1024x768 the box starts at 362,
                // 309 and moves 102.4 pixels a second across and 38.4 down.
                record.boxX = static_cast<float>(bounds.left) + (boundsWidth - BoxWidth) / 2.0f;
                record.boxY = static_cast<float>(bounds.top) + (boundsHeight - BoxHeight) / 2.0f;
                record.boxVelocityX = 0.1f * boundsWidth;
                record.boxVelocityY = 0.05f * boundsHeight;
            }
        }
        if (mode == ModePreview) {
            continue;
        }
        const RECT before = BoxRect(record);
        const float stepX = record.boxVelocityX * elapsed;
        const float stepY = record.boxVelocityY * elapsed;
        // The sign test turns the box only when it is heading outwards, so one already past an
        // edge is not turned back again. With a right edge of 1024, boxX 722 and a step of 3.4,
        // the box would reach 1025.4, so it moves left instead.
        if ((static_cast<float>(bounds.right) < record.boxX + stepX + record.boxWidth && record.boxVelocityX > 0) ||
            (record.boxX + stepX < static_cast<float>(bounds.left) && record.boxVelocityX < 0)) {
            record.boxVelocityX = -record.boxVelocityX;
        }
        if ((static_cast<float>(bounds.bottom) < record.boxY + stepY + record.boxHeight &&
             record.boxVelocityY > 0) ||
            (record.boxY + stepY < static_cast<float>(bounds.top) && record.boxVelocityY < 0)) {
            record.boxVelocityY = -record.boxVelocityY;
        }
        record.boxX += record.boxVelocityX * elapsed;
        record.boxY += record.boxVelocityY * elapsed;
        const RECT after = BoxRect(record);
        // Steps smaller than a pixel cause no repaint. Otherwise both the old and the new place
        // are invalidated, the old one so that PaintMessage can paint it black.
        if (after.left != before.left || after.top != before.top) {
            InvalidateRect(record.window, &before, FALSE);
            InvalidateRect(record.window, &after, FALSE);
            UpdateWindow(record.window);
        }
    }
}

void SaverShell::PaintMessage(HWND window, HDC dc) {
    // The record of the window being painted: in the preview and the test window that is record 0, whatever
    // monitor the window is on.
    MonitorRecord* record = nullptr;
    for (unsigned m = 0; m < monitorCount && record == nullptr; ++m) {
        if (monitors[m].window == window) {
            record = &monitors[m];
        }
    }
    if (record == nullptr) {
        return;
    }
    RECT box = BoxRect(*record);
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // DT_CALCRECT draws nothing and changes the rectangle it is given, so it works on a copy. The
    // height it finds centres the text: a box from 309 to 459 with 32 pixels of text starts it at
    // 368.
    RECT measured = box;
    DrawTextA(dc, errorText, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    const LONG textHeight = measured.bottom - measured.top;
    RECT text = box;
    text.top = (box.top + box.bottom - textHeight) / 2;
    DrawTextA(dc, errorText, -1, &text, DT_WORDBREAK | DT_CENTER);
    // Takes the finished box out of the clip region, so that the black fill below covers only what
    // surrounds it and the box does not flicker.
    ExcludeClipRect(dc, box.left, box.top, box.right, box.bottom);
    const RECT bounds = ErrorBoxBounds(*record);
    FillRect(dc, &bounds, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}
