#pragma once
// The find-and-replace panel of the main window: reads its controls, runs the
// search of Search.h and applies the outcome to the document.

#include "editing/Search.h"

#include <cstddef>

class DocumentControl;
class QCheckBox;
class QLineEdit;
class QString;
class QWidget;

class FindReplace {
public:
    struct Controls {
        QLineEdit* findText = nullptr;
        QLineEdit* replaceText = nullptr;
        QCheckBox* wholeWord = nullptr;
        QCheckBox* matchCase = nullptr;
        QCheckBox* searchUp = nullptr;
        QCheckBox* startAtTop = nullptr;
        DocumentControl* document = nullptr;
        QWidget* messageParent = nullptr;  // owner of the failure message box
    };

    explicit FindReplace(const Controls& controls);

    // One step: replace a selected occurrence with `replacement` (unless it is
    // empty), then select the next occurrence or report that there is none.
    // The find text comes from its box; the options are read afresh.
    void find(const QString& replacement);

    // Selects the next occurrence, replacing nothing.
    void findNext();
    // Replaces a selected occurrence with the replacement text, then selects
    // the next one.
    void replaceAndFindNext();
    // The outcome of calling find until a search fails, computed in one pass
    // and applied as one edit, undone in one step.
    void replaceRemaining();
    // The same as the plain loop it stands for: find with the replacement
    // text, again and again, until a step fails. One read of the document and
    // one edit per occurrence; the reference the one pass is measured against.
    void replaceRemainingStepByStep();
    // Puts the focus in the find box with its text selected, ready to be typed over.
    void focusFindBox();
    // Gives the focus back to the find box, its text and caret as they were.
    void returnFocusToFindBox();

    // True only while "Replace Remaining" runs: a failing step ends it.
    bool isReplacingRemaining() const { return KeepReplacing; }

private:
    Search::Options readOptions() const;
    void fail(const QString& message);

    Controls m_controls;
    // Set while a loop of steps runs, cleared by the step that fails. A step
    // whose replacement would take the document beyond its text limit
    // replaces nothing, keeps the occurrence selected and fails, saying how
    // many occurrences the loop replaced.
    bool KeepReplacing = false;
    std::size_t m_replacedInLoop = 0;  // by the steps of the running loop
};
