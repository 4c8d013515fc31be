#pragma once

// The sample page of a page style, shown in the program's browser window.

#include <QUrl>

class QWidget;

namespace site::wizard {

// BgDemo/{style}/tree.html beside the program: "OldBook" for list position
// 0, "Memories" for 1, no style folder otherwise.
QUrl StyleSampleUrl(int position);

// Shows the page modally over owner.
void ShowStyleSample(QWidget *owner, const QUrl &url);

} // namespace site::wizard
