#include "album/startup.h"
#include "platform/app/program.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(platform::app::title());
    album::Main();
    return QApplication::exec();
}
