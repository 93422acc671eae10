// The least a Qt Widgets program does to show a window: the application
// object and one empty top-level widget of the main window's size, shown, in
// the event loop. The floor of the start-up benchmark.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
