#pragma once

// Page templates: text with "$Placeholder" words that a page writer replaces.

#include <QString>

#include <utility>
#include <vector>

namespace site {

using Replacements = std::vector<std::pair<QString, QString>>;

// Replaces every occurrence of each placeholder, without regard to letter
// case, one placeholder after the other in the order given. Only the
// template's own text is searched: a value put in by an earlier placeholder
// is never taken for a later one. Values go in as given, so the caller
// escapes them for the place they land in.
QString FillTemplate(const QString &templateText, const Replacements &replacements);

// A template's text with its lines ended by CR LF, a missing last line
// break added. Throws platform::Error 53 when the file cannot be read.
QString ReadTemplate(const QString &path);
// The same for a text already in memory.
QString NormaliseLineBreaks(const QString &text);

} // namespace site
