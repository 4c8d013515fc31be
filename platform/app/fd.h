#pragma once

// A file descriptor owned by one holder at a time: closed when the holder
// goes, handed on by moving.

#include <unistd.h>

#include <utility>

namespace platform::app {

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) noexcept : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd &&other) noexcept : m_fd(other.release()) {}
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    // -1 when none is held.
    int fd() const noexcept { return m_fd; }
    bool isOpen() const noexcept { return m_fd >= 0; }
    // Hands the descriptor to the caller, who closes it.
    int release() noexcept { return std::exchange(m_fd, -1); }
    // Closes the one held, and holds the one given. A close's failure is
    // not seen here: a file whose close counts is closed by its writer.
    void reset(int fd = -1) noexcept
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

} // namespace platform::app
