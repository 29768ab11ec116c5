/*
 * Lets a device test configure OpenAL once per process and then run against real time. UseDevice
 * has to come before the first OpenAL call. RunInRealTime polls a condition and hands the measured
 * time to the caller's step, and WaitFor is the same loop with an empty step.
 */
#include "DeviceTestSupport.h"

#include <thread>

#include "core/File.h"

namespace tarvo_test {

CDeviceTest::CDeviceTest() { MakeDirectory(CWideString::FromUtf8(m_Home.InstallDir() + "Sounds")); }

bool CDeviceTest::UseDevice(const std::string& driver, const std::string& generalExtra)
{
    // Static, so it outlives the fixture: a later test in this process gets true only if driver,
    // extra lines and wave path all match.
    static std::string s_Configured;
    const std::string key = driver + "|" + generalExtra + "|" + (driver == "wave" ? Wave() : "");
    if (!s_Configured.empty())
        return s_Configured == key;
    s_Configured = key;
    ConfigureOpenAL(m_Files / "alsoft.conf", driver, driver == "wave" ? Wave() : "", generalExtra);
    return true;
}

bool RunInRealTime(const std::function<void(float)>& step, const std::function<bool()>& done, double limit)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    while (!done()) {
        if (std::chrono::duration<double>(Clock::now() - start).count() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto now = Clock::now();
        // Passes the measured time, since a 5 ms sleep can take longer.
        step(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    return true;
}

bool WaitFor(const std::function<bool()>& done, double limit)
{
    return RunInRealTime([](float) {}, done, limit);
}

} // namespace tarvo_test
