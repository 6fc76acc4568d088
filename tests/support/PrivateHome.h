// A fresh home folder for the life of the object: HOME names it and XDG_CONFIG_HOME its ".config", so the
// settings store, the desktop folder and whatever a library writes below the home stay out of the user's.
// The destructor puts both variables back as they were and removes the folder.
#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace orv::test {

class PrivateHome {
public:
    PrivateHome() {
        char pattern[] = "/tmp/orvanel-home-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made != nullptr) home = made;
        config = home / ".config";
        std::error_code ignored;
        std::filesystem::create_directories(config, ignored);
        Save("HOME", savedHome_);
        Save("XDG_CONFIG_HOME", savedConfig_);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    ~PrivateHome() {
        Restore("HOME", savedHome_);
        Restore("XDG_CONFIG_HOME", savedConfig_);
        std::error_code ignored;
        if (!home.empty()) std::filesystem::remove_all(home, ignored);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    bool Made() const { return !home.empty(); }

    std::filesystem::path home, config;

private:
    struct Saved {
        bool set = false;
        std::string value;
    };
    static void Save(const char* name, Saved& saved) {
        const char* value = std::getenv(name);
        saved.set = value != nullptr;
        saved.value = value != nullptr ? value : "";
    }
    static void Restore(const char* name, const Saved& saved) {
        if (saved.set) {
            setenv(name, saved.value.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    Saved savedHome_, savedConfig_;
};

}  // namespace orv::test
