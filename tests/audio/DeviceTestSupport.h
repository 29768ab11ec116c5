#pragma once
#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "support/TestSupport.h"

namespace tarvo_test {

// A test on a real OpenAL Soft device: a temporary HOME and installation folder with a
// "Sounds/" folder, and the device's configuration written for this test. OpenAL reads its
// configuration once per process, so each of these tests needs a process of its own (ctest
// runs every test case alone); a second test in one process that wants another configuration
// skips itself.
class CDeviceTest : public ::testing::Test {
protected:
    CDeviceTest();
    // "null" or "wave" (the output goes to Wave()); extra lines for [general].
    bool UseDevice(const std::string& driver, const std::string& generalExtra = "");
    std::string SoundPath(const std::string& name) const { return m_Home.InstallDir() + "Sounds/" + name; }
    std::string Wave() const { return m_Files / "out.wav"; }

    CTempHome m_Home;
    CTempDir m_Files;
    CScopedLogCapture m_Log;
};

// Calls step with the seconds since the last call, about every 5 ms of real time, until done
// says so; false when limit seconds pass first.
bool RunInRealTime(const std::function<void(float)>& step, const std::function<bool()>& done, double limit);

// Waits (polling) until done holds; false after limit seconds.
bool WaitFor(const std::function<bool()>& done, double limit);

#define TARVO_USE_DEVICE(...)                                                                   \
    do {                                                                                        \
        if (!UseDevice(__VA_ARGS__))                                                            \
            GTEST_SKIP() << "OpenAL is already configured in this process: run one test each";  \
    } while (0)

} // namespace tarvo_test
