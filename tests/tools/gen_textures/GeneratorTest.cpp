// The image generator paints the same bytes on every run, so builds are reproducible; and it refuses what it
// cannot do instead of writing partial files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/gen_textures/GeneratedFiles.h"

namespace {

namespace fs = std::filesystem;

class Generator : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("orv_gen_textures_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    int Run(const std::string& arguments) const {
        const std::string command = std::string("'") + ORV_GEN_TEXTURES_TOOL + "' " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str());
    }
    fs::path folder_;
};

TEST_F(Generator, RepaintsEveryFileByteForByte) {
    ASSERT_EQ(Run("textures '" + folder_.string() + "'"), 0);
    ASSERT_EQ(Run("atlas '" + folder_.string() + "'"), 0);
    ASSERT_EQ(Run("dialog '" + std::string(ORV_SOURCE_DIR) + "/resources/orvanel.rc' '" + folder_.string() + "'"), 0);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(orv::test::ReadBytes(entry.path().string()), orv::test::ReadGenerated(name)) << name;
        ++files;
    }
    EXPECT_EQ(files, 26 + 1 + 3);  // the textures, the atlas, the icon and two bitmaps
}

TEST_F(Generator, FailsOnBadArgumentsAndUnwritableFolders) {
    EXPECT_NE(Run(""), 0);
    EXPECT_NE(Run("colours '" + folder_.string() + "'"), 0);
    EXPECT_NE(Run("textures '" + (folder_ / "missing").string() + "'"), 0);
    EXPECT_NE(Run("dialog '" + (folder_ / "none.rc").string() + "' '" + folder_.string() + "'"), 0);
    // A file that is no font gives no atlas rather than a black one.
    const std::string notAFont = (folder_ / "not-a-font.ttf").string();
    std::ofstream(notAFont) << "not a font";
    EXPECT_NE(Run("atlas '" + folder_.string() + "' '" + notAFont + "'"), 0);
    EXPECT_FALSE(fs::exists(folder_ / "glyph_atlas.png"));
}

}  // namespace
