#pragma once
// The type of the accessories' status labels: a face at a size in pixels,
// drawn in black whatever the desktop's colours.

class QLabel;
class QString;

void setLabelType(QLabel* label, const QString& face, int pixelSize);
