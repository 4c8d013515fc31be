#pragma once

// The program's one clock. Everything that stamps a date or reads the
// current year asks it, so a test can fix the time.

#include <QDate>
#include <QDateTime>

namespace platform::app {

QDateTime currentDateTime();
QDate currentDate();

// Fixes the clock at the given time; an invalid time lets it run again.
// Returns the time fixed before (invalid when the clock was running).
QDateTime fixClock(const QDateTime &now);

// Fixes the clock for one scope and restores what was there before.
class FixedClock {
public:
    explicit FixedClock(const QDateTime &now) : m_previous(fixClock(now)) {}
    ~FixedClock() { fixClock(m_previous); }
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;

private:
    QDateTime m_previous;
};

} // namespace platform::app
