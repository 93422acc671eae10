#include "app/SplashWindow.h"

#include "platform/dialogs/Dialogs.h"
#include "resources/ButtonPictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// How long start-up waits for the window system to put the splash on the
// screen before it goes on building the windows regardless.
constexpr int ExposeWaitMs = 3000;

}  // namespace

TForm3::TForm3(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Image1(new QLabel(this)),
      ProductName(new QLabel(QStringLiteral("Product Name: Tessaly"), this)),
      Version(new QLabel(QStringLiteral("Version:            1.0"), this)),
      Copyright(new QLabel(QStringLiteral("Free software by the Tessaly developers."), this)),
      Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("TForm3"));
    Image1->setObjectName(QStringLiteral("Image1"));
    ProductName->setObjectName(QStringLiteral("ProductName"));
    Version->setObjectName(QStringLiteral("Version"));
    Copyright->setObjectName(QStringLiteral("Copyright"));
    Timer1->setObjectName(QStringLiteral("Timer1"));

    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);

    // A thin border stands in for the dialog frame the window does without.
    setStyleSheet(QStringLiteral("TForm3 { border: 1px solid #808080; }"));
    setAttribute(Qt::WA_StyledBackground);

    const QPixmap picture = Pictures::productPicture();
    Image1->setPixmap(picture);
    Image1->setGeometry(16, 16, picture.width(), picture.height());
    ProductName->setGeometry(144, 24, 130, 13);
    Version->setGeometry(144, 48, 89, 13);
    Copyright->setGeometry(32, 128, 236, 13);
    for (QLabel* label : {ProductName, Version, Copyright})
        label->adjustSize();

    resize(DesignSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(ShownSize.width() / 2, ShownSize.height() / 2));

    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, Dialogs::guarded(this, [this] { Timer1Timer(); }));
    Timer1->start();
}

void TForm3::Timer1Timer()
{
    QSize size = this->size();
    if (size.width() > ShownSize.width())
        size.setWidth(ShownSize.width());
    if (size.height() > ShownSize.height())
        size.setHeight(ShownSize.height());
    if (size.width() < ShownSize.width())
        size.setWidth(ShownSize.width());
    if (size.height() < ShownSize.height())
        size.setHeight(ShownSize.height());
    if (size != this->size())
        resize(size);
}

void TForm3::showAndPaint()
{
    Timer1Timer();
    show();
    raise();
    // The window system maps the window in its own time (through the window
    // manager, when one runs), and whatever is drawn before the first expose
    // is lost. The event loop does not run while the windows are built, so
    // wait here until the splash is on the screen (its expose paints it),
    // then paint it once more and hand that to the server.
    QTimer deadline;  // wakes the wait below should nothing else come
    deadline.setSingleShot(true);
    deadline.start(ExposeWaitMs);
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < ExposeWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
