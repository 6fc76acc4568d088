// The settings dialog's pictures: icon 108, the clickable logo (bitmap 109) and the background (bitmap 151)
// that carries the labels of the dialog's controls. The layout comes from dialog 106 of the .rc file, so the
// labels follow the controls wherever they are put.
#pragma once
#include <string>
#include <vector>

#include "gen_textures/Canvas.h"
#include "gen_textures/Font.h"

namespace gen {

// Dialog base units of the dialog font, "MS Shell Dlg" at 8 points on a 96 dpi screen.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;
inline int DluToPixelsX(int v) { return v * kBaseUnitX / 4; }
inline int DluToPixelsY(int v) { return v * kBaseUnitY / 8; }

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct DialogLayout {
    int width = 0, height = 0;  // client size in pixels
    struct Control {
        int id;
        PixelRect rect;
    };
    std::vector<Control> controls;
    const PixelRect* Find(int id) const;
};

// Dialog 106 of the .rc file, in pixels; false (with a message) when the file cannot be read. Without a
// dialog 106 the layout is the dialog's usual size with only the logo.
bool ReadSettingsLayout(const std::string& rcFile, DialogLayout* layout, std::string* error);

// The texts the background draws and where, beside the control each belongs to.
struct Label {
    std::string text;
    PixelRect box;  // the text's ink lies within this box
};
std::vector<Label> PlaceLabels(const DialogLayout& layout, const Font& font);

Canvas PaintSettingsBackground(const DialogLayout& layout, const Font& labelFont, const Font& titleFont);
Canvas PaintLogo(int width, int height, const Font& titleFont, const Font& smallFont);
Canvas PaintIcon(int size);

// Writes orvanel.ico, logo.bmp and settings_background.bmp into the folder; 0 on success.
int WriteDialogArt(const std::string& rcFile, const std::string& folder);

}  // namespace gen
