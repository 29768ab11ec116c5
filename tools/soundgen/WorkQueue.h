#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Jobs run by a few threads. A job may add jobs; an urgent one goes to the front (encoding a
// finished rendering comes before starting the next, so finished sounds do not pile up).
class CWorkQueue {
public:
    void Push(std::function<void()> job, bool urgent);
    // Runs until no job is left and none is running.
    void Run(int threads);

private:
    void Work();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Jobs;
    int m_Running = 0;
};

// Processors this process may run on.
int UsableProcessors();
