#pragma once
// The icon-to-bitmap converter window: an icon file drawn on a 32 x 32 picture,
// with or without a raised button frame, and written as a bitmap beside it.

#include <QDialog>
#include <QImage>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(QWidget* owner = nullptr);

    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* Button1 = nullptr;

    // The name last chosen in the open dialog, as the file system spells it.
    QString OpenDialog1FileName;

    // The picture that Convert writes.
    const QImage& picture() const { return m_picture; }

    void SpeedButton1Click(QObject* sender);  // chooses an icon
    void CheckBox1Click(QObject* sender);     // redraws with or without the frame
    void Button1Click(QObject* sender);       // writes the bitmap
    // Builds the picture from the chosen icon file.
    void DrawIconImage();

private:
    void showPicture();

    QImage m_picture;
};

// Opens a new converter owned by owner, modally, and destroys it when it closes.
void runIconConverter(QWidget* owner);
