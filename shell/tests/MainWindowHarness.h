#pragma once
// The main window as the shell's tests start it: a program folder of its own
// with the settings file in it, the window shown as the program shows it, and
// the look-ups and keyboard steps the tests share. A test class derives from
// it and sets its own dialog responders between making the folder and opening
// the window.

#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/document/DocumentControl.h"
#include "platform/system/IniFile.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QLineEdit>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class MainWindowHarness : public QObject {
protected:
    // A new program folder; the settings file is the one in it.
    void makeProgramFolder()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        setSettingsFilePathForTesting(settings());
    }
    QString settings() const { return m_folder->filePath("tessaly.ini"); }

    // The window as the program shows it when started from the program
    // folder, with `extra` after the program's own path.
    std::unique_ptr<TForm1> startWindow(const QStringList& extra = {}) const
    {
        auto window = std::make_unique<TForm1>(QStringList{m_folder->filePath("tessaly")} + extra);
        window->showAsBuilt();
        return window;
    }

    // Every message box answered `answer`, its text kept in m_dialogsShown.
    void answerMessageBoxes(Dialogs::Answer answer)
    {
        m_dialogsShown.clear();
        Dialogs::setResponder([this, answer](const Dialogs::Request& request) {
            m_dialogsShown << request.text;
            return answer;
        });
    }

    // Starts the window and waits until it is the active one.
    void openWindow()
    {
        m_window = startWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Drops the window without its question about changes, and takes the
    // dialogs' responders back.
    void closeWindow()
    {
        if (m_window)
            m_window->RichEdit1->setModified(false);
        m_window.reset();
        Dialogs::setResponder(nullptr);
        FileDialogs::setResponder(nullptr);
    }

    QAction* item(const char* name) const { return m_window->menuItem(QString::fromLatin1(name)); }
    // A component of the window by its object name.
    template <class T = QWidget>
    T* part(const char* name) const
    {
        T* found = m_window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }
    DocumentControl* document() const { return m_window->RichEdit1; }
    bool stayingOnTop() const { return m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    QLineEdit* findBox() const { return part<QLineEdit>("Fedit"); }

    // Gives the widget the keyboard focus, its window made active first.
    void focusOn(QWidget* focus)
    {
        QWidget* window = focus->window();
        if (!window->isActiveWindow()) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
        }
        focus->setFocus();
        QTRY_VERIFY(focus->hasFocus());
    }
    void press(QWidget* focus, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        focusOn(focus);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TForm1> m_window;
    QStringList m_dialogsShown;
};
