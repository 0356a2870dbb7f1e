// A fresh folder per test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kickback::testing {

// Each test gets its own uniquely named folder, made before the body runs and deleted after it; a
// derived fixture that overrides SetUp must call this one first.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kb-data-XXXXXX").string();
        // mkdtemp rewrites the trailing X characters inside tmpl, so dir_ is copied only
        // afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // Names in the folder, sorted.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            names.push_back(e.path().filename().string());
        }
        // Directory iteration order is unspecified.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
};

}  // namespace kickback::testing
