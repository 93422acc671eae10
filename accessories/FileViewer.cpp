#include "accessories/FileViewer.h"

#include "accessories/BackgroundJob.h"
#include "accessories/EditorLauncher.h"
#include "accessories/LabelType.h"
#include "accessories/PictureLoader.h"
#include "accessories/TableGridModel.h"
#include "accessories/TextFileLoader.h"
#include "accessories/ViewerSettings.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/fileformats/Metafiles.h"
#include "platform/media/MediaClips.h"
#include "platform/media/MediaPlayerBar.h"
#include "platform/system/IniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <sys/stat.h>

namespace {

const QString kFileListHint = QStringLiteral("Double Click to Edit");
const QString kTextHint = QStringLiteral("Double Click to edit this file with Notepad");

// A page: its content above, its status label along the bottom edge. The
// content fills the page edge to edge; packed, with no space above the label.
QVBoxLayout* pageLayout(QWidget* page, bool packed)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    if (packed)
        layout->setSpacing(0);
    return layout;
}

// Puts the status label under the page's content and the page in the tabs.
QLabel* finishPage(QTabWidget* tabs, QWidget* page, QVBoxLayout* layout, const char* labelName, const QString& title)
{
    auto* label = new QLabel(page);
    label->setObjectName(QLatin1String(labelName));
    label->setFixedHeight(16);
    label->setAlignment(Qt::AlignCenter);
    setLabelType(label, QStringLiteral("Arial"), 13);
    layout->addWidget(label);
    tabs->addTab(page, title);
    return label;
}

// The folder list holds the bare names, so that typing a name finds it; the
// depth in the tree is drawn as an indent.
constexpr int FolderDepthRole = Qt::UserRole + 1;
constexpr int FolderIndent = 8;
// A folder item's full path and a file item's name as the system holds them
// (file items carry it only when the name is not UTF-8).
constexpr int NativePathRole = Qt::UserRole + 2;

// How long a folder or a text file may take before the window goes on without
// it and shows it when it is done: short enough that the window answers at
// once, long enough that most show in place.
constexpr std::chrono::milliseconds InPlaceWait(250);
constexpr qint64 LargeTextFile = 1024 * 1024;

// The viewers' own workers, so that nothing else queued on Qt's shared pool
// can hold a listing up. Never destroyed, so that the program's end never
// waits on a folder that does not answer; idle workers end after a second.
QThreadPool& viewerPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setExpiryTimeout(1000);
        return p;
    }();
    return *pool;
}

std::function<FolderListing(const QByteArray&)>& folderLister()
{
    static std::function<FolderListing(const QByteArray&)> lister;
    return lister;
}

bool isNativeFolder(const QByteArray& path)
{
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The parent of a clean absolute native path; the root has none.
QByteArray nativeParent(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.first(slash);
}

class FolderIndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->rect.setLeft(option->rect.left() + index.data(FolderDepthRole).toInt() * FolderIndent);
    }
};

}  // namespace

TForm9::TForm9(QWidget* owner) : QDialog(owner), m_metafiles(std::make_unique<Metafiles::RenderWorker>(this))
{
    setObjectName(QStringLiteral("TForm9"));
    buildWindow();
    Dialogs::reportingErrors(this, [this] { FormCreate(); });
    // Coming back from another window of the program counts; coming back
    // from another program does not.
    const auto focusMoved = [this](QWindow* now) {
        if (now && now == windowHandle() && m_lastFocusWindow && m_lastFocusWindow != now)
            FormActivate();
        m_lastFocusWindow = now;
    };
    connect(qApp, &QGuiApplication::focusWindowChanged, this, Dialogs::guarded(this, focusMoved));
}

TForm9::~TForm9()
{
    if (m_listingJob)
        m_listingJob->drop();
    if (m_textJob)
        m_textJob->drop();
    m_metafiles->cancel();
    if (m_clip)
        m_clip->close();
}

void TForm9::buildWindow()
{
    setWindowTitle(QStringLiteral("Viewer"));
    resize(435 - 8, 397 - 27);
    setSizeGripEnabled(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    TabNB = new QTabWidget(this);
    TabNB->setObjectName(QStringLiteral("TabNB"));
    outer->addWidget(TabNB);

    // Text files: the text box left of the browsing panel.
    auto* textPage = new QWidget;
    auto* textLayout = pageLayout(textPage, true);
    auto* textRow = new QHBoxLayout;
    textRow->setSpacing(0);
    Memo1 = new QPlainTextEdit(textPage);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->viewport()->installEventFilter(this);
    Panel2 = new QWidget(textPage);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(166);
    DriveComboBox1 = new QComboBox(Panel2);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(4, 7, 154, 19);
    DirectoryListBox1 = new QListWidget(Panel2);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(4, 32, 155, 178);
    DirectoryListBox1->setItemDelegate(new FolderIndentDelegate(DirectoryListBox1));
    FilterComboBox1 = new QComboBox(Panel2);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    FilterComboBox1->setGeometry(4, 213, 156, 21);
    FileListBox1 = new QListWidget(Panel2);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setGeometry(4, 240, 156, 180);
    FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A folder of many thousand files is laid out without measuring each name.
    FileListBox1->setUniformItemSizes(true);
    bbClose = new QPushButton(QStringLiteral("bbClose"), Panel2);
    bbClose->setObjectName(QStringLiteral("bbClose"));
    bbClose->setGeometry(4, 422, 89, 36);
    bbClose->setAutoDefault(false);
    textRow->addWidget(Memo1);
    textRow->addWidget(Panel2);
    textLayout->addLayout(textRow);
    Label1 = finishPage(TabNB, textPage, textLayout, "Label1", QStringLiteral("Text Files"));

    // Pictures: at their own size, centred.
    auto* picturePage = new QWidget;
    auto* pictureLayout = pageLayout(picturePage, true);
    Image1 = new QLabel(picturePage);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    // The page's size is the window's, whatever the picture's: a larger one is
    // cut at the page's edges. A hidden picture keeps its place, so the status
    // label stays at the bottom.
    QSizePolicy keepPlace(QSizePolicy::Ignored, QSizePolicy::Ignored);
    keepPlace.setRetainSizeWhenHidden(true);
    Image1->setSizePolicy(keepPlace);
    pictureLayout->addWidget(Image1, 1);
    Label2 = finishPage(TabNB, picturePage, pictureLayout, "Label2", QStringLiteral("Pictures"));

    // Media clips: the video surface and the player bar below it.
    auto* mediaPage = new QWidget;
    auto* mediaLayout = pageLayout(mediaPage, false);
    auto* mediaArea = new QWidget(mediaPage);
    Panel1 = new QWidget(mediaArea);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 401, 257);
    MediaPlayer1 = new MediaPlayerBar(mediaArea);
    MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
    MediaPlayer1->setGeometry(104, 280, 253, 30);
    mediaLayout->addWidget(mediaArea, 1);
    Label3 = finishPage(TabNB, mediaPage, mediaLayout, "Label3", QStringLiteral("MultiMedia"));

    // Tables: a read-only grid.
    auto* tablePage = new QWidget;
    auto* tableLayout = pageLayout(tablePage, true);
    DBGrid1 = new QTableView(tablePage);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    m_table = new TableGridModel(this);
    DBGrid1->setModel(m_table);
    connect(m_table, &TableGridModel::progressed, this, Dialogs::guarded(this, [this] { showTableStatus(); }));
    tableLayout->addWidget(DBGrid1, 1);
    Label4 = finishPage(TabNB, tablePage, tableLayout, "Label4", QStringLiteral("DB Files"));

    connect(bbClose, &QPushButton::clicked, this, Dialogs::guarded(this, [this] { close(); }));
    connect(DriveComboBox1, &QComboBox::activated, this,
            Dialogs::guarded(this, [this](int index) { setDirectory(DriveComboBox1->itemData(index).toString()); }));
    connect(DirectoryListBox1, &QListWidget::itemActivated, this, Dialogs::guarded(this, [this](QListWidgetItem* item) {
                openFolder(item->data(NativePathRole).toByteArray());
            }));
    connect(FilterComboBox1, &QComboBox::currentIndexChanged, this, Dialogs::guarded(this, [this] { refillFiles(); }));
    connect(FileListBox1, &QListWidget::itemSelectionChanged, this,
            Dialogs::guarded(this, [this] { FileListBox1Change(); }));
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this,
            Dialogs::guarded(this, [this] { FileListBox1DblClick(); }));
}

void TForm9::FormCreate()
{
    const QString program = QCoreApplication::applicationFilePath();
    m_programFileName = QFileInfo(program).fileName();
    setWindowTitle(QDir::toNativeSeparators(program) + QStringLiteral("  (") + QFileInfo(program).completeBaseName() +
                   QStringLiteral(".INI)"));
    for (QLabel* label : {Label1, Label2, Label3, Label4})
        label->clear();
    const IniFile::Values ini = IniFile(settingsFilePath()).read();
    const ViewerSettings settings = readViewerSettings(ini);
    Filter = settings.filter;
    TextExtensions = settings.text;
    PictureExtensions = settings.pictures;
    MultiMedExtensions = settings.multiMed;
    DBeesExtensions = settings.dBees;
    fillDrives();
    fillFilters();
    // Where the viewer last was, while that folder is there.
    const QString last = readViewerFolder(ini);
    setDirectory(QDir::isAbsolutePath(last) && QFileInfo(last).isDir() ? last : QStringLiteral("/"));
}

void TForm9::FormActivate()
{
    TabNB->setCurrentIndex(0);
}

void TForm9::FormClose()
{
    IniFile::Changes changes;
    writeViewerSettings(changes, {Filter, TextExtensions, PictureExtensions, MultiMedExtensions, DBeesExtensions});
    writeViewerFolder(changes, m_directory);
    IniFile(settingsFilePath()).write(changes);
}

void TForm9::fillDrives()
{
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    }
    std::sort(roots.begin() + 1, roots.end());
    DriveComboBox1->clear();
    for (const QString& root : roots)
        DriveComboBox1->addItem(root, root);
}

void TForm9::fillFilters()
{
    const QSignalBlocker blocker(FilterComboBox1);
    FilterComboBox1->clear();
    for (const ViewerFilter& filter : parseViewerFilter(Filter))
        FilterComboBox1->addItem(filter.description, filter.masks);
    FilterComboBox1->setCurrentIndex(FilterComboBox1->count() > 0 ? 0 : -1);
}

void TForm9::setDirectory(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return;
    openFolder(QFile::encodeName(QDir::cleanPath(info.absoluteFilePath())));
}

void TForm9::openFolder(const QByteArray& nativeFolder)
{
    if (!nativeFolder.startsWith('/') || !isNativeFolder(nativeFolder))
        return;
    // The program's current folder stays where it was: programs started from
    // here are found by their full paths, never relative to a browsed folder.
    m_nativeDirectory = nativeFolder;
    m_directory = decodedFileName(nativeFolder);
    const QString volume = QStorageInfo(m_directory).rootPath();
    int drive = DriveComboBox1->findData(volume);
    if (drive < 0)
        drive = 0;
    DriveComboBox1->setCurrentIndex(drive);

    if (m_listingJob)
        m_listingJob->drop();
    m_listing = {};
    fillDirectories();
    const std::function<FolderListing(const QByteArray&)> lister = folderLister() ? folderLister() : listFolder;
    QPointer<TForm9> self(this);
    m_listingJob = BackgroundJob<FolderListing>::start(
        viewerPool(), this, [lister, nativeFolder] { return lister(nativeFolder); },
        [self](FolderListing listing) {
            if (self)
                Dialogs::reportingErrors(self, [&] { self->showListing(std::move(listing)); });
        });
    if (std::optional<FolderListing> listing = m_listingJob->wait(InPlaceWait)) {
        showListing(std::move(*listing));
        return;
    }
    refillFiles();
}

void TForm9::fillDirectories()
{
    DirectoryListBox1->clear();
    // The chain from the root down to the folder; its subfolders follow with the listing.
    QList<QByteArray> chain{m_nativeDirectory};
    while (chain.first() != "/")
        chain.prepend(nativeParent(chain.first()));
    int depth = 0;
    for (const QByteArray& path : chain) {
        const QString name =
            depth == 0 ? decodedFileName(path) : decodedFileName(path.sliced(path.lastIndexOf('/') + 1));
        auto* item = new QListWidgetItem(name, DirectoryListBox1);
        item->setData(Qt::UserRole, decodedFileName(path));
        item->setData(NativePathRole, path);
        item->setData(FolderDepthRole, depth);
        ++depth;
    }
    DirectoryListBox1->setCurrentRow(DirectoryListBox1->count() - 1);
}

void TForm9::showListing(FolderListing listing)
{
    m_listingJob.reset();
    m_listing = std::move(listing);
    const int depth = DirectoryListBox1->count();
    for (const FolderEntry& folder : std::as_const(m_listing.folders)) {
        auto* item = new QListWidgetItem(folder.name, DirectoryListBox1);
        const QByteArray path = nativeChild(m_nativeDirectory, folder.nativeName);
        item->setData(Qt::UserRole, decodedFileName(path));
        item->setData(NativePathRole, path);
        item->setData(FolderDepthRole, depth);
    }
    refillFiles();
}

void TForm9::refillFiles()
{
    {
        const QSignalBlocker blocker(FileListBox1);
        FileListBox1->clear();
        const ViewerMasks masks(FilterComboBox1->currentData().toStringList());
        QStringList names;
        QList<std::pair<int, QByteArray>> undecodable;  // rows whose names are not UTF-8
        for (const FolderEntry& file : std::as_const(m_listing.files)) {
            if (!masks.matches(file.name))
                continue;
            if (!file.decodes())
                undecodable.append({int(names.size()), file.nativeName});
            names << file.name;
        }
        FileListBox1->addItems(names);
        for (const auto& [row, nativeName] : std::as_const(undecodable))
            FileListBox1->item(row)->setData(NativePathRole, nativeName);
    }
    FileListBox1Change();
}

QString TForm9::selectedFile() const
{
    const QList<QListWidgetItem*> selected = FileListBox1->selectedItems();
    if (selected.isEmpty())
        return {};
    return QDir(m_directory).filePath(selected.first()->text());
}

QByteArray TForm9::selectedNativePath() const
{
    const QList<QListWidgetItem*> selected = FileListBox1->selectedItems();
    if (selected.isEmpty())
        return {};
    const QVariant native = selected.first()->data(NativePathRole);
    return nativeChild(m_nativeDirectory,
                       native.isValid() ? native.toByteArray() : QFile::encodeName(selected.first()->text()));
}

void TForm9::setFileListHint(bool on)
{
    FileListBox1->setToolTip(on ? kFileListHint : QString());
}

void TForm9::FileListBox1Change()
{
    setFileListHint(false);
    const QString path = selectedFile();
    const std::optional<ViewerPage> page = pageForExtension(
        upperExtension(path), {TextExtensions, PictureExtensions, MultiMedExtensions, DBeesExtensions});
    if (!page)
        return;
    switch (*page) {
    case ViewerPage::Pictures: showPicture(path); break;
    case ViewerPage::MultiMedia: playClip(path); break;
    case ViewerPage::Text: showText(path); break;
    case ViewerPage::DBFiles: openTable(path); break;
    }
}

void TForm9::showPicture(const QString& path)
{
    TabNB->setCurrentIndex(int(ViewerPage::Pictures));
    m_metafiles->cancel();
    // What does not fit the reader's limit is read at the size of the page.
    const QSize page = Image1->size();
    if (isMetafile(path)) {
        // Rendered in a worker: the window goes on answering meanwhile, and
        // a file the renderer spins on is refused when its time is up.
        Image1->hide();
        Label2->setText(path.toUpper());
        m_metafiles->start(path, page, [this, path](std::optional<QImage> picture) {
            Dialogs::reportingErrors(this, [&] { showLoadedPicture(path, {std::move(picture), {}}); });
        });
        return;
    }
    showLoadedPicture(path, loadPicture(path, page));
}

bool TForm9::renderingPicture() const
{
    return m_metafiles->busy();
}

void TForm9::showLoadedPicture(const QString& path, const LoadedPicture& picture)
{
    if (!picture.image) {
        Image1->hide();
        Label2->setText(picture.tooLarge.isEmpty() ? CannotOpen : tooLargeMessage(picture.tooLarge));
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(*picture.image));
    Image1->show();
    Label2->setText(path.toUpper());
}

void TForm9::playClip(const QString& path)
{
    TabNB->setCurrentIndex(int(ViewerPage::MultiMedia));
    if (!m_clip) {
        m_clip = new MediaClip(this);
        m_video = new QVideoWidget(Panel1);
        m_clip->setVideoOutput(m_video);
        MediaPlayer1->setClip(m_clip);
        connect(m_clip, &MediaClip::completed, this, Dialogs::guarded(this, [this](MediaClip::Completion completion) {
                    MediaPlayer1Notify(int(completion));
                }));
        connect(m_clip, &MediaClip::openFailed, this, Dialogs::guarded(this, [this] { Label3->setText(CannotOpen); }));
    }
    m_clip->close();
    if (!QFileInfo(path).isFile()) {
        Label3->setText(CannotOpen);
        return;
    }
    m_clip->open(path);
    m_video->setGeometry(0, 0, Panel1->width(), Panel1->height());
    m_video->show();
    Label3->setText(path.toUpper());
    m_clip->play();
}

void TForm9::MediaPlayer1Notify(int completion)
{
    if (completion == int(MediaClip::Completion::Successful) && m_clip)
        m_clip->close();
}

void TForm9::showText(const QString& path)
{
    setFileListHint(true);
    TabNB->setCurrentIndex(int(ViewerPage::Text));
    const QByteArray native = path == selectedFile() ? selectedNativePath() : QFile::encodeName(path);
    if (m_textJob)
        m_textJob->drop();
    QPointer<TForm9> self(this);
    m_textJob = BackgroundJob<std::optional<TextFileContents>>::start(
        viewerPool(), this, [native] { return loadTextFile(native); },
        [self, path](std::optional<TextFileContents> contents) {
            if (self)
                Dialogs::reportingErrors(self, [&] { self->showTextContents(path, contents); });
        });
    // A large file is not waited for: its text will hold the window long
    // enough when it comes.
    struct stat info {};
    const bool large = ::stat(native.constData(), &info) == 0 && info.st_size > LargeTextFile;
    if (const auto contents = m_textJob->wait(large ? std::chrono::milliseconds(0) : InPlaceWait)) {
        showTextContents(path, *contents);
        return;
    }
    // A large file: the window goes on meanwhile.
    Memo1->clear();
    Label1->setText(QStringLiteral("Reading %1 ...").arg(path.toUpper()));
}

void TForm9::showTextContents(const QString& path, const std::optional<TextFileContents>& contents)
{
    m_textJob.reset();
    if (!contents) {
        Memo1->clear();
        Label1->setText(CannotOpen);
        return;
    }
    Memo1->setPlainText(contents->text);
    Label1->setText(contents->isPart() ? path.toUpper() + QStringLiteral(" - ") + partNote(*contents) : path.toUpper());
    Memo1->setToolTip(kTextHint);
}

void TForm9::openTable(const QString& path)
{
    TabNB->setCurrentIndex(int(ViewerPage::DBFiles));
    m_table->closeTable();
    m_tablePath = path;
    if (!m_table->openTable(path)) {
        Label4->setText(CannotOpen);
        return;
    }
    // Wide enough for the first rows, and for what the fields declare they
    // hold (the first rows' numbers are the shortest), up to 40 characters.
    DBGrid1->resizeColumnsToContents();
    const int digit = DBGrid1->fontMetrics().horizontalAdvance(u'0');
    for (int column = 0; column < m_table->columnCount(); ++column) {
        const int declared = std::min(m_table->fields()[column].width, 40) * digit + 2 * digit;
        DBGrid1->setColumnWidth(column, std::max(DBGrid1->columnWidth(column), declared));
    }
    showTableStatus();
}

void TForm9::showTableStatus()
{
    const TableGridModel::Progress progress = m_table->progress();
    if (progress == TableGridModel::Progress::Failed) {
        Label4->setText(CannotOpen);
        return;
    }
    if (progress == TableGridModel::Progress::Closed)
        return;
    // The path, and in parentheses what the grid does not show.
    QStringList notes;
    const QString missing = m_table->missingMemoFile();
    if (!missing.isEmpty())
        notes << QStringLiteral("memo file %1 missing").arg(QFileInfo(missing).fileName().toUpper());
    const QLocale locale;
    if (progress == TableGridModel::Progress::Reading) {
        notes << QStringLiteral("reading: %1 of %2 records")
                     .arg(locale.toString(m_table->recordsRead()), locale.toString(m_table->recordsInFile()));
    } else if (progress == TableGridModel::Progress::Bounded) {
        notes << QStringLiteral("first %1 of %2 records shown")
                     .arg(locale.toString(m_table->rowCount()), locale.toString(m_table->recordsInFile()));
    }
    QString text = m_tablePath.toUpper();
    if (!notes.isEmpty())
        text += QStringLiteral(" (") + notes.join(QStringLiteral("; ")) + u')';
    Label4->setText(text);
}

void TForm9::FileListBox1DblClick()
{
    const QList<QListWidgetItem*> selected = FileListBox1->selectedItems();
    // Programs are handed their arguments as UTF-8 text: another name would
    // reach the editor as the name of no file, or of another one.
    if (!selected.isEmpty() && selected.first()->data(NativePathRole).isValid()) {
        Dialogs::notice(
            this,
            QStringLiteral("The name of %1 is not valid UTF-8: the editor cannot be given it.").arg(selectedFile()));
        return;
    }
    openInPlainTextEditor(selectedFile());
}

void TForm9::done(int result)
{
    if (m_clip)
        m_clip->close();
    Dialogs::reportingErrors(this, [this] { FormClose(); });
    QDialog::done(result);
}

bool TForm9::event(QEvent* event)
{
    return QDialog::event(event);
}

bool TForm9::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Dialogs::reportingErrors(this, [this] { FileListBox1DblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm9::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Dialogs::reportingErrors(this, [this] { FormActivate(); });
}

void runFileViewer(QWidget* owner)
{
    QPointer<TForm9> form = new TForm9(owner);
    form->exec();
    delete form;
}

void setFolderListerForTesting(std::function<FolderListing(const QByteArray& nativeFolder)> lister)
{
    folderLister() = std::move(lister);
}
