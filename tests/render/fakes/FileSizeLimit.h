#pragma once
#include <csignal>
#include <sys/resource.h>

namespace tarvo_test {

// A disk that fills up: for its lifetime no file may grow beyond the given bytes, and a write
// past it fails (instead of the signal ending the process).
class CScopedFileSizeLimit {
public:
    explicit CScopedFileSizeLimit(rlim_t bytes)
    {
        m_Handler = std::signal(SIGXFSZ, SIG_IGN);
        m_Active = getrlimit(RLIMIT_FSIZE, &m_Old) == 0;
        rlimit limited = m_Old;
        limited.rlim_cur = bytes;
        m_Active = m_Active && setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~CScopedFileSizeLimit()
    {
        if (m_Active)
            setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_Handler);
    }
    CScopedFileSizeLimit(const CScopedFileSizeLimit&) = delete;
    CScopedFileSizeLimit& operator=(const CScopedFileSizeLimit&) = delete;
    bool IsActive() const { return m_Active; }

private:
    rlimit m_Old{};
    void (*m_Handler)(int) = nullptr;
    bool m_Active = false;
};

} // namespace tarvo_test
