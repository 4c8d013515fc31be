#include "album/startup.h"
#include "platform/app/program.h"
#include "platform/forms/ui.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(platform::app::title());
    platform::installUi(platform::forms::makeQtUi());
    album::Main();
    return QApplication::exec();
}
