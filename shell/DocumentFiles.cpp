#include "shell/DocumentFiles.h"

#include "editing/EditCommands.h"
#include "platform/Errors.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/dialogs/PrintDialogs.h"
#include "platform/document/DocumentControl.h"
#include "platform/document/docio/DocumentIO.h"
#include "platform/document/rtf/Rtf.h"
#include "platform/document/text/Text.h"
#include "platform/system/IniFile.h"
#include "platform/system/ProgramStarter.h"
#include "shell/RecentFiles.h"
#include "shell/hex/HexConversion.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

namespace {

// The text after the last dot of the file name, dot included, in lower case:
// files come in every case here.
QString lowerExtensionOf(const QString& path)
{
    return Text::extensionOf(path).toLower();
}

bool opensAsHexDump(const QString& extension)
{
    return extension == QLatin1String(".bin") || extension == QLatin1String(".obj") ||
           extension == QLatin1String(".exe");
}

// The Open dialog as Open and Insert show it: every readable kind, from the
// start folder, with the name and the read-only box they remember.
FileDialogs::Result chooseFileToRead(QWidget* parent, const QString& folder, const QString& fileName, bool readOnly)
{
    FileDialogs::Request request;
    request.mode = FileDialogs::Mode::Open;
    request.filter = FileDialogs::OpenFilter;
    request.filterIndex = 0;
    request.initialFolder = folder;
    request.fileName = fileName;
    request.readOnly = readOnly;
    return FileDialogs::execute(parent, request);
}

}  // namespace

DocumentFiles::DocumentFiles(const Controls& controls) : c(controls) {}

DocumentFiles::~DocumentFiles() = default;

QStringList DocumentFiles::localFiles(const QMimeData* mime)
{
    QStringList files;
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
    switch (Dialogs::confirm(c.dialogParent, QStringLiteral("Save changes to %1?").arg(m_documentName))) {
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
}

void DocumentFiles::open()
{
    if (!mayDiscardChanges())
        return;
    const FileDialogs::Result chosen =
        chooseFileToRead(c.dialogParent, m_initialFolder, m_openDialogFileName, m_openDialogReadOnly);
    if (!chosen.accepted)
        return;
    m_openDialogReadOnly = chosen.readOnly;
    openChosenFile(chosen.path, chosen.readOnly);
}

void DocumentFiles::openChosenFile(const QString& path, std::optional<bool> readOnly)
{
    // The open dialog shows this name next time.
    m_openDialogFileName = path;
    const QString extension = lowerExtensionOf(path);
    if (extension == QLatin1String(".doc"))
        Dialogs::notice(c.dialogParent, QStringLiteral("Tessaly isn't compitable with .doc files, yet.."));
    if (opensAsHexDump(extension))
        prepareHexView(path);
    DocumentIO::loadFromFile(*c.document, path);
    c.document->setModified(false);
    m_documentName = path;
    if (readOnly)
        c.document->setReadOnly(*readOnly);
    c.document->setFocus();
    rememberFile(path);
}

bool DocumentFiles::saveDocument(bool /*askForName*/)
{
    // Save and Save As both show the dialog and write by the chosen name, so
    // Save without a document name, which is Save As, needs nothing of its own.
    FileDialogs::Request request;
    request.mode = FileDialogs::Mode::Save;
    request.filter = FileDialogs::SaveFilter;
    request.initialFolder = m_initialFolder;
    request.fileName = m_saveDialogFileName;
    request.readOnly = m_saveDialogReadOnly;
    const FileDialogs::Result chosen = FileDialogs::execute(c.dialogParent, request);
    if (!chosen.accepted)
        return false;
    m_saveDialogFileName = chosen.path;
    m_saveDialogReadOnly = chosen.readOnly;

    if (QFileInfo::exists(chosen.path) &&
        Dialogs::confirm(c.dialogParent, QStringLiteral("File %1 already exists. Ok to Overwrite?").arg(chosen.path)) !=
            Dialogs::Answer::Yes)
        return false;

    // Save and Save As alike write RTF or plain text by the chosen name.
    try {
        DocumentIO::saveToFile(*c.document, chosen.path);
    } catch (const TessalyError& e) {
        // The old file is intact and the changes stay marked as unsaved.
        Dialogs::applicationError(c.dialogParent, e.message());
        return false;
    }
    c.document->setModified(false);
    m_documentName = chosen.path;
    c.document->setReadOnly(chosen.readOnly);
    c.document->setFocus();
    rememberFile(chosen.path);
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
                         menu->clear();
                         const QStringList files = RecentFiles::read(settingsFilePath());
                         for (int i = 0; i < files.size(); ++i) {
                             const QString path = files.at(i);
                             QString caption = path;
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
    const FileDialogs::Result chosen = chooseFileToRead(c.dialogParent, m_initialFolder, m_insertDialogFileName, false);
    if (!chosen.accepted)
        return;
    m_insertDialogFileName = chosen.path;

    // The file is read exactly as Open reads it, into a control of its own.
    DocumentControl scratch;
    DocumentIO::loadFromFile(scratch, chosen.path);
    QFile file(chosen.path);
    const bool rich = file.open(QIODevice::ReadOnly) && Rtf::isRtf(file.read(5));
    if (rich)
        EditCommands::insertFragment(*c.document, QTextDocumentFragment(scratch.document()));
    else
        EditCommands::insertAsTyped(*c.document, scratch.text());
    c.document->setFocus();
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
    if (mailer.isEmpty() || !starter.start(mailer, {QStringLiteral("--attach"), m_documentName}))
        Dialogs::notice(c.dialogParent, QStringLiteral("No mail program is set up to send %1.").arg(m_documentName));
}
