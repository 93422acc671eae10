#pragma once
// The file viewer window. Creating one reads the viewer's section of the
// settings file; closing one writes it back.

#include <QDialog>

class TForm9 : public QDialog {
    Q_OBJECT
public:
    explicit TForm9(QWidget* owner = nullptr);

    // The file-type filter list (description and pattern pairs, separated by
    // vertical bars) and the four extension lists, upper case, at most 80 characters.
    QString Filter;
    QString TextExtensions;
    QString PictureExtensions;
    QString MultiMedExtensions;
    QString DBeesExtensions;

    void FormCreate();
    void FormClose();

    static constexpr int ExtensionListLength = 80;

protected:
    void done(int result) override;
};
