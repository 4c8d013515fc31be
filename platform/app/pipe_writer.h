#pragma once

// Inside the program's file writing: what is written in place into a pipe
// or device that a path names, without waiting for ever on its reader and
// without a signal that ends the program.

#include <QByteArray>

namespace platform::app {

class Place;

namespace detail {

// A pipe or device under the name has nothing to replace: what was looked
// at is written in place, opened by its name in the folder held, never
// through a link, and only when it is still the same one. A pipe that
// nobody reads from is said at once instead of waited on for ever. In a
// shared folder, one that another user put there may be his way of taking
// what is written: one below it that is neither the writer's nor root's is
// refused, as a link there is, whatever the system is set to guard.
void writeInPlace(const Place &place, const QByteArray &bytes);

} // namespace detail

} // namespace platform::app
