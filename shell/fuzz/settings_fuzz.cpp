// libFuzzer target for the values the program takes from its settings file:
// the Reopen list and the file viewer's filter and extension lists. The input
// is the file. The Reopen list reads at most eight files, none empty, none
// twice; a file remembered then heads it, and still does after the viewer's
// settings were written; the viewer's lists read as the viewer keeps them
// (upper case, at most 80 characters), its filter parses, and what was read
// reads back the same once written (line breaks inside a value as blanks).

#include "accessories/ViewerFileKinds.h"
#include "accessories/ViewerSettings.h"
#include "platform/Errors.h"
#include "shell/RecentFiles.h"
#include "testing/FuzzFiles.h"

#include <QCoreApplication>
#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "settings_fuzz: %s\n", what);
    std::abort();
}

void checkRecentFiles(const QStringList& files)
{
    if (files.size() > RecentFiles::MaxFiles)
        fail("more than eight recent files");
    if (QSet<QString>(files.begin(), files.end()).size() != files.size())
        fail("a recent file listed twice");
    if (files.contains(QString()))
        fail("an empty recent file");
}

void checkList(const QString& list)
{
    if (list.size() > ViewerExtensionListLength || list != normalisedExtensionList(list))
        fail("an extension list not as the viewer keeps it");
}

// What the settings file holds of the viewer's settings once written: its
// values keep no line break (a CR or LF inside one is written as a blank).
ViewerSettings asWritten(const ViewerSettings& settings)
{
    ViewerSettings s = settings;
    for (QString* value : {&s.filter, &s.text, &s.pictures, &s.multiMed, &s.dBees})
        value->replace(u'\r', u' ').replace(u'\n', u' ');
    return s.normalised();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFiles::put(QStringLiteral("tessaly.ini"), FuzzFiles::bytes(data, size));
    try {
        const QStringList files = RecentFiles::read(path);
        checkRecentFiles(files);

        const ViewerSettings viewer = readViewerSettings(path);
        for (const QString* list : {&viewer.text, &viewer.pictures, &viewer.multiMed, &viewer.dBees})
            checkList(*list);
        for (const ViewerFilter& filter : parseViewerFilter(viewer.filter)) {
            if (filter.masks.isEmpty())
                fail("a filter choice without masks");
            (void)matchesViewerMasks(QStringLiteral("NOTES.TXT"), filter.masks);
        }
        const ViewerExtensionLists lists{viewer.text, viewer.pictures, viewer.multiMed, viewer.dBees};
        for (const QString& name : files)
            (void)pageForExtension(upperExtension(name), lists);

        const QString newest = QStringLiteral("/fuzz/newest-%1.txt").arg(files.size());
        RecentFiles::remember(path, newest);
        writeViewerSettings(path, viewer);
        const QStringList after = RecentFiles::read(path);
        checkRecentFiles(after);
        if (after.isEmpty() || after.front() != newest)
            fail("the file remembered does not head the list");
        if (readViewerSettings(path) != asWritten(viewer))
            fail("the viewer's settings read back otherwise");
    } catch (const TessalyError&) {
        // A value the settings file cannot hold (a line break in a name) is refused.
    }
    return 0;
}
