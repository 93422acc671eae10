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
        QLineEdit* Fedit = nullptr;  // the find text
        QLineEdit* Redit = nullptr;  // the replacement
        QCheckBox* wword = nullptr;
        QCheckBox* mcase = nullptr;
        QCheckBox* searchup = nullptr;
        QCheckBox* starttop = nullptr;
        DocumentControl* RichEdit1 = nullptr;
        QWidget* messageParent = nullptr;  // owner of the failure message box
    };

    explicit FindReplace(const Controls& controls);

    // One step: replace a selected occurrence with ReplaceText (unless it is
    // empty), then select the next occurrence or report that there is none.
    // The find text comes from Fedit; the options are read afresh.
    void find(const QString& ReplaceText);

    // Selects the next occurrence, replacing nothing.
    void findNext();
    // Replaces a selected occurrence with the replacement text, then selects
    // the next one.
    void replaceAndFindNext();
    // The outcome of calling find until a search fails, computed in one pass
    // and applied as one edit that cannot be undone.
    void replaceRemaining();
    // Puts the focus in the find box with its text selected, ready to be typed over.
    void focusFindBox();

    // True only while "Replace Remaining" runs; a failing step clears it.
    // A step whose replacement would take the document beyond its text limit
    // replaces nothing, keeps the occurrence selected and fails, saying how
    // many occurrences the loop replaced.
    bool KeepReplacing = false;

private:
    Search::Options readOptions() const;
    void fail(const QString& message);

    Controls c;
    std::size_t m_replacedInLoop = 0;  // by the steps of the running loop
};
