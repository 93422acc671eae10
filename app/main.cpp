// The program block: splash, application title, the long-lived windows, the
// event loop, and the way out.

#include "accessories/FileViewer.h"
#include "accessories/IconConverter.h"
#include "app/SplashWindow.h"
#include "app/TessalyApplication.h"
#include "platform/dialogs/Dialogs.h"
#include "shell/MainWindow.h"

#include <QPointer>
#include <QSessionManager>

#include <memory>

int main(int argc, char** argv)
{
    TessalyApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));

    QPointer<TForm1> form1;
    {
        // The splash goes away whatever happens while the windows are built.
        auto splash = std::make_unique<TForm3>();
        splash->showAndPaint();

        form1 = new TForm1(QCoreApplication::arguments());
        new TForm10(form1);
        new TForm9(form1);

        splash->close();
    }

    // Ending the desktop session closes the main window the same way as
    // its close box does; answering Cancel to the save prompt stays.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     Dialogs::guarded(form1, [&form1](QSessionManager& manager) {
                         if (form1 && !form1->close())
                             manager.cancel();
                     }));

    form1->showAsBuilt();
    const int code = app.exec();
    delete form1;  // writes the settings, if the close did not already free it
    return code;
}
