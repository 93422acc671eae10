// The program block: splash, application title, the long-lived windows, the
// event loop, and the way out.

#include "accessories/FileViewer.h"
#include "accessories/IconConverter.h"
#include "app/CommandLine.h"
#include "app/KeptCopies.h"
#include "app/SplashWindow.h"
#include "app/TessalyApplication.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/system/IniFile.h"
#include "platform/system/ProgramStarter.h"
#include "shell/DocumentFiles.h"
#include "shell/MainWindow.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QStringDecoder>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// Qt holds file names as UTF-8 text: a name given in other bytes reaches the
// program as a name of no file. Said so instead of silently ignored.
std::optional<QString> undecodableArgumentNotice(int argc, char** argv)
{
    // The file of "--open FILE" is the third word.
    const int file = argc >= 3 && QByteArrayView(argv[1]) == "--open" ? 2 : 1;
    if (argc <= file)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8(QByteArrayView(argv[file]));
    if (!utf8.hasError())
        return std::nullopt;
    return QStringLiteral("The name %1 is not valid UTF-8: Tessaly cannot open a file of that name.").arg(name);
}

}  // namespace

int main(int argc, char** argv)
{
    // Nothing the program or its libraries start is looked for in whatever
    // folder happens to be current.
    dropRelativePathEntries();
    TessalyApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    // The windows ask for their face by its Windows name. Where no such face
    // is installed, it stands for the desktop's own face from the start,
    // instead of each first use searching every installed face for it.
    const QString windowsFace = QStringLiteral("MS Sans Serif");
    if (!QFontDatabase::hasFamily(windowsFace))
        QFont::insertSubstitution(windowsFace, QGuiApplication::font().family());

    const CommandLine commandLine = parseCommandLine(QCoreApplication::arguments());
    QPointer<TForm1> form1;
    {
        // The splash goes away whatever happens while the windows are built.
        auto splash = std::make_unique<TForm3>();
        splash->showAndPaint();

        form1 = new TForm1(commandLine.windowArguments);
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
    // Told once the window is up: a settings file that is left alone, a name
    // that cannot be opened; then offered what interrupted saves kept, and
    // opened the file the desktop asked for.
    const std::optional<QString> argumentNotice = undecodableArgumentNotice(argc, argv);
    QTimer::singleShot(0, form1, Dialogs::guarded(form1, [&form1, &commandLine, argumentNotice] {
                           if (const std::optional<QString> notice = takeSettingsFileNotice())
                               Dialogs::notice(form1, *notice);
                           if (argumentNotice)
                               Dialogs::notice(form1, *argumentNotice);
                           offerKeptCopies(form1);
                           if (form1 && !commandLine.fileToOpen.isEmpty() && !argumentNotice)
                               form1->documentFiles().openFromCommandLine(commandLine.fileToOpen);
                       }));
    const int code = app.exec();
    delete form1;  // writes the settings, if the close did not already free it
    return code;
}
