#pragma once
// The document's files: New, Open, Reopen, Insert, Save, Save As, Send File,
// the prompt before changes are dropped, files dropped on the window,
// printing, and the preparation of the hex view of binary files. It keeps what the dialogs remember between
// uses (the last name, the read-only box) and the printer, and acts on the
// document control and the hint area it is handed.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DocumentControl;
class QAction;
class QLabel;
class QMimeData;
class QPrinter;
class QWidget;

class DocumentFiles {
public:
    struct Controls {
        DocumentControl* document = nullptr;
        QLabel* hintArea = nullptr;       // shows "Reading..." and the read progress
        QWidget* dialogParent = nullptr;  // owner of the dialogs and message boxes
    };

    explicit DocumentFiles(const Controls& controls);
    ~DocumentFiles();

    // The folder the file dialogs start in.
    void setInitialFolder(const QString& folder) { m_initialFolder = folder; }
    // The name the open dialog shows, and the file Open reads.
    QString openDialogFileName() const { return m_openDialogFileName; }
    void setOpenDialogFileName(const QString& path) { m_openDialogFileName = path; }
    // The name of the file last opened or saved; empty for a new document.
    QString documentName() const { return m_documentName; }
    void setDocumentName(const QString& name) { m_documentName = name; }

    // Asks "Save changes to %s?" when the document is modified. True when the
    // command may go on: No, or Yes and the save wrote the file.
    bool mayDiscardChanges();

    void newDocument();
    void open();
    void save();
    void saveAs();
    void print();
    void printerSetup();
    // Inserts a chosen file's content at the caret as a paste would: RTF as
    // rich text, anything else as plain text.
    void insertFile();
    // Opens a new mail with the document's file attached, after the usual
    // prompt when it has unsaved changes.
    void sendFile();
    // Gives `item` a submenu of the files last opened or saved, read afresh
    // from the settings file each time it opens.
    void attachReopenMenu(QAction* item);
    // Opens a file of the Reopen list as Open does, without the dialog; a file
    // that is gone is taken off the list, and the user told so.
    void reopen(const QString& path);
    // Only the first file counts; it opens as Open opens it, without the
    // dialog, and the read-only state stays as it was.
    void openDropped(const QStringList& files);
    // The local files of a drag, in order; empty when it carries none.
    static QStringList localFiles(const QMimeData* mime);

    // The event loop does not run while a file is read: the hint area paints at once.
    void showReadProgress(qint64 position);

private:
    // Save and Save As; true only when the file was written.
    bool saveDocument(bool askForName);
    // Opens `path` as Open does once the dialog is answered; `readOnly`, when
    // given, is the state the document takes, else it keeps its own.
    void openChosenFile(const QString& path, std::optional<bool> readOnly);
    // Readies the hex dump conversion for `path`, or says the file cannot be read.
    void prepareHexView(const QString& path);
    QPrinter& printer();
    void rememberFile(const QString& path);

    Controls c;
    QString m_initialFolder;
    QString m_documentName;
    QString m_openDialogFileName;
    bool m_openDialogReadOnly = false;
    QString m_saveDialogFileName;
    bool m_saveDialogReadOnly = false;
    QString m_insertDialogFileName;
    std::unique_ptr<QPrinter> m_printer;
};
