#pragma once
// Find Next in a direction of its own for one step.

class FindReplace;
class QCheckBox;

// Finds the next occurrence towards the start of the document, whatever the
// "search up" box says. The box keeps the user's choice, and is not even
// repainted while the step runs (its message box may take a while).
void findNextUpwards(FindReplace& panel, QCheckBox& searchUp);
