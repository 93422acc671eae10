#pragma once
// The file viewer window: a browser of drives, folders and files, and four
// pages that show the selected file by its extension (text, pictures, media
// clips, database tables). Creating one reads the viewer's section of the
// settings file; closing one writes it back.

#include "accessories/ViewerFileKinds.h"

#include <QDialog>
#include <QPointer>
#include <QWindow>

class MediaClip;
class MediaPlayerBar;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QVideoWidget;
class TableGridModel;

class TForm9 : public QDialog {
    Q_OBJECT
public:
    explicit TForm9(QWidget* owner = nullptr);
    ~TForm9() override;

    QTabWidget* TabNB = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QWidget* Panel2 = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QListWidget* DirectoryListBox1 = nullptr;
    QComboBox* FilterComboBox1 = nullptr;
    QListWidget* FileListBox1 = nullptr;
    QPushButton* bbClose = nullptr;
    QLabel* Image1 = nullptr;
    QWidget* Panel1 = nullptr;
    MediaPlayerBar* MediaPlayer1 = nullptr;
    QTableView* DBGrid1 = nullptr;

    // The file-type filter list (description and pattern pairs, separated by
    // vertical bars) and the four extension lists, upper case, at most 80 characters.
    QString Filter;
    QString TextExtensions;
    QString PictureExtensions;
    QString MultiMedExtensions;
    QString DBeesExtensions;

    void FormCreate();
    void FormActivate();
    void FormClose();
    void FileListBox1Change();
    void FileListBox1DblClick();
    void MediaPlayer1Notify(int completion);

    // The folder the file list shows, and moving there (the drive box and the
    // folder list follow, the file list is refilled).
    QString directory() const { return m_directory; }
    void setDirectory(const QString& folder);
    // The full path of the selected file; empty when none is.
    QString selectedFile() const;
    // The clip of the media page, made with the first clip selected.
    MediaClip* mediaClip() const { return m_clip; }
    TableGridModel* tableModel() const { return m_table; }

    static constexpr int ExtensionListLength = ViewerExtensionListLength;
    static inline const QString CannotOpen = QStringLiteral("Error: Cannot Open This File");

protected:
    void done(int result) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void fillDrives();
    void fillDirectories();
    void fillFilters();
    void refillFiles();
    void showPicture(const QString& path);
    void playClip(const QString& path);
    void showText(const QString& path);
    void openTable(const QString& path);
    void setFileListHint(bool on);

    QString m_directory;
    QString m_programFileName;
    MediaClip* m_clip = nullptr;
    QVideoWidget* m_video = nullptr;
    TableGridModel* m_table = nullptr;
    QPointer<QWindow> m_lastFocusWindow;
    bool m_fillingDirectories = false;
};

// Opens a new viewer owned by owner, modally, and destroys it when it closes.
void runFileViewer(QWidget* owner);
