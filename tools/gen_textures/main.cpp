// orv_tool_gen_textures: paints the program's image resources from code.
//   orv_tool_gen_textures textures OUTDIR          the "DDS" textures (texture_<id>.dds)
//   orv_tool_gen_textures atlas OUTDIR [FONTFILE]  the glyph atlas (glyph_atlas.png), by default in the font
//                                                  fontconfig gives for "Arial"
//   orv_tool_gen_textures dialog RCFILE OUTDIR     icon 108 and bitmaps 109 and 151, laid out for the
//                                                  settings dialog that RCFILE describes
#include <cstdio>
#include <string>

#include "gen_textures/DialogArt.h"
#include "gen_textures/Font.h"
#include "gen_textures/GlyphAtlas.h"
#include "gen_textures/ImageFiles.h"
#include "gen_textures/Textures.h"

namespace {

bool Write(const std::string& path, const gen::Bytes& bytes) {
    if (bytes.empty() || !gen::WriteFile(path, bytes)) {
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
        return false;
    }
    return true;
}

int Textures(const std::string& folder) {
    for (const gen::TextureSpec& spec : gen::TextureSpecs()) {
        const gen::Canvas canvas = spec.paint(spec.width, spec.height);
        const gen::Bytes dds = gen::EncodeDds(canvas.ToArgb(), canvas.Width(), canvas.Height());
        if (!Write(folder + "/" + gen::TextureFileName(spec.id), dds)) return 1;
    }
    return 0;
}

int Atlas(const std::string& folder, std::string file) {
    if (file.empty()) file = gen::Font::FindFile("Arial");
    if (file.empty()) {
        std::fprintf(stderr, "no sans font found through fontconfig\n");
        return 1;
    }
    gen::Canvas atlas(1, 1);
    if (!gen::BuildGlyphAtlas(file, 44, &atlas)) {
        std::fprintf(stderr, "%s: cannot render glyphs with this font\n", file.c_str());
        return 1;
    }
    return Write(folder + "/glyph_atlas.png", gen::EncodePngRgb(atlas.ToArgb(), atlas.Width(), atlas.Height())) ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: orv_tool_gen_textures textures OUTDIR | atlas OUTDIR [FONTFILE] | dialog RCFILE OUTDIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string mode = argv[1];
    if (mode == "textures" && argc == 3) return Textures(argv[2]);
    if (mode == "atlas" && (argc == 3 || argc == 4)) return Atlas(argv[2], argc == 4 ? argv[3] : "");
    if (mode == "dialog" && argc == 4) return gen::WriteDialogArt(argv[2], argv[3]);
    return Usage();
}
