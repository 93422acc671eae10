#include "app/KeptCopies.h"

#include "platform/Errors.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/document/docio/InPlaceSave.h"

void offerKeptCopies(QWidget* parent)
{
    for (const InPlaceSave::Leftover& leftover : InPlaceSave::leftovers()) {
        const QString question =
            QStringLiteral(
                "A save into %1 was interrupted, and the file may be incomplete. Put back the content it "
                "had before that save? (No drops the kept copy; Cancel asks again at the next start.)")
                .arg(leftover.file);
        switch (Dialogs::confirm(parent, question)) {
        case Dialogs::Answer::Yes:
            // A copy that cannot go back stays for the next start.
            try {
                InPlaceSave::restore(leftover);
            } catch (const TessalyError& e) {
                Dialogs::applicationError(parent, e.message());
            }
            break;
        case Dialogs::Answer::No: InPlaceSave::discard(leftover); break;
        default: break;
        }
    }
}
