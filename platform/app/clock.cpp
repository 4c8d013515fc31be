/*
 * Serves the local system time unless the one shared override is valid.
 */
#include "platform/app/clock.h"

namespace platform::app {

namespace {
QDateTime fixedNow;
} // namespace

QDateTime currentDateTime()
{
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

QDate currentDate()
{
    return currentDateTime().date();
}

QDateTime fixClock(const QDateTime &now)
{
    // Saved before the overwrite, so nested scopes can restore it.
    QDateTime previous = fixedNow;
    fixedNow = now;
    return previous;
}

} // namespace platform::app
