#include "accessories/AboutBox.h"

#include "accessories/MemoryFigures.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/system/IniFile.h"
#include "platform/system/KeyboardLocks.h"
#include "platform/system/MemoryStatus.h"
#include "resources/ButtonPictures.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kSection = QStringLiteral("KeyState");

struct LockEntry {
    LockKey key;
    const char* iniKey;
};

// The order in which the states are written and given back.
constexpr LockEntry kScroll{LockKey::ScrollLock, "Scroll_Lock"};
constexpr LockEntry kCaps{LockKey::CapsLock, "Caps_Lock"};
constexpr LockEntry kNum{LockKey::NumLock, "Num_Lock"};

void flip(LockKey key)
{
    KeyboardLocks& locks = keyboardLocks();
    locks.set(key, !locks.isOn(key));
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(left, top);
    label->resize(std::max(label->sizeHint().width(), 100), label->sizeHint().height());
    return label;
}

}  // namespace

TForm6::TForm6(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral("About Tessaly"));
    resize(354, 291);
    setSizeGripEnabled(false);
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPointSize(8);
    setFont(windowFont);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // The default button lies under the panel: Enter presses it, nothing shows it.
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(111, 204, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 337, 241);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    Panel1->setAutoFillBackground(true);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 16, 96, 95);
    Image1->setPixmap(Pictures::productPicture());
    ProductName = makeLabel(Panel1, "ProductName",
                            QStringLiteral("Product Name:") + QString(14, u' ') + QStringLiteral("Tessaly"), 144, 24);
    Version =
        makeLabel(Panel1, "Version", QStringLiteral("Version:") + QString(25, u' ') + QStringLiteral("1.0"), 144, 48);
    Label3 = makeLabel(Panel1, "Label3", QStringLiteral("Physical Memory Available:"), 32, 160);
    Label1 = makeLabel(Panel1, "Label1", QStringLiteral("#1"), 224, 160);
    Label2 = makeLabel(Panel1, "Label2", QStringLiteral("#2"), 224, 184);
    Label4 = makeLabel(Panel1, "Label4", QStringLiteral("Memory In Use:"), 32, 208);
    Label5 = makeLabel(Panel1, "Label5", QStringLiteral("#3"), 224, 208);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(136, 256, 75, 25);
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this,
            [this] { Dialogs::reportingErrors(this, [this] { Button1Click(Button1); }); });

    const auto makeTimer = [this](const char* name, void (TForm6::*tick)()) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QLatin1String(name));
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this,
                [this, tick] { Dialogs::reportingErrors(this, [&] { (this->*tick)(); }); });
        return timer;
    };
    Timer1 = makeTimer("Timer1", &TForm6::Timer1Timer);
    Timer2 = makeTimer("Timer2", &TForm6::Timer2Timer);
    Timer3 = makeTimer("Timer3", &TForm6::Timer3Timer);

    Dialogs::reportingErrors(this, [this] { FormCreate(); });
}

TForm6::~TForm6()
{
    FormDestroy();
}

void TForm6::FormCreate()
{
    Timer1->start();
    Timer2->stop();
    Timer3->stop();
    ShowMemory(readMemoryStatus());
    CreateIni();
}

void TForm6::ShowMemory(const MemoryStatus& status)
{
    Label1->setText(kilobytesText(status.totalPhysicalBytes));
    Label2->setText(megabytesText(status.totalPhysicalBytes));
    Label5->setText(memoryLoadText(status.loadPercent));
    for (QLabel* label : {Label1, Label2, Label5})
        label->resize(std::max(label->sizeHint().width(), 100), label->height());
}

void TForm6::CreateIni()
{
    // Kept here first: a settings file that refuses the record must not make
    // the window give back states it never read.
    KeyboardLocks& locks = keyboardLocks();
    for (const LockEntry& entry : {kScroll, kCaps, kNum})
        m_recorded[static_cast<int>(entry.key)] = locks.isOn(entry.key);
    IniFile::Changes record;
    for (const LockEntry& entry : {kScroll, kCaps, kNum})
        record.writeBool(kSection, QLatin1String(entry.iniKey), m_recorded[static_cast<int>(entry.key)]);
    IniFile(settingsFilePath()).write(record);
}

void TForm6::Timer1Timer()
{
    flip(LockKey::NumLock);
    Timer1->stop();
    Timer2->start();
}

void TForm6::Timer2Timer()
{
    flip(LockKey::CapsLock);
    Timer2->stop();
    Timer3->start();
}

void TForm6::Timer3Timer()
{
    flip(LockKey::ScrollLock);
    Timer3->stop();
    Timer1->start();
}

void TForm6::stopTimers()
{
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
}

void TForm6::restoreLocks()
{
    if (m_restored)
        return;
    m_restored = true;
    KeyboardLocks& locks = keyboardLocks();
    const IniFile::Values settings = IniFile(settingsFilePath()).read();
    for (const LockEntry& entry : {kScroll, kNum, kCaps}) {
        const bool recorded = m_recorded[static_cast<int>(entry.key)];
        locks.set(entry.key, settings.readBool(kSection, QLatin1String(entry.iniKey), recorded));
    }
}

void TForm6::Button1Click(QObject*)
{
    stopTimers();
    close();
    restoreLocks();
    IniFile(settingsFilePath()).eraseSection(kSection);
}

void TForm6::done(int result)
{
    stopTimers();
    Dialogs::reportingErrors(this, [this] { restoreLocks(); });
    QDialog::done(result);
}

void TForm6::FormDestroy()
{
    stopTimers();
}

void runAboutBox(QWidget* owner)
{
    QPointer<TForm6> form = new TForm6(owner);
    form->exec();
    delete form;
}
