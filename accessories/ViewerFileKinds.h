#pragma once
// Which page of the file viewer shows a file, and how the browser's filter list
// reads. Plain logic: no widget.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

enum class ViewerPage { Text = 0, Pictures = 1, MultiMedia = 2, DBFiles = 3 };

// The four lists of extensions, each a run like ".TXT.PAS.BAT", upper case.
struct ViewerExtensionLists {
    QString text;
    QString pictures;
    QString multiMed;
    QString dBees;
};

// Longest extension list the viewer keeps.
inline constexpr int ViewerExtensionListLength = 80;

// A list as the viewer keeps it: ASCII letters upper-cased, cut to 80 characters.
QString normalisedExtensionList(const QString& list);

// The extension of a file's name, from its last dot on, upper case; empty when
// the name has no dot. Dots in folder names do not count.
QString upperExtension(const QString& path);

// The page for an extension: the lists are tried in the order pictures,
// multimedia, text, tables, and the first that holds the extension as a
// substring wins (so ".W" goes to the pictures, found in ".WMF"). An empty
// extension has no page.
std::optional<ViewerPage> pageForExtension(const QString& extension, const ViewerExtensionLists& lists);

// One choice of the filter box: a description and its masks ("*.TXT", "*.*").
struct ViewerFilter {
    QString description;
    QStringList masks;
};

// "Text Files|*.TXT;*.BAT|All Files|*.*" read as its pairs; a description
// without masks gets "*" (everything).
QList<ViewerFilter> parseViewerFilter(const QString& filter);

// The masks of one filter, made ready once for the many names of a folder.
// A name matches when it matches one of them, without regard to case. "*.*"
// matches every name, with a dot or without, as it does on the original system.
class ViewerMasks {
public:
    explicit ViewerMasks(const QStringList& masks);
    bool matches(const QString& fileName) const;

private:
    bool m_everything = false;
    QStringList m_endings;  // "*.TXT" and its like: the ending ".TXT"
    QList<QRegularExpression> m_patterns;
};

// The same for a single name.
bool matchesViewerMasks(const QString& fileName, const QStringList& masks);
