#pragma once
// Writing into an existing file in place, for a folder that takes no new file:
// there the atomic save (a temporary file beside the target, renamed over it)
// cannot be made.
//
// An in-place write cuts the file short before the new content is there, and
// a program killed meanwhile would leave it so. The old content is therefore
// first copied into the user's state folder, with a note naming the file and
// the size and SHA-256 digest of the new content; both are synced before the
// file is touched, and removed once the new content is written and synced.
// The writer holds a lock on its copy until then. A copy found unlocked later
// is a save that did not end: leftovers() finds it and tells whether it still
// matters.

#include <QByteArrayView>
#include <QString>

#include <vector>

namespace InPlaceSave {

// "$XDG_STATE_HOME/tessaly/kept", by default "~/.local/state/tessaly/kept".
QString keptCopiesFolder();

// Replaces the content of the existing regular file `path` with `bytes`; the
// file keeps its inode, owner and permissions. Throws TessalyError: "Cannot
// create file %s" when the file cannot be opened for writing, a message naming
// the state folder when no copy could be kept there (nothing is written then),
// and "Failed to Save Stream" when the writing fails (the kept copy then stays
// and is offered at the next start).
void write(const QString& path, QByteArrayView bytes);

struct Leftover {
    QString file;  // the file whose save did not end
    QString copy;  // its content from before that save
    QString note;
};

// The copies left by saves that did not end, oldest first. A copy whose file
// holds the new content whole (only the clean-up was missed), or still its old
// content, goes without a word; so do the pieces of a copy that was never
// complete, which the file was not touched for.
std::vector<Leftover> leftovers();

// Writes the kept content back into the file, in place as write() does (the
// file is made again when it is gone), then removes the copy. Throws
// TessalyError as write() does; the copy then stays.
void restore(const Leftover& leftover);
// Removes the copy and its note.
void discard(const Leftover& leftover);

}  // namespace InPlaceSave
