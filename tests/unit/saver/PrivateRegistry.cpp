// Every test of this program reads and writes a registry file of its own, in a fresh temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateRegistry : public testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/orvanel-shell-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        folder_ = made;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        setenv("HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

const testing::Environment* const registered = testing::AddGlobalTestEnvironment(new PrivateRegistry);

}  // namespace
