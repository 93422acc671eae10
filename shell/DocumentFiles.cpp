// The document's files: New, Open, Save, Save As, the close prompt, dropped
// files, printing, and the preparation of the hex view.

#include "platform/Dialogs.h"
#include "platform/DocumentControl.h"
#include "platform/Errors.h"
#include "platform/PrintDialogs.h"
#include "platform/docio/DocumentIO.h"
#include "platform/docio/FileDialogs.h"
#include "shell/MainWindow.h"
#include "shell/hex/HexConversion.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPrinter>
#include <QTextDocument>

namespace {

// The text after the last dot of the file name, dot included, in lower case:
// files come in every case here.
QString extensionOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

bool opensAsHexDump(const QString& extension)
{
    return extension == QLatin1String(".bin") || extension == QLatin1String(".obj") ||
           extension == QLatin1String(".exe");
}

QStringList localFiles(const QMimeData* mime)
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

}  // namespace

void TForm1::SetDocumentName(const QString& name)
{
    DocumentName = name;
}

void TForm1::LoadDialogFile()
{
    DocumentIO::loadFromFile(*RichEdit1, m_openDialogFileName);
}

bool TForm1::mayDiscardChanges()
{
    if (!RichEdit1->isModified())
        return true;
    switch (Dialogs::confirm(this, QStringLiteral("Save changes to %1?").arg(DocumentName))) {
    case Dialogs::Answer::Yes:
        // A save that did not write the file keeps the changes and stops the command.
        return saveDocument(false);
    case Dialogs::Answer::No:
        return true;
    default:
        return false;
    }
}

void TForm1::New1Click(QObject*)
{
    if (!mayDiscardChanges())
        return;
    DocumentIO::newDocument(*RichEdit1);
    RichEdit1->setModified(false);
}

void TForm1::Open1Click(QObject*)
{
    if (!mayDiscardChanges())
        return;
    FileDialogs::Request request;
    request.mode = FileDialogs::Mode::Open;
    request.filter = FileDialogs::OpenFilter;
    request.filterIndex = 0;
    request.initialFolder = m_programFolder;
    request.fileName = m_openDialogFileName;
    request.readOnly = m_openDialogReadOnly;
    const FileDialogs::Result chosen = FileDialogs::execute(this, request);
    if (!chosen.accepted)
        return;
    m_openDialogReadOnly = chosen.readOnly;
    openChosenFile(chosen.path, true, chosen.readOnly);
}

void TForm1::openChosenFile(const QString& path, bool applyReadOnly, bool readOnly)
{
    m_openDialogFileName = path;
    const QString extension = extensionOf(path);
    if (extension == QLatin1String(".doc"))
        Dialogs::notice(this, QStringLiteral("Tessaly isn't compitable with .doc files, yet.."));
    if (opensAsHexDump(extension))
        OpenExecutable(this);
    LoadDialogFile();
    RichEdit1->setModified(false);
    SetDocumentName(path);
    if (applyReadOnly)
        RichEdit1->setReadOnly(readOnly);
    RichEdit1->setFocus();
}

bool TForm1::saveDocument(bool /*askForName*/)
{
    // Save and Save As both show the dialog and write by the chosen name, so
    // Save without a document name, which is Save As, needs nothing of its own.
    FileDialogs::Request request;
    request.mode = FileDialogs::Mode::Save;
    request.filter = FileDialogs::SaveFilter;
    request.initialFolder = m_programFolder;
    request.fileName = m_saveDialogFileName;
    request.readOnly = m_saveDialogReadOnly;
    const FileDialogs::Result chosen = FileDialogs::execute(this, request);
    if (!chosen.accepted)
        return false;
    m_saveDialogFileName = chosen.path;
    m_saveDialogReadOnly = chosen.readOnly;

    if (QFileInfo::exists(chosen.path) &&
        Dialogs::confirm(this, QStringLiteral("File %1 already exists. Ok to Overwrite?").arg(chosen.path)) !=
            Dialogs::Answer::Yes)
        return false;

    // Save and Save As alike write RTF or plain text by the chosen name.
    try {
        DocumentIO::saveToFile(*RichEdit1, chosen.path);
    } catch (const TessalyError& e) {
        // The old file is intact and the changes stay marked as unsaved.
        Dialogs::applicationError(this, e.message());
        return false;
    }
    RichEdit1->setModified(false);
    SetDocumentName(chosen.path);
    RichEdit1->setReadOnly(chosen.readOnly);
    RichEdit1->setFocus();
    return true;
}

void TForm1::Save1Click(QObject*)
{
    saveDocument(false);
}

void TForm1::SaveAs1Click(QObject*)
{
    saveDocument(true);
}

void TForm1::FormCloseQuery(bool& canClose)
{
    canClose = mayDiscardChanges();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QStringList files = localFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    Dialogs::reportingErrors(this, [this, &files] { WMDropFiles(files); });
}

void TForm1::WMDropFiles(const QStringList& files)
{
    // Only the first file counts; it opens as Open opens it, without the
    // dialog, and the read-only state stays as it was.
    if (files.isEmpty() || !mayDiscardChanges())
        return;
    openChosenFile(files.first(), false, false);
}

void TForm1::OpenExecutable(QObject*)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString name = QFileInfo(m_openDialogFileName).fileName();
    Panel3->setText(QStringLiteral("Reading..."));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    struct Restore {
        QLabel* hintArea;
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            hintArea->setText(QString());
        }
    } restore{Panel3};

    try {
        // Once the hex entries are in, the scratch read would make the very
        // dump that the load makes next: only see that the file can be read.
        const QFileInfo file(m_openDialogFileName);
        if (!readsAsHexDump(m_openDialogFileName))
            DocumentIO::readDiscarded(m_openDialogFileName);
        else if (!file.isFile() || !file.isReadable())
            throw CannotOpenFileError(m_openDialogFileName);
    } catch (const CannotOpenFileError&) {
        Panel3->setText(QString());
        Dialogs::error(this, QStringLiteral("Can't open file %1.").arg(name));
        return;
    }
    AddHexConversions();
}

void TForm1::ShowReadProgress(qint64 position)
{
    // The event loop does not run while a file is read: paint at once.
    Panel3->setText(readProgressText(position));
    Panel3->repaint();
}

void TForm1::Print1Click(QObject*)
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!PrintDialogs::execute(this, PrintDialogs::Kind::Print, *m_printer))
        return;
    m_printer->setDocName(DocumentName);
    PrintDialogs::printDocument(*RichEdit1->document(), *m_printer);
}

void TForm1::PrinterSetup1Click(QObject*)
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    PrintDialogs::execute(this, PrintDialogs::Kind::PrinterSetup, *m_printer);
}
