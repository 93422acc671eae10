#pragma once
// The document's files: New, Open, Reopen, Insert, Save, Save As, Send File,
// the prompt before changes are dropped, files dropped on the window,
// printing, and the preparation of the hex view of binary files. It keeps the
// document's own file, what the dialogs remember between uses (the last names,
// the last folder) and the printer, and acts on the document control and the
// hint area it is handed.
//
// A document has a file of its own once it was opened, dropped, reopened or
// saved: Save writes straight to it, in the kind it was read or last written
// in (RTF or plain text, whatever its name), and asks first when another
// program changed it since. A new document, and a hex dump (whose text is not
// its file's content), have none: Save asks for a name as Save As does. The
// file dialogs start in the folder of the document's file, else in the folder
// last used.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DocumentControl;
class QAction;
class QLabel;
class QMimeData;
class QPrinter;
class QTemporaryDir;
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
    // The document's own file; empty for a new document.
    QString documentName() const { return m_documentName; }
    void setDocumentName(const QString& name) { m_documentName = name; }

    // Asks "Save changes to %s?" (the file, or "Untitled") when the document
    // is modified. True when the command may go on: No, or Yes and the save
    // wrote the file.
    bool mayDiscardChanges();

    void newDocument();
    void open();
    void save();
    void saveAs();
    void print();
    void printerSetup();
    // Inserts a chosen file's content, read exactly as Open reads it (a hex
    // dump for the binary kinds), at the caret as a paste would: RTF as rich
    // text, anything else as plain text.
    void insertFile();
    // Opens a new mail with the document's file attached, after the usual
    // prompt when it has unsaved changes. A file whose path holds anything
    // but ASCII letters and digits, blanks, ".", "_", "-" and "/" goes as a
    // copy under a name made of those, in a private folder removed when the
    // program ends: some mail programs are started with command strings built
    // from the name.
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
    // The file named on the command line to be opened: as a dropped one.
    void openFromCommandLine(const QString& path);
    // The local files of a drag, in order; empty when it carries none.
    static QStringList localFiles(const QMimeData* mime);

    // The event loop does not run while a file is read: the hint area paints at once.
    void showReadProgress(qint64 position);

private:
    // Save and Save As; true only when the file was written.
    bool saveDocument(bool askForName);
    bool saveAsChosen();
    bool saveToOwnFile();
    // After a plain-text save: what the file could not hold, told once.
    void tellWhatPlainTextLeftOut();
    // The document's file when Save may write it without a dialog.
    bool hasOwnFile() const;
    // The folder the dialogs start in.
    QString dialogFolder() const;
    // The open dialog as Open and Insert show it, preselecting `fileName`,
    // with the read-only box when `offersReadOnly`; the chosen file and the
    // box, or nothing when cancelled.
    struct Chosen {
        QString path;
        bool readOnly;
    };
    std::optional<Chosen> chooseFileToRead(const QString& fileName, bool offersReadOnly);
    // Opens `path` as Open does once the dialog is answered; `readOnly`, when
    // given, is the state the document takes, else it keeps its own.
    void openChosenFile(const QString& path, std::optional<bool> readOnly);
    // What Open does before it reads a file: the .doc notice, the hex dump
    // conversion readied for the binary kinds.
    void prepareToRead(const QString& path, bool noticeDoc);
    // Readies the hex dump conversion for `path`, or says the file cannot be read.
    void prepareHexView(const QString& path);
    // After a load: a hex dump is shown in the fixed-pitch font.
    void showDumpInFixedPitch(DocumentControl& document, const QString& path) const;
    QPrinter& printer();
    void rememberFile(const QString& path);
    // The path to hand a mail program for the document's file.
    QString attachablePath();

    Controls c;
    QString m_initialFolder;
    QString m_documentName;
    bool m_showsDump = false;  // the document is the hex dump of its file
    QString m_lastFolder;      // of the file last chosen, opened or saved
    QString m_openDialogFileName;
    QString m_insertDialogFileName;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QTemporaryDir> m_mailCopies;
};
