#pragma once
// The document loader and saver of the document control.
//
// The format of a file follows what it is, never an earlier load or save: a
// stream that starts with "{\rtf" is read as RTF (by the tolerant reader,
// which never gives up on one), anything else as plain text; a file whose name ends in
// ".rtf", in any case, is written as RTF, any other as plain text.
//
// Each control carries the plain-text format of its current document
// (encoding, byte order mark, line ends), kept in a small child object of the
// control (created on first use, gone with the control): taken from each
// plain-text load and written back by the plain-text saves; a new document,
// and one read from RTF, is UTF-8 with LF.
//
// Only regular files are read and written: a FIFO, a device, a socket or a
// folder is refused at once, without waiting on it.
//
// Text beyond the control's text limit is refused, and so is a stream too long
// to hold it: three bytes per position for plain text, 32 for RTF.
//
// Loads and saves go through the conversion that the registry gives for the
// file's extension. Every failure throws a TessalyError and leaves the
// document, the file state and any existing file as they were.

#include "platform/Errors.h"
#include "platform/document/docio/FileStamp.h"
#include "platform/document/docio/PlainText.h"

#include <QString>

class DocumentControl;

// "Cannot open file %s": a file to load could not be opened.
class CannotOpenFileError : public TessalyError {
public:
    explicit CannotOpenFileError(const QString& path);
};

// "Cannot create file %s": a file to save could not be created.
class CannotCreateFileError : public TessalyError {
public:
    explicit CannotCreateFileError(const QString& path);
};

// A load whose text would not fit into the control's text limit.
class TextLimitError : public TessalyError {
public:
    TextLimitError(const QString& path, int limit);
};

namespace DocumentIO {

// True when a file of this name is written as RTF.
bool savesAsRtf(const QString& path);

TextFileFormat textFileFormat(const DocumentControl& control);
void setTextFileFormat(DocumentControl& control, const TextFileFormat& format);

// Whether the document's last load read RTF, or its last save wrote it; false
// for a new document.
bool storedAsRtf(const DocumentControl& control);
// The file of the document's last load or save as it was then; no stamp for a
// new document.
FileStamp fileStamp(const DocumentControl& control);

// Replaces the whole document with the file's converted content. Afterwards
// the document is unmodified, has no undo steps, and the caret is at its start.
// The read-only state stays as it was.
// Throws CannotOpenFileError (also for anything but a regular file),
// TextLimitError, or "Failed to Load Stream".
void loadFromFile(DocumentControl& control, const QString& path);

// Reads the file exactly as loadFromFile would read it into a fresh control
// (the default text limit), with the same conversion, progress reports and
// errors, and throws the text away.
void readDiscarded(const QString& path);

// Writes the document to the file, as RTF or plain text by its name (see
// savesAsRtf), atomically: the file is replaced only once all of it is
// written, keeping the permissions of the file it replaces. When the folder
// refuses the temporary file beside it, a file that may be written is written
// in place, its old content kept aside until then (InPlaceSave.h). The
// modified flag is left to the caller. As plain text, table cells are lines
// and pictures and pieces (notes, comments) are left out.
// Throws CannotCreateFileError (also for a target that exists and is not a
// regular file), or "Failed to Save Stream".
void saveToFile(DocumentControl& control, const QString& path);
// The same, written as RTF or as plain text as asked, whatever the name.
void saveToFile(DocumentControl& control, const QString& path, bool asRtf);

// Clears all text and formatting for a new document: unmodified, no undo
// steps, written as UTF-8 with LF.
void newDocument(DocumentControl& control);

// What the user is to be told after the document was saved as plain text
// while it holds what plain text cannot (formatting, tables, pictures, notes
// and the like): the first such save of each document loaded or made new
// tells it once; empty otherwise. Taking it clears it.
QString takePlainTextNotice(DocumentControl& control);

}  // namespace DocumentIO
