// A private settings store per test (a fresh home and XDG_CONFIG_HOME, put back afterwards), the application
// object, and helpers that read and write the application key the way the saver does.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/SaverApp.h"
#include "comctl/ComctlTestHooks.h"
#include "support/PrivateHome.h"

namespace settings_test {

constexpr const char* kAppKey = "Software\\QEL\\ORVANEL";

class SettingsFixture : public testing::Test {
protected:
    void SetUp() override {
        home = std::make_unique<orv::test::PrivateHome>();
        ASSERT_TRUE(home->Made());
        folder = home->config.string();
        app = std::make_unique<SaverApp>();
    }
    void TearDown() override {
        plat::test::ClearDialogActions();
        plat::test::SetDialogMessageBoxAnswer(nullptr);
        app.reset();
        home.reset();
    }

    std::string StoreFile() const { return folder + "/orvanel/user.reg"; }
    void WriteStoreFile(const std::string& bytes) {
        std::filesystem::create_directories(folder + "/orvanel");
        std::ofstream(StoreFile(), std::ios::binary) << bytes;
    }
    std::string ReadStoreFile() const {
        std::ifstream in(StoreFile(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    static HKEY Open(const std::string& subkey = "") {
        HKEY key = nullptr;
        const std::string path = subkey.empty() ? kAppKey : std::string(kAppKey) + "\\" + subkey;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    static void SetDword(const char* name, DWORD value, const std::string& subkey = "") {
        HKEY key = Open(subkey);
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        RegCloseKey(key);
    }
    static void SetRaw(const char* name, DWORD type, const void* data, DWORD size, const std::string& subkey = "") {
        HKEY key = Open(subkey);
        RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
    // The DWORD value, or -1 when it is missing or no DWORD.
    static long long GetDword(const char* name, const std::string& subkey = "") {
        HKEY key = nullptr;
        const std::string path = subkey.empty() ? kAppKey : std::string(kAppKey) + "\\" + subkey;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
        DWORD type = 0, value = 0, size = sizeof(value);
        const LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        return r == ERROR_SUCCESS && type == REG_DWORD && size == 4 ? value : -1;
    }
    // The string value, or "<missing>".
    static std::string GetString(const char* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<missing>";
        char data[1024] = {};
        DWORD type = 0, size = sizeof(data) - 1;
        const LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        return r == ERROR_SUCCESS && type == REG_SZ ? std::string(data) : "<missing>";
    }

    // Runs the settings dialog with `act` once it is up; returns what DialogBoxParamA returned through
    // ShowSettings (the dialog's own result is not kept by the saver, so the action records it).
    void RunSettings(std::function<void(HWND)> act) {
        plat::test::OnNextDialog(std::move(act));
        app->ShowSettings();
    }

    std::unique_ptr<orv::test::PrivateHome> home;
    std::string folder;  // the configuration folder, which holds the store's folder
    std::unique_ptr<SaverApp> app;
};

}  // namespace settings_test
