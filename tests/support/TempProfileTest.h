#pragma once
// A fixture whose every test has a new, empty folder of its own (mkdtemp, so runs
// side by side never share one) and the path of a profile database in it, not yet
// created; the folder goes, with all in it, when the test ends.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace bl::test {

class TempProfileTest : public ::testing::Test {
protected:
    // `prefix` names the suite's folders.
    explicit TempProfileTest(std::string prefix) : m_prefix(std::move(prefix)) {}

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / (m_prefix + "-XXXXXX")).string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << tmpl;
        dir = tmpl;
        profile = dir / "profile.db";
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    std::filesystem::path profile; // dir / "profile.db"

private:
    std::string m_prefix;
};

} // namespace bl::test
