#pragma once
// The program's settings file: a text file in the classic profile ("INI") form,
//   [Section]
//   Key=Value
// read and written with the profile rules, and the one place where it lives.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

// The profile rules over a file's bytes, apart from any file on disk.
//
// Lines end at LF; a CR right before it belongs to the line end. Blanks are spaces, tabs,
// vertical tabs, form feeds and stray CRs. A line is
//   - a section header when its first non-blank character is '[' and a ']' follows on the
//     line: the name is what lies between, without surrounding blanks; the rest is ignored;
//   - a comment when its first non-blank character is ';';
//   - a key line when it holds '=' and the name before the first '=' is not empty once its
//     blanks are trimmed; the value is everything after that '=', blanks trimmed;
//   - anything else (blank lines, "[x" without ']', lines without '=', "=x", binary junk)
//     is a foreign line: never read, always kept.
// Section and key names compare without regard to case. A key line before the first
// header belongs to no section. Of duplicated sections only the first counts, for reads
// and for writes alike; within it the first of duplicated keys counts.
//
// Text: each line on its own is read as UTF-8 when its bytes are valid UTF-8, else as
// Windows-1252 (all 256 bytes map to a character and back, so binary bytes survive); so no
// edit of one line ever changes how another one reads. A UTF-8 byte order mark is skipped
// and kept. New bytes are written in the file's own encoding (Windows-1252 once any line
// is not UTF-8) when the line then reads back as meant, else in UTF-8; an edited line whose
// kept part cannot go with the new value is written anew in UTF-8, its text unchanged.
//
// Edits rewrite only what they own: every other byte comes back as it was. New lines take
// the file's line end (that of its first line; LF for a file without one).
namespace IniText {

// The value of a key as a profile read gives it (blanks trimmed, one pair of surrounding
// double quotes removed), or nothing when the section or the key is missing.
std::optional<QString> value(QByteArrayView file, QStringView section, QStringView key);

// The file after writing a value: an existing key gets the new value in place (the line's
// name and the blanks before its old value are kept); a new key goes right after the last
// key of its section (after the header when it has none), so the comments and blank lines
// that end a section, which mostly introduce the next one, stay before that one; a new
// section goes at the end of the file. A value with blanks at either end, or one that starts
// and ends with a double quote, is written inside one pair of double quotes so that it reads
// back unchanged; a line break inside a value, which the line form cannot hold, is written
// as a space.
QByteArray withValue(QByteArrayView file, QStringView section, QStringView key, QStringView value);

// The file without every section of that name: each header and all lines up to the next
// header go.
QByteArray withoutSection(QByteArrayView file, QStringView section);

// A value read as a 32-bit integer: more than two characters starting with "0x" or "0X"
// count as "$" and those two characters; then leading blanks are skipped; "$" and
// hexadecimal digits read as an unsigned 32-bit pattern ("$FFFFFFFF" is -1; leading zeros
// are fine, more significant digits overflow); otherwise an optional sign and decimal
// digits. Empty text, any other character or an overflow gives the default.
int toInteger(QStringView text, int defaultValue);

}  // namespace IniText

// One settings file, created on the file's full path for each use and released after it.
// Nothing is kept between uses: each read() or write() opens the file anew, so a writer
// changes only its own keys and never puts back what another writer replaced meanwhile.
// One operation that needs several keys reads them from one read() and saves them with one
// write(); the single-key calls are each an operation of their own.
// Writes replace the file atomically; a write that changes nothing leaves the file alone
// (so erasing a section that is not there creates no file).
//
// Only a regular file of at most MaxFileSize bytes (symbolic links followed) is a settings
// file. Anything else at the path (a FIFO, a device, a folder, a file grown huge) is never
// read from beyond its type and size, and never written: reads give the defaults, writes do
// nothing, and the first such finding per path leaves a notice for the user
// (takeSettingsFileNotice).
class IniFile {
public:
    // Longest text a read gives back; the rest of a longer value is cut.
    static constexpr int MaxTextLength = 1023;
    // The largest settings file used; the program itself writes a few hundred bytes.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    // The keys of one read of the file. A missing, unreadable or unusable file, section
    // or key reads as the default.
    class Values {
    public:
        Values() = default;
        bool readBool(const QString& section, const QString& key, bool defaultValue) const;
        int readInteger(const QString& section, const QString& key, int defaultValue) const;
        QString readString(const QString& section, const QString& key, const QString& defaultValue) const;

    private:
        friend class IniFile;
        explicit Values(QByteArray bytes) : m_bytes(std::move(bytes)) {}
        std::optional<QString> value(const QString& section, const QString& key) const;
        QByteArray m_bytes;
    };

    // Edits that go into one save, applied in the order given.
    class Changes {
    public:
        Changes& writeBool(const QString& section, const QString& key, bool value);
        Changes& writeInteger(const QString& section, const QString& key, int value);
        Changes& writeString(const QString& section, const QString& key, const QString& value);
        Changes& eraseSection(const QString& section);
        bool isEmpty() const { return m_edits.empty(); }

    private:
        friend class IniFile;
        std::vector<std::function<QByteArray(const QByteArray&)>> m_edits;
    };

    explicit IniFile(QString path);

    QString path() const { return m_path; }

    // Reads the file once.
    Values read() const;
    // Reads the file once, applies the changes and saves the result once. Throws
    // TessalyError "Unable to write to <full path>" when the system refuses.
    void write(const Changes& changes);

    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;

    // Throw TessalyError "Unable to write to <full path>" when the system refuses.
    void writeBool(const QString& section, const QString& key, bool value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeString(const QString& section, const QString& key, const QString& value);
    void eraseSection(const QString& section);

private:
    QString m_path;
};

// The notice about a settings file that is left alone (see IniFile), once: the first call
// after the finding gives it, later calls nothing until another path is found unusable.
std::optional<QString> takeSettingsFileNotice();

// Full path of tessaly.ini for this process, decided at the first call and kept: the
// program's folder when files can be created there, otherwise the "tessaly" folder in
// the user's configuration folder ($XDG_CONFIG_HOME, by default ~/.config), created on
// the way.
QString settingsFilePath();

// The decision itself, for the given folders.
QString settingsFilePathIn(const QString& programFolder, const QString& configFolder);

// Makes settingsFilePath() return this path from now on.
void setSettingsFilePathForTesting(const QString& path);
