// Every test of this program reads and writes a registry file of its own, in a fresh home.
#include <gtest/gtest.h>

#include <memory>

#include "support/PrivateHome.h"

namespace {

class PrivateRegistry : public testing::Environment {
public:
    void SetUp() override {
        home_ = std::make_unique<orv::test::PrivateHome>();
        ASSERT_TRUE(home_->Made());
    }
    void TearDown() override { home_.reset(); }

private:
    std::unique_ptr<orv::test::PrivateHome> home_;
};

const testing::Environment* const registered = testing::AddGlobalTestEnvironment(new PrivateRegistry);

}  // namespace
