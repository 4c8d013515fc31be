#include <QApplication>
#include <QMainWindow>

#include "platform/app/program.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(platform::app::title());
    QMainWindow window;
    window.setWindowTitle(platform::app::title());
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
