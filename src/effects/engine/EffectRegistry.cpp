/*
 * Holds the constant table of effect types and turns it into the searchable type list. RegisterAll
 * empties the list and appends one record per row, finishing each record through the list's cursor
 * before it goes on to the next row. Find moves that same cursor, so a lookup changes what
 * types.Current() returns afterwards. The records belong to the list and last only until it is
 * next cleared.
 */
#include "effects/engine/EffectRegistry.h"

#include <windows.h>

#include <cstdio>

#include "base/TextureFont.h"
#include "effects/engine/EffectManager.h"

namespace {

// Callback cells: Create, Release, Update, Render, Animate, each an operation of the EffectManager defined in
// its type's own file (effects/shells, effects/library). An empty cell is null; an instance of a type
// without a Create callback is never created and stays inert.
const EffectTypeRow kRows[EffectRegistry::kTypeCount] = {
    {4, "Spray 1", "Spray 1", "<t0> fade up/fade down</t>", {}},
    {5, "Spray 2", "Spray 2", "<t0> particles with sparks </t>", {}},
    {6, "Pedal", "Pedal", "<t0> Parabolic pedal </t>", {}},
    {7, "Linear Wav", "Linear Wav", "<t0> wav grid </t>", {}},
    {8, "Geo Particle", "Geo Particle", "<t0> iterative based ps </t>", {}},
    {9, "Geo Linear", "Geo Linear", "<t0> iterative based linear </t>", {}},
    {10, "Plasma", "Plasma", "<t0> ALPHA Blended Particles </t>", {}},
    {11, "Boids", "Boids", "<t0> Behavioral Boids </t>", {}},
    {12, "Star_Scape", "Star_Scape", "<t0> DOME Star Cover</t>", {}},
    {13, "Space_Warp", "Space_Warp", "<t0> Fixed Transition PS</t>", {}},
    {14, "Arc", "Arc", "<t0> Electric Arc</t>", {}},
    {15, "sphere_map", "sphere_map", "<t0>Animate Texture Mapping</t>", {}},
    {16, "corona", "corona", "<t0>Facing Quad - multi texture - animate</t>", {}},
    {17, "lens_flare", "lens_flare", "<t0>Screen Quads - diagonal at POV</t>", {}},
    {18, "matrix_spark", "matrix_spark", "<t0>circle of rotating cubics</t>", {}},
    {19, "matrix_sphere", "matrix_sphere", "<t0>sphere of rotating cubics</t>", {}},
    {20, "hypotrochoid", "hypotrochoid", "<t0>spiro graph</t>", {}},
    {21, "HTC_Tail", "HTC_Tail", "<t0>spiro graph with tail</t>", {}},
    {22, "Fountain", "fountain", "<t0>free particle fountain</t>", {}},
    {23, "Fountain2", "fountain2", "<t0>free particle fountain 2</t>", {}},
    {24, "spring_grid", "spring_grid", "<t0>Spring Grid Test</t>", {}},
    {25, "jelly_fish", "jelly_fish", "<t0>jelly_fish entity</t>", {}},
    {26, "fish_1", "fish_1", "<t0>Fish Animation Params</t>", {}},
    {27, "fish_2", "fish_2", "<t0>Fish Animation Params</t>", {}},
    {28, "cones", "cones", "<t0>Cones for Background Animation</t>", {}},
    {29,
     "shell",
     "shell",
     "<t0>Shell for PS environment</t>",
     {&EffectManager::CreateShell, &EffectManager::ReleaseShell, &EffectManager::UpdateShell,
      &EffectManager::RenderShell, &EffectManager::AnimateShell}},
    {30, "fountain shell", "shell", "<t0>fountin Shell for PS environment</t>", {}},
    {31, "sphell", "sphell", "<t0>Spherical Shell KALIDESCOPE</t>", {}},
    {32, "sphell_mapper", "sphell_map", "<t0>Sphell Animate Tex Map</t>", {}},
    {33, "sphell_target", "sphell_target", "<t0>Sphere Shell MAP Target</t>", {}},
    {34, "Shell Spray", "Shell Spray", "<t0> shell particles with sparks </t>", {}},
    {35, "shell_HTC_Tail", "shell_HTC_Tail", "<t0>spiro graph with tail</t>", {}},
    {36, "shell_matrix_spark", "shell_matrix_spark", "<t0>12 27 point matrices</t>", {}},
    {37, "shell_plasma", "shell_plasma", "<t0> ALPHA Blended Particles </t>", {}},
    {38, "Shell Galaxy", "Shell Galaxy", "<t0> Galaxy System </t>", {}},
    {39, "hcube shell", "hcube shell", "<t0>HCUBE - shell Particle Sys</t>", {}},
    {40,
     "plate shell",
     "plate shell",
     "<t0>PLATE - shell Particle Sys</t>",
     {&EffectManager::CreatePlateShell, &EffectManager::ReleasePlateShell, &EffectManager::UpdatePlateShell,
      &EffectManager::RenderPlateShell, nullptr}},
    {41,
     "hText shell",
     "htext shell",
     "<t0>HTEXT - Individual Text Items</t>",
     {&EffectManager::CreateHTextShell, &EffectManager::ReleaseHTextShell, &EffectManager::UpdateHTextShell,
      &EffectManager::RenderHTextShell, nullptr}},
    {42,
     "pictures shell",
     "pictures shell",
     "<t0>PICTURES - Plate Mod</t>",
     {&EffectManager::CreatePicturesShell, &EffectManager::ReleasePlateShell, &EffectManager::UpdatePicturesShell,
      &EffectManager::RenderPicturesShell, nullptr}},
};

// The width is 0 when there is no font or the measurement fails, so registration goes on without
// one. The result is narrowed to 16 bits, the size of the record's keyWidth field.
int16_t KeyWidth(const TextureFont* font, const char* key) {
    SIZE size = {0, 0};
    if (!font || FAILED(font->MeasureText(key, &size))) return 0;
    return static_cast<int16_t>(size.cx);
}

}  // namespace

// The rows run from id 4 to id 42 without a gap, so the row of an id is at index id - 4: the shell
// type, id 29, is at index 25.
const EffectTypeRow* EffectRegistry::Rows() { return kRows; }

void EffectRegistry::RegisterAll(const TextureFont* font) {
    // Clearing first keeps a second call from registering each type twice. It also deletes the old
    // records, so a pointer that Find returned earlier must not be used after this call.
    types.Clear();
    for (const EffectTypeRow& row : kRows) {
        char label[EffectTypeRecord::kLabelSize];
        // The label is built in two parts, the name here and the description at the end of the
        // loop. For id 14 it becomes "<a>Arc</a><t0> Electric Arc</t>".
        std::snprintf(label, sizeof(label), "<a>%s</a>", row.name);
        types.Append(label, 0, KeyWidth(font, row.key), row.key);
        // Append has just put the cursor on the new record, so this is the row's own record and
        // not null. Append sets neither the id nor the callbacks, and a fresh record has id 0, so
        // Find could not match it without the next lines.
        EffectTypeRecord* record = types.Current();
        record->id = row.id;
        // The slot order is the same in the row and the record, so the cells are copied index by
        // index and an empty cell stays null.
        for (int c = 0; c < kEffectCallbackCount; ++c) record->callbacks[c] = row.callbacks[c];
        types.AppendToCurrentLabel(row.description);
    }
}

// A miss leaves the cursor on some other type's record, so the result of FindById has to be tested
// before Current is used.
const EffectTypeRecord* EffectRegistry::Find(int32_t id) { return types.FindById(id) ? types.Current() : nullptr; }
