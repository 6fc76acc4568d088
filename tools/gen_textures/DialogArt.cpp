/*
 * Paints the settings dialog's icon, logo and background and writes them as image files.
 * WriteDialogArt opens the fonts, has ReadSettingsLayout turn the dialog's controls into pixel
 * rectangles, paints each picture on a Canvas and encodes the result. PlaceLabels computes the
 * label boxes from those same rectangles, so the layout must be read before anything is painted.
 * The logo and the background's band share NightSky, which works in pixels rather than in
 * fractions of the image.
 */
#include "gen_textures/DialogArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "gen_textures/ImageFiles.h"
#include "rc/RcParser.h"

namespace gen {

namespace {

constexpr int kSettingsDialog = 106;
// The controls the background labels, and the one whose edge ends the dark title band.
constexpr int kLogo = 1007;
constexpr int kSpeedSlider = 1002;
constexpr int kMessageEdit = 1008;
constexpr int kRepeatEdit = 1010;
constexpr int kRepeatSpin = 1009;
constexpr int kDisplayButton = 1006;

const Rgba kLabelInk = Rgb(0.09f, 0.13f, 0.26f);

// Bell curve used for glows and lines: 1 at d = 0, 1/e at d = width on either side.
float Gauss(float d, float width) { return std::exp(-(d * d) / (width * width)); }

// The night-sky band behind the logo and the title.
Rgba NightSky(float x, float y) {
    const float n = Fbm(x * 0.02f, y * 0.03f, 4, 201);
    Rgba sky = Mix(Rgb(0.03f, 0.04f, 0.16f), Rgb(0.22f, 0.08f, 0.32f), Clamp01(x / 420.0f + 0.3f * (n - 0.5f)));
    sky = Mix(sky, Rgb(0.1f, 0.35f, 0.5f), Smoothstep(0.55f, 0.85f, n) * 0.5f);
    // One hash per whole pixel, so a star is a single pixel. About 6 in 1000 pass the threshold,
    // and brightness grows with the excess: 0.997 gives a half-white star.
    const float star = Hash(static_cast<int>(x), static_cast<int>(y), 203);
    if (star > 0.994f) sky = Mix(sky, Rgb(1, 1, 1), (star - 0.994f) / 0.006f);
    return sky;
}

// Centres a line of text in a box and returns its baseline. When the height is ascender plus
// descender, as in the boxes from PlaceLabels, this comes to top + ascender: top 10, height 13,
// ascender 11 and descender 2 give 10 + 22 / 2 = 21.
int LabelBaseline(const Font& font, int top, int height) {
    return top + (height + font.Ascender() - font.Descender()) / 2;
}

}  // namespace

// The first control with the id wins. The pointer refers into the controls vector, so it is valid
// only until that vector changes; null means the dialog has no such control, and callers drop or
// replace whatever depended on it.
const PixelRect* DialogLayout::Find(int id) const {
    for (const Control& c : controls) {
        if (c.id == id) return &c.rect;
    }
    return nullptr;
}

bool ReadSettingsLayout(const std::string& rcFile, DialogLayout* layout, std::string* error) {
    std::ifstream in(rcFile, std::ios::binary);
    if (!in) {
        *error = rcFile + ": cannot open";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    rc::Model model;
    // The folder part of the path is passed to the parser's file reader: "res/app.rc" gives "res",
    // and a bare file name gives the current folder.
    const size_t slash = rcFile.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : rcFile.substr(0, slash);
    if (!rc::ParseRc(text.str(), rcFile, rc::FileSystemReader({folder}), model, *error)) return false;
    for (const rc::Dialog& dialog : model.dialogs) {
        if (!(dialog.name == rc::Name::Id(kSettingsDialog))) continue;
        layout->width = DluToPixelsX(dialog.cx);
        layout->height = DluToPixelsY(dialog.cy);
        layout->controls.clear();
        for (const rc::Control& c : dialog.controls) {
            // Position and size are converted separately and each is truncated: 7 units become 42
            // / 4 = 10 pixels across but 91 / 8 = 11 pixels down.
            layout->controls.push_back(DialogLayout::Control{
                c.id, PixelRect{DluToPixelsX(c.x), DluToPixelsY(c.y), DluToPixelsX(c.cx), DluToPixelsY(c.cy)}});
        }
        return true;
    }
    // No dialog to follow yet: the size and logo place the dialog is drawn for, without labels.
    std::fprintf(stderr, "%s: no dialog 106; painting the background without labels\n", rcFile.c_str());
    // In pixels this is a 393 by 318 dialog with a 180 by 65 logo at (10, 11). None of the
    // labelled controls is listed, so PlaceLabels returns nothing.
    layout->width = DluToPixelsX(262);
    layout->height = DluToPixelsY(196);
    layout->controls = {
        DialogLayout::Control{kLogo, PixelRect{DluToPixelsX(7), DluToPixelsY(7), DluToPixelsX(120), DluToPixelsY(40)}}};
    return true;
}

std::vector<Label> PlaceLabels(const DialogLayout& layout, const Font& font) {
    std::vector<Label> labels;
    const int lineHeight = font.Ascender() + font.Descender();
    // Puts a text over a control, its box ending 2 pixels above the control's top. The box is
    // inset 2 pixels from the control's left edge or, with right set, from its right edge. A
    // missing control yields no label.
    auto above = [&](int id, const std::string& text, bool right) {
        const PixelRect* c = layout.Find(id);
        if (!c) return;
        const int width = font.TextWidth(text);
        const int x = right ? c->x + c->width - 2 - width : c->x + 2;
        labels.push_back(Label{text, PixelRect{x, c->y - lineHeight - 2, width, lineHeight}});
    };
    // Puts a text before a control, ending 6 pixels from its left edge and centred on its height.
    auto left = [&](int id, const std::string& text) {
        const PixelRect* c = layout.Find(id);
        if (!c) return;
        const int width = font.TextWidth(text);
        labels.push_back(
            Label{text, PixelRect{c->x - 6 - width, c->y + (c->height - lineHeight) / 2, width, lineHeight}});
    };
    above(kSpeedSlider, "Flight Speed", false);
    // Shares the line above the slider with "Flight Speed", one at each end. \xB7 is the single
    // Latin-1 byte of the middle dot, which suits Font because it takes each byte as a code point;
    // a UTF-8 sequence would be drawn as two characters.
    above(kSpeedSlider, "slower  \xB7  faster", true);
    above(kMessageEdit, "Embedded Message", false);
    left(kRepeatEdit, "Show the message every");
    if (const PixelRect* spin = layout.Find(kRepeatSpin)) {
        const int width = font.TextWidth("glyphs");
        // The word is left out when it would run past the dialog's right edge.
        if (spin->x + spin->width + 4 + width <= layout.width) {
            labels.push_back(Label{"glyphs", PixelRect{spin->x + spin->width + 4,
                                                       spin->y + (spin->height - lineHeight) / 2, width, lineHeight}});
        }
    }
    return labels;
}

Canvas PaintSettingsBackground(const DialogLayout& layout, const Font& labelFont, const Font& titleFont) {
    const PixelRect* logo = layout.Find(kLogo);
    // Leaves the same margin below the logo as above it: a logo at y 11 with height 65 ends the
    // band at 22 + 65 = 87. Without a logo the band is the top quarter.
    const int bandBottom = logo ? logo->y * 2 + logo->height : layout.height / 4;
    const PixelRect* buttons = layout.Find(kDisplayButton);
    Canvas c(layout.width, layout.height);
    c.Paint([&](float u, float v) {
        const float x = u * layout.width, y = v * layout.height;
        if (y < bandBottom) return NightSky(x, y);
        // Pale, quiet ground under the controls, a glowing seam below the band, a rule above the buttons.
        Rgba ground =
            Mix(Rgb(0.95f, 0.96f, 0.98f), Rgb(0.85f, 0.88f, 0.94f), Clamp01((y - bandBottom) / layout.height));
        ground = Mix(ground, Rgb(0.8f, 0.84f, 0.93f), 0.25f * Fbm(x * 0.015f, y * 0.015f, 3, 205));
        // Rows above bandBottom have already returned, so only the lower half of this glow is
        // seen, brightest right at the band's edge.
        ground = Mix(ground, Rgb(0.25f, 0.75f, 0.95f), Gauss(y - bandBottom, 2.5f));
        // A thin line centred 7 pixels above the button's top.
        if (buttons) ground = Mix(ground, Rgb(0.6f, 0.66f, 0.8f), 0.6f * Gauss(y - (buttons->y - 7.0f), 0.7f));
        return ground;
    });
    if (logo) {
        // The title beside the logo, in the band.
        const int x = logo->x + logo->width + 12;
        // Dropping the baseline a third of the ascender below the logo's middle brings the
        // capitals roughly level with it.
        const int baseline = logo->y + logo->height / 2 + titleFont.Ascender() / 3;
        titleFont.DrawText(c, x, baseline, "Settings", Rgb(0.85f, 0.93f, 1.0f));
        labelFont.DrawText(c, x + 2, baseline + labelFont.Ascender() + 4, "of the 3D screen saver",
                           Rgb(0.6f, 0.8f, 0.95f));
    }
    for (const Label& label : PlaceLabels(layout, labelFont)) {
        labelFont.DrawText(c, label.box.x, LabelBaseline(labelFont, label.box.y, label.box.height), label.text,
                           kLabelInk);
    }
    // Mix and DrawText compute alpha along with the colours; setting it here makes every texel
    // exactly opaque whatever rounding they left.
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) c.At(x, y).a = 1.0f;
    }
    return c;
}

// The orb is sized from the height alone and sits in a square at the left end, so a wider logo
// only gains room for text. At height 65 the orb's centre is at 32.5 and its radius is 23.4, which
// puts the text at x = 69.
Canvas PaintLogo(int width, int height, const Font& titleFont, const Font& smallFont) {
    Canvas c(width, height);
    const float orbX = height * 0.5f, orbY = height * 0.5f, orbR = height * 0.36f;
    c.Paint([&](float u, float v) {
        const float x = u * width, y = v * height;
        Rgba p = NightSky(x + 10.0f, y + 10.0f);
        // A shell opening: a glowing ring with a bright core, tilted like an orbit.
        const float dx = x - orbX, dy = y - orbY;
        const float d = std::hypot(dx, dy);
        p = p + Rgb(0.4f, 0.8f, 1.0f) * (0.9f * std::exp(-d / (orbR * 0.35f)));
        // Turns the offset by the angle with cosine 0.8 and sine 0.6, then stretches one axis 2.6
        // times. Points at equal distance in that space form a tilted ellipse, 2.6 times longer
        // than it is wide.
        const float ring = std::hypot(dx * 0.8f + dy * 0.6f, (dy * 0.8f - dx * 0.6f) * 2.6f);
        p = p + Rgb(0.9f, 0.55f, 1.0f) * Gauss(ring - orbR * 1.15f, 1.6f);
        // A thin frame.
        const float edge = std::min({x, y, width - x, height - y});
        p = Mix(p, Rgb(0.35f, 0.7f, 0.95f), Gauss(edge - 1.5f, 0.8f) * 0.8f);
        p.a = 1.0f;
        return p;
    });
    const int textX = static_cast<int>(orbX + orbR * 1.6f);
    const int baseline = height / 2 + titleFont.Ascender() / 3;
    titleFont.DrawText(c, textX, baseline, "ORVANEL", Rgb(0.9f, 0.95f, 1.0f));
    smallFont.DrawText(c, textX + 1, baseline + smallFont.Ascender() + 3, "QEL 3D", Rgb(0.55f, 0.85f, 1.0f));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) c.At(x, y).a = 1.0f;
    }
    return c;
}

// Works in coordinates from -1 to 1, so one drawing serves each icon size; one pixel is 2 / size
// there, and the terms divided by size keep edges and strokes from becoming thinner than the
// pixels can show.
Canvas PaintIcon(int size) {
    Canvas c(size, size);
    c.Paint([size](float u, float v) {
        const float x = u * 2.0f - 1.0f, y = v * 2.0f - 1.0f;
        const float r = std::hypot(x, y);
        // A dark disc with a glowing core and a tilted ring; outside the disc the icon is transparent.
        const float disc = 1.0f - Smoothstep(0.88f - 1.5f / size, 0.88f + 1.5f / size, r);
        Rgba p = Mix(Rgb(0.05f, 0.07f, 0.25f), Rgb(0.3f, 0.1f, 0.45f), Clamp01((x + y) * 0.5f + 0.5f));
        p = p + Rgb(0.45f, 0.85f, 1.0f) * std::exp(-r * 4.0f);
        const float ring = std::hypot(x * 0.8f + y * 0.6f, (y * 0.8f - x * 0.6f) * 2.6f);
        // Small icons need relatively thicker strokes: 1.6 / 16 = 0.1 at size 16, while 48 would
        // give 0.033 and is held at 0.06.
        const float width = std::max(0.06f, 1.6f / size);
        p = p + Rgb(0.95f, 0.6f, 1.0f) * Gauss(ring - 0.62f, width);
        p = Mix(p, Rgb(0.5f, 0.8f, 1.0f), Gauss(r - 0.84f, width));
        // Set last, because the colours added above carry an alpha of their own that would
        // otherwise pile up.
        p.a = disc;
        return p;
    });
    return c;
}

// Fonts and layout are loaded first, so a failure there returns 1 before any picture is written.
int WriteDialogArt(const std::string& rcFile, const std::string& folder) {
    const std::string regular = Font::FindFile("Arial"), bold = Font::FindFile("Arial", true);
    if (regular.empty() || bold.empty()) {
        std::fprintf(stderr, "no sans font found through fontconfig\n");
        return 1;
    }
    // 8 points at 96 dpi, the dialog font's size on screen.
    const std::unique_ptr<Font> labelFont = Font::Open(regular, 11);
    const std::unique_ptr<Font> titleFont = Font::Open(bold, 24);
    const std::unique_ptr<Font> logoFont = Font::Open(bold, 20);
    if (!labelFont || !titleFont || !logoFont) {
        std::fprintf(stderr, "cannot open the fonts\n");
        return 1;
    }
    DialogLayout layout;
    std::string error;
    if (!ReadSettingsLayout(rcFile, &layout, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const PixelRect* logoRect = layout.Find(kLogo);
    // The logo is painted at the exact pixel size of its control, or at the default 180 by 65 when
    // the dialog has none.
    const int logoWidth = logoRect ? logoRect->width : DluToPixelsX(120);
    const int logoHeight = logoRect ? logoRect->height : DluToPixelsY(40);

    std::vector<IconImage> icons;
    for (int size : {48, 32, 16}) icons.push_back(IconImage{size, PaintIcon(size).ToArgb()});
    const Canvas logo = PaintLogo(logoWidth, logoHeight, *logoFont, *labelFont);
    const Canvas background = PaintSettingsBackground(layout, *labelFont, *titleFont);
    bool ok = WriteFile(folder + "/orvanel.ico", EncodeIco(icons));
    // The call stands before "&& ok" so that this file is still written when an earlier one
    // failed, while the failure is remembered.
    ok = WriteFile(folder + "/logo.bmp", EncodeBmp24(logo.ToArgb(), logo.Width(), logo.Height())) && ok;
    ok = WriteFile(folder + "/settings_background.bmp",
                   EncodeBmp24(background.ToArgb(), background.Width(), background.Height())) &&
         ok;
    if (!ok) std::fprintf(stderr, "%s: cannot write the dialog pictures\n", folder.c_str());
    return ok ? 0 : 1;
}

}  // namespace gen
