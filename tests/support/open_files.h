#pragma once

// The limit of open files lowered for a scope, as `ulimit -n` lowers it for
// a user's session: for the tests that a writer does not hold a descriptor
// per folder it passes.

#include <QByteArray>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <sys/resource.h>

namespace testsupport {

// The highest descriptor the process has open now.
inline int HighestOpenFile()
{
    int highest = 2;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return highest;
    while (const dirent *entry = ::readdir(dir))
        highest = std::max(highest, std::atoi(entry->d_name));
    ::closedir(dir);
    return highest;
}

// Until it goes, the process can open at most `spare` files more than it
// has open now, and none numbered from ceiling() on.
class OpenFileLimit {
public:
    explicit OpenFileLimit(int spare)
    {
        if (::getrlimit(RLIMIT_NOFILE, &m_previous) != 0)
            return;
        rlimit lower = m_previous;
        lower.rlim_cur = rlim_t(HighestOpenFile() + 1 + spare);
        m_lowered = lower.rlim_cur < m_previous.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &lower) == 0;
        m_ceiling = lower.rlim_cur;
    }
    ~OpenFileLimit()
    {
        if (m_lowered)
            ::setrlimit(RLIMIT_NOFILE, &m_previous);
    }
    OpenFileLimit(const OpenFileLimit &) = delete;
    OpenFileLimit &operator=(const OpenFileLimit &) = delete;

    bool lowered() const { return m_lowered; }
    int ceiling() const { return int(m_ceiling); }

private:
    rlimit m_previous{};
    bool m_lowered = false;
    rlim_t m_ceiling = 0;
};

} // namespace testsupport
