#pragma once
// The file viewer window: a browser of drives, folders and files, and four
// pages that show the selected file by its extension (text, pictures, media
// clips, database tables). Creating one reads the viewer's section of the
// settings file; closing one writes it back.

#include "accessories/FolderListing.h"
#include "accessories/PictureLoader.h"
#include "accessories/TextFileLoader.h"
#include "accessories/ViewerFileKinds.h"

#include <QDialog>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <memory>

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
template <typename Result>
class BackgroundJob;
namespace Metafiles {
class RenderWorker;
}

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
    // folder list follow, the file list is refilled). A large folder is listed
    // on a worker thread: the lists fill when it is done.
    QString directory() const { return m_directory; }
    void setDirectory(const QString& folder);
    // Whether the lists are still waiting for the folder's listing.
    bool isListing() const { return m_listingJob != nullptr; }
    // The full path of the selected file; empty when none is. A name whose
    // bytes are not UTF-8 is there decoded for display; selectedNativePath()
    // has its bytes.
    QString selectedFile() const;
    QByteArray selectedNativePath() const;
    // Whether the text page is still reading its file.
    bool isReadingText() const { return m_textJob != nullptr; }
    // The clip of the media page, made with the first clip selected.
    MediaClip* mediaClip() const { return m_clip; }
    TableGridModel* tableModel() const { return m_table; }
    // Whether a metafile is being rendered for the picture page.
    bool renderingPicture() const;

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
    void openFolder(const QByteArray& nativeFolder);
    void fillDirectories();
    void showListing(FolderListing listing);
    void fillFilters();
    void refillFiles();
    void showTextContents(const QString& path, const std::optional<TextFileContents>& contents);
    void showPicture(const QString& path);
    void showLoadedPicture(const QString& path, const LoadedPicture& picture);
    void playClip(const QString& path);
    void showText(const QString& path);
    void openTable(const QString& path);
    void showTableStatus();
    void setFileListHint(bool on);

    QString m_directory;           // for display and Qt's calls
    QByteArray m_nativeDirectory;  // for the system's
    FolderListing m_listing;
    std::shared_ptr<BackgroundJob<FolderListing>> m_listingJob;
    std::shared_ptr<BackgroundJob<std::optional<TextFileContents>>> m_textJob;
    QString m_programFileName;
    MediaClip* m_clip = nullptr;
    QVideoWidget* m_video = nullptr;
    TableGridModel* m_table = nullptr;
    std::unique_ptr<Metafiles::RenderWorker> m_metafiles;
    QString m_tablePath;
    QPointer<QWindow> m_lastFocusWindow;
    bool m_fillingDirectories = false;
};

// Opens a new viewer owned by owner, modally, and destroys it when it closes.
void runFileViewer(QWidget* owner);

// Replaces the viewers' folder listing, which runs on a worker thread (tests);
// an empty function puts the real one back.
void setFolderListerForTesting(std::function<FolderListing(const QByteArray& nativeFolder)> lister);
