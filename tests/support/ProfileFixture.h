#pragma once
// A fresh profile folder per test, and a bounded frame pump, for services that keep
// tables in the profile database and answer through MainThread.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/MainThread.h"

namespace bl::test {

class ProfileFixture : public ::testing::Test {
protected:
    // `prefix` names the suite's temp folders; `pumpRounds` bounds Pump.
    ProfileFixture(const char* prefix, int pumpRounds) : m_prefix(prefix), m_pumpRounds(pumpRounds) {}

    void SetUp() override {
        bl::MainThread::Clear();
        m_dir = std::filesystem::temp_directory_path() /
                (m_prefix + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        bl::MainThread::Clear();
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path Profile() const { return m_dir / "profile.db"; }

    // Steps frames (and waits a little) until `done`; bounded, so a lost event or
    // continuation fails instead of hanging.
    template <class Pred> bool Pump(Pred done) {
        for (int i = 0; i < m_pumpRounds && !done(); ++i) {
            bl::MainThread::Drain(++m_frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    std::filesystem::path m_dir;
    // The main-thread queue remembers the last frame across tests, so frames only go up.
    static inline std::uint64_t m_frame = 0;

private:
    std::string m_prefix;
    int m_pumpRounds;
};

} // namespace bl::test
