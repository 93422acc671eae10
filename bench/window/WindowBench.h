#pragma once
// The main window as the window benchmarks use it: headless, its settings in
// a scratch folder, every question answered No, shown at a fixed size.

#include "platform/dialogs/Dialogs.h"
#include "platform/system/IniFile.h"
#include "shell/MainWindow.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Null when the window could not be shown.
inline std::unique_ptr<TForm1> shownMainWindow(const QTemporaryDir& folder)
{
    setSettingsFilePathForTesting(folder.filePath("tessaly.ini"));
    Dialogs::setResponder([](const Dialogs::Request&) { return Dialogs::Answer::No; });
    auto window = std::make_unique<TForm1>(QStringList{folder.filePath("tessaly")});
    window->resize(1000, 700);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}
