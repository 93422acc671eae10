#include "shell/DocumentFiles.h"

#include "editing/EditCommands.h"
#include "platform/Errors.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/dialogs/PrintDialogs.h"
#include "platform/document/DocumentControl.h"
#include "platform/document/docio/DocumentIO.h"
#include "platform/document/text/Text.h"
#include "platform/system/IniFile.h"
#include "platform/system/ProgramStarter.h"
#include "shell/RecentFiles.h"
#include "shell/hex/HexConversion.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

#include <algorithm>

namespace {

// The text after the last dot of the file name, dot included, in lower case:
// files come in every case here.
QString lowerExtensionOf(const QString& path)
{
    return Text::extensionOf(path).toLower();
}

// Compares with lower-case endings, so the extension must come from lowerExtensionOf: ".EXE" as
// typed would not match.
bool opensAsHexDump(const QString& extension)
{
    return extension == QLatin1String(".bin") || extension == QLatin1String(".obj") ||
           extension == QLatin1String(".exe");
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

bool isSafeForMail(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' ||
           c == u'-' || c == u'/' || c == u' ';
}

bool isSafeForMail(const QString& path)
{
    return path.startsWith(u'/') && std::all_of(path.begin(), path.end(), [](QChar c) { return isSafeForMail(c); });
}

// The file's name with every other character made "_"; never hidden, never
// taken for an option.
QString safeNameForMail(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    for (QChar& c : name) {
        if (!isSafeForMail(c) || c == u'/')
            c = u'_';
    }
    if (name.isEmpty() || name.startsWith(u'.') || name.startsWith(u'-'))
        name.prepend(QStringLiteral("document"));
    return name;
}

}  // namespace

// Copies the three pointers, not the widgets. They stay owned by the window and must outlive the
// commands run here.
DocumentFiles::DocumentFiles(const Controls& controls) : c(controls) {}

// Defined here because the header only declares QPrinter, and the unique_ptr needs the full type
// to delete it.
DocumentFiles::~DocumentFiles() = default;

QStringList DocumentFiles::localFiles(const QMimeData* mime)
{
    QStringList files;
    // A null pointer and data without URLs both give an empty list, which callers read as nothing
    // to open.
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

bool DocumentFiles::mayDiscardChanges()
{
    if (!c.document->isModified())
        return true;
    const QString name = m_documentName.isEmpty() ? QStringLiteral("Untitled") : m_documentName;
    switch (Dialogs::confirm(c.dialogParent, QStringLiteral("Save changes to %1?").arg(name))) {
    case Dialogs::Answer::Yes:
        // A save that did not write the file keeps the changes and stops the command.
        return saveDocument(false);
    case Dialogs::Answer::No: return true;
    default: return false;
    }
}

void DocumentFiles::newDocument()
{
    if (!mayDiscardChanges())
        return;
    DocumentIO::newDocument(*c.document);
    c.document->setModified(false);
    // The new document is no file's: a Save of it must not write over the
    // file the document before it came from.
    m_documentName.clear();
    m_showsDump = false;
}

QString DocumentFiles::dialogFolder() const
{
    if (!m_documentName.isEmpty())
        return folderOf(m_documentName);
    return m_lastFolder.isEmpty() ? m_initialFolder : m_lastFolder;
}

std::optional<DocumentFiles::Chosen> DocumentFiles::chooseFileToRead(const QString& fileName, bool offersReadOnly)
{
    FileDialogs::Request request;
    request.mode = FileDialogs::Mode::Open;
    request.filter = FileDialogs::OpenFilter;
    request.filterIndex = 0;
    request.initialFolder = dialogFolder();
    // A full path opens the dialog in its own folder: the name remembered is
    // offered only where the dialog starts anyway, or for a new document.
    if (m_documentName.isEmpty() || folderOf(fileName) == request.initialFolder)
        request.fileName = fileName;
    // The read-only box counts for the one open it is ticked for.
    request.readOnly = false;
    request.offersReadOnly = offersReadOnly;
    const FileDialogs::Result chosen = FileDialogs::execute(c.dialogParent, request);
    if (!chosen.accepted)
        return std::nullopt;
    m_lastFolder = folderOf(chosen.path);
    return Chosen{chosen.path, chosen.readOnly};
}

void DocumentFiles::open()
{
    if (!mayDiscardChanges())
        return;
    if (const auto chosen = chooseFileToRead(m_openDialogFileName, true))
        openChosenFile(chosen->path, chosen->readOnly);
}

void DocumentFiles::prepareToRead(const QString& path, bool noticeDoc)
{
    const QString extension = lowerExtensionOf(path);
    if (noticeDoc && extension == QLatin1String(".doc"))
        Dialogs::notice(c.dialogParent, QStringLiteral("Tessaly isn't compitable with .doc files, yet.."));
    if (opensAsHexDump(extension))
        prepareHexView(path);
}

void DocumentFiles::showDumpInFixedPitch(DocumentControl& document, const QString& path) const
{
    if (!readsAsHexDump(path))
        return;
    // Its columns line up only in a font whose characters are all as wide.
    // The font is the text's own, so the file saved is the dump's text as
    // before; the load's clean state (unmodified, no undo steps) stays.
    QTextCharFormat fixed;
    fixed.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    fixed.setFontFixedPitch(true);
    QTextDocument& text = *document.document();
    const bool undo = text.isUndoRedoEnabled();
    const bool modified = document.isModified();
    text.setUndoRedoEnabled(false);
    QTextCursor all(&text);
    all.select(QTextCursor::Document);
    all.mergeCharFormat(fixed);
    QTextCursor start(&text);
    start.mergeCharFormat(fixed);
    document.setCurrentCharFormat(start.charFormat());
    text.setUndoRedoEnabled(undo);
    document.setModified(modified);
}

void DocumentFiles::openChosenFile(const QString& path, std::optional<bool> readOnly)
{
    // The open dialog shows this name next time.
    m_openDialogFileName = path;
    prepareToRead(path, true);
    DocumentIO::loadFromFile(*c.document, path);
    showDumpInFixedPitch(*c.document, path);
    c.document->setModified(false);
    m_documentName = path;
    m_showsDump = readsAsHexDump(path);
    m_lastFolder = folderOf(path);
    if (readOnly)
        c.document->setReadOnly(*readOnly);
    c.document->setFocus();
    rememberFile(path);
}

bool DocumentFiles::hasOwnFile() const
{
    if (m_documentName.isEmpty() || m_showsDump)
        return false;
    // A file deleted meanwhile is made again; anything but a regular file in
    // its place is asked about through the dialog.
    const QFileInfo file(m_documentName);
    return !file.exists() || file.isFile();
}

bool DocumentFiles::saveDocument(bool askForName)
{
    return !askForName && hasOwnFile() ? saveToOwnFile() : saveAsChosen();
}

bool DocumentFiles::saveToOwnFile()
{
    const QString path = m_documentName;
    const FileStamp then = DocumentIO::fileStamp(*c.document);
    const FileStamp now = fileStampOf(path);
    if (then.exists && now.exists && !(now == then) &&
        Dialogs::confirm(c.dialogParent,
                         QStringLiteral("File %1 has changed on disk since it was opened. Overwrite it with the "
                                        "document?")
                             .arg(path)) != Dialogs::Answer::Yes)
        return false;
    try {
        DocumentIO::saveToFile(*c.document, path, DocumentIO::storedAsRtf(*c.document));
    } catch (const TessalyError& e) {
        // The old file is intact and the changes stay marked as unsaved.
        Dialogs::applicationError(c.dialogParent, e.message());
        return false;
    }
    c.document->setModified(false);
    tellWhatPlainTextLeftOut();
    c.document->setFocus();
    rememberFile(path);
    return true;
}

void DocumentFiles::tellWhatPlainTextLeftOut()
{
    if (const QString notice = DocumentIO::takePlainTextNotice(*c.document); !notice.isEmpty())
        Dialogs::notice(c.dialogParent, notice);
}

bool DocumentFiles::saveAsChosen()
{
    FileDialogs::Request request;
    request.mode = FileDialogs::Mode::Save;
    request.filter = FileDialogs::SaveFilter;
    request.initialFolder = dialogFolder();
    // The document's own name, never that of another file: a dump's name is
    // its binary file's, which the dump's text must not replace unasked.
    if (!m_documentName.isEmpty() && !m_showsDump)
        request.fileName = m_documentName;
    request.filterIndex = FileDialogs::filterIndexFor(request.filter, request.fileName);
    request.readOnly = false;
    const FileDialogs::Result chosen = FileDialogs::execute(c.dialogParent, request);
    if (!chosen.accepted)
        return false;
    // A bare name takes the extension of the kind chosen, and the format
    // follows the name that results.
    const QString path = FileDialogs::withFilterExtension(chosen.path, request.filter, chosen.filterIndex);
    m_lastFolder = folderOf(path);

    if (QFileInfo::exists(path) &&
        Dialogs::confirm(c.dialogParent, QStringLiteral("File %1 already exists. Ok to Overwrite?").arg(path)) !=
            Dialogs::Answer::Yes)
        return false;

    try {
        DocumentIO::saveToFile(*c.document, path);
    } catch (const TessalyError& e) {
        // The old file is intact and the changes stay marked as unsaved.
        Dialogs::applicationError(c.dialogParent, e.message());
        return false;
    }
    c.document->setModified(false);
    m_documentName = path;
    m_showsDump = false;
    c.document->setReadOnly(chosen.readOnly);
    tellWhatPlainTextLeftOut();
    c.document->setFocus();
    rememberFile(path);
    return true;
}

void DocumentFiles::save()
{
    saveDocument(false);
}

void DocumentFiles::saveAs()
{
    saveDocument(true);
}

void DocumentFiles::openDropped(const QStringList& files)
{
    if (files.isEmpty() || !mayDiscardChanges())
        return;
    openChosenFile(files.first(), std::nullopt);
}

void DocumentFiles::openFromCommandLine(const QString& path)
{
    openDropped({QFileInfo(path).absoluteFilePath()});
}

void DocumentFiles::prepareHexView(const QString& path)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString name = QFileInfo(path).fileName();
    c.hintArea->setText(QStringLiteral("Reading..."));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    struct Restore {
        QLabel* hintArea;
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            hintArea->setText(QString());
        }
    } restore{c.hintArea};

    try {
        // Once the hex entries are in, the scratch read would make the very
        // dump that the load makes next: only see that the file can be read.
        const QFileInfo file(path);
        if (!readsAsHexDump(path))
            DocumentIO::readDiscarded(path);
        else if (!file.isFile() || !file.isReadable())
            throw CannotOpenFileError(path);
    } catch (const CannotOpenFileError&) {
        c.hintArea->setText(QString());
        Dialogs::error(c.dialogParent, QStringLiteral("Can't open file %1.").arg(name));
        return;
    }
    AddHexConversions();
}

void DocumentFiles::showReadProgress(qint64 position)
{
    c.hintArea->setText(readProgressText(position));
    c.hintArea->repaint();
}

// Created on first use and then kept, so choices made in Printer Setup are still there for Print.
QPrinter& DocumentFiles::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void DocumentFiles::print()
{
    if (!PrintDialogs::execute(c.dialogParent, PrintDialogs::Kind::Print, printer()))
        return;
    // The dialog call above went through printer(), so m_printer is set by now.
    m_printer->setDocName(m_documentName);
    PrintDialogs::printDocument(*c.document->document(), *m_printer);
}

void DocumentFiles::printerSetup()
{
    PrintDialogs::execute(c.dialogParent, PrintDialogs::Kind::PrinterSetup, printer());
}

void DocumentFiles::rememberFile(const QString& path)
{
    // The list is a convenience: a settings file that refuses the write is
    // reported, and the open or save that got here still counts.
    try {
        // Stored as an absolute path, so the entry does not depend on the folder the program is
        // started from next time.
        RecentFiles::remember(settingsFilePath(), QFileInfo(path).absoluteFilePath());
    } catch (const TessalyError& e) {
        Dialogs::applicationError(c.dialogParent, e.message());
    }
}

void DocumentFiles::attachReopenMenu(QAction* item)
{
    auto* menu = new QMenu(c.dialogParent);
    menu->setObjectName(QStringLiteral("Reopen2Menu"));
    item->setMenu(menu);
    QObject::connect(menu, &QMenu::aboutToShow, menu, Dialogs::guarded(c.dialogParent, [this, menu] {
                         // Clearing deletes the entries of the last opening, which the menu owns,
                         // along with their connections.
                         menu->clear();
                         const QStringList files = RecentFiles::read(settingsFilePath());
                         for (int i = 0; i < files.size(); ++i) {
                             const QString path = files.at(i);
                             QString caption = path;
                             // Qt takes a single ampersand as an accelerator mark, so "R&D.txt"
                             // becomes "R&&D.txt" and shows as the real name. The mark added below
                             // is on the number: the first file gets the key 1.
                             caption.replace(u'&', QStringLiteral("&&"));
                             QAction* file = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
                             file->setData(path);
                             QObject::connect(file, &QAction::triggered, menu,
                                              Dialogs::guarded(c.dialogParent, [this, path] { reopen(path); }));
                         }
                         if (files.isEmpty())
                             menu->addAction(QStringLiteral("(no files yet)"))->setEnabled(false);
                     }));
}

void DocumentFiles::reopen(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        RecentFiles::forget(settingsFilePath(), path);
        Dialogs::notice(c.dialogParent,
                        QStringLiteral("File %1 no longer exists; it has been taken off the Reopen list.").arg(path));
        return;
    }
    if (!mayDiscardChanges())
        return;
    openChosenFile(path, std::nullopt);
}

void DocumentFiles::insertFile()
{
    if (c.document->isReadOnly())
        return;
    // The file is only read into the document: no read-only box.
    const auto chosen = chooseFileToRead(m_insertDialogFileName, false);
    if (!chosen)
        return;
    m_insertDialogFileName = chosen->path;

    // The file is read exactly as Open reads it, into a control of its own.
    prepareToRead(chosen->path, false);
    DocumentControl scratch;
    DocumentIO::loadFromFile(scratch, chosen->path);
    // A dump keeps its fixed pitch, in which its columns line up.
    showDumpInFixedPitch(scratch, chosen->path);
    if (DocumentIO::storedAsRtf(scratch) || readsAsHexDump(chosen->path))
        EditCommands::insertFragment(*c.document, QTextDocumentFragment(scratch.document()));
    else
        EditCommands::insertAsTyped(*c.document, scratch.text());
    c.document->setFocus();
}

QString DocumentFiles::attachablePath()
{
    const QString path = QFileInfo(m_documentName).absoluteFilePath();
    if (isSafeForMail(path))
        return path;
    if (!m_mailCopies || !m_mailCopies->isValid()) {
        const QString temporary = isSafeForMail(QDir::tempPath()) ? QDir::tempPath() : QStringLiteral("/tmp");
        m_mailCopies = std::make_unique<QTemporaryDir>(temporary + QStringLiteral("/tessaly-mail-XXXXXX"));
        if (!m_mailCopies->isValid())
            throw TessalyError(QStringLiteral("Cannot create file %1").arg(m_mailCopies->path()));
    }
    const QString copy = m_mailCopies->filePath(safeNameForMail(path));
    QFile::remove(copy);
    if (!QFile::copy(path, copy))
        throw TessalyError(QStringLiteral("Cannot create file %1").arg(copy));
    return copy;
}

void DocumentFiles::sendFile()
{
    if (c.document->isModified() && !mayDiscardChanges())
        return;
    if (m_documentName.isEmpty() || !QFileInfo(m_documentName).isFile()) {
        Dialogs::notice(c.dialogParent, QStringLiteral("Save the document to a file before sending it."));
        return;
    }
    ProgramStarter& starter = programStarter();
    const QString mailer = starter.find(QStringLiteral("xdg-email"));
    if (mailer.isEmpty() || !starter.start(mailer, {QStringLiteral("--attach"), attachablePath()}))
        Dialogs::notice(c.dialogParent, QStringLiteral("No mail program is set up to send %1.").arg(m_documentName));
}
