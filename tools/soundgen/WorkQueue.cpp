/*
 * A pool of threads drains one shared queue, with the mutex guarding both the jobs and the count
 * of running ones. Run starts the workers and returns once they have all left Work.
 */
#include "WorkQueue.h"

#include <algorithm>
#include <sched.h>
#include <thread>
#include <vector>

void CWorkQueue::Push(std::function<void()> job, bool urgent)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (urgent)
            m_Jobs.push_front(std::move(job));
        else
            m_Jobs.push_back(std::move(job));
    }
    m_Changed.notify_one();
}

void CWorkQueue::Run(int threads)
{
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([this] { Work(); });
    for (std::thread& t : workers)
        t.join();
}

void CWorkQueue::Work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // An empty queue alone does not end a worker, as a running job may still push more.
            m_Changed.wait(lock, [this] { return !m_Jobs.empty() || m_Running == 0; });
            if (m_Jobs.empty())
                return;
            job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
            ++m_Running;
        }
        // Run without the lock, so that the job itself can call Push.
        job();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            --m_Running;
        }
        // The last job's end must wake all waiting workers, or Run would never finish joining
        // them.
        m_Changed.notify_all();
    }
}

int UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}
