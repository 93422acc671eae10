#include "shell/FindDirection.h"

#include "editing/FindReplace.h"

#include <QCheckBox>
#include <QPointer>
#include <QSignalBlocker>

void findNextUpwards(FindReplace& panel, QCheckBox& searchUp)
{
    // The panel reads its direction from the box at every step; the step is
    // given the upward one and the box gets its own back, also when the step
    // throws.
    struct Restore {
        QPointer<QCheckBox> box;
        bool checked;
        ~Restore()
        {
            if (!box)
                return;
            const QSignalBlocker quiet(box);
            box->setChecked(checked);
            box->setUpdatesEnabled(true);
        }
    } restore{&searchUp, searchUp.isChecked()};
    searchUp.setUpdatesEnabled(false);
    {
        const QSignalBlocker quiet(searchUp);
        searchUp.setChecked(true);
    }
    panel.findNext();
}
