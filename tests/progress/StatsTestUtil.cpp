/*
 * Points descriptor 2 at /dev/null from constructor to destructor, holding a duplicate of the old
 * descriptor so that it can be put back.
 */
#include "StatsTestUtil.h"

#include <fcntl.h>
#include <unistd.h>

namespace stats_test {

CQuietStderr::CQuietStderr()
{
    // Text still buffered must leave before the switch, or it would go to /dev/null.
    fflush(stderr);
    m_Saved = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 2);
        close(null);
    }
}

CQuietStderr::~CQuietStderr()
{
    fflush(stderr);
    if (m_Saved >= 0) {
        dup2(m_Saved, 2);
        close(m_Saved);
    }
}

} // namespace stats_test
