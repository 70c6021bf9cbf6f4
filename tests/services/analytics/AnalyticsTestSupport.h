#pragma once
// A temporary profile per test and frame pumping for the analytics tests.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/MainThread.h"

namespace analytics_test {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        bl::MainThread::Clear();
        m_dir = std::filesystem::temp_directory_path() /
                ("busline-an-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        bl::MainThread::Clear();
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path Profile() const { return m_dir / "profile.db"; }

    // Steps frames (and waits a little) until `done`; bounded, so a lost event fails.
    template <class Pred> bool Pump(Pred done, int rounds = 2500) {
        for (int i = 0; i < rounds && !done(); ++i) {
            bl::MainThread::Drain(++m_frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    std::filesystem::path m_dir;
    // The main-thread queue remembers the last frame across tests, so frames only go up.
    static inline std::uint64_t m_frame = 0;
};

} // namespace analytics_test
