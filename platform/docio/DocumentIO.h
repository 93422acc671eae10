#pragma once
// The document loader and saver of the document control.
//
// Each control carries its own file state, kept in a small child object of the
// control (created on first use, gone with the control):
//   - plain-text mode (the control's PlainText): off for a new control. On, a
//     file is read and written as plain text; off, a file that starts as RTF is
//     read as RTF (anything else as plain text) and every file is written as RTF.
//   - the plain-text format of the current document (encoding, byte order mark,
//     line ends): taken from each plain-text load and written back by the
//     plain-text saves; a new document, and one read from RTF, is UTF-8 with LF.
//
// Loads and saves go through the conversion that the registry gives for the
// file's extension. Every failure throws a TessalyError and leaves the
// document, the file state and any existing file as they were.

#include "platform/Errors.h"
#include "platform/docio/PlainText.h"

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

bool plainText(const DocumentControl& control);
void setPlainText(DocumentControl& control, bool on);

TextFileFormat textFileFormat(const DocumentControl& control);
void setTextFileFormat(DocumentControl& control, const TextFileFormat& format);

// Replaces the whole document with the file's converted content. Afterwards
// the document is unmodified, has no undo steps, and the caret is at its start.
// The read-only state and plain-text mode stay as they were.
// Throws CannotOpenFileError, TextLimitError, or "Failed to Load Stream".
void loadFromFile(DocumentControl& control, const QString& path);

// Reads the file exactly as loadFromFile would read it into a fresh control
// (plain-text mode as given, the default text limit), with the same
// conversion, progress reports and errors, and throws the text away.
void readDiscarded(const QString& path, bool plainText = false);

// Writes the document to the file, atomically: the file is replaced only once
// all of it is written, keeping the permissions of the file it replaces. A
// target that exists but is not a regular file (a device) is written in place.
// The modified flag is left to the caller.
// Throws CannotCreateFileError, or "Failed to Save Stream".
void saveToFile(DocumentControl& control, const QString& path);

// Clears all text and formatting for a new document: unmodified, no undo
// steps, written as UTF-8 with LF. Plain-text mode stays as it was.
void newDocument(DocumentControl& control);

}  // namespace DocumentIO
