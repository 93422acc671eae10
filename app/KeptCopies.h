#pragma once
// At start, each copy that an interrupted in-place save left behind is
// offered back: Yes puts the file's earlier content back, No drops the copy,
// Cancel keeps it for the next start.

class QWidget;

void offerKeptCopies(QWidget* parent);
