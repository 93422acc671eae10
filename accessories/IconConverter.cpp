#include "accessories/IconConverter.h"

#include "accessories/BitmapName.h"
#include "accessories/IconPicture.h"
#include "platform/Errors.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/document/text/Text.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

TForm10::TForm10(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QStringLiteral("Ico To Bmp Converter"));
    setFixedSize(308, 111);
    move(200, 108);
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPointSize(8);
    setFont(windowFont);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(13, 13, 257, 22);
    Edit1->setEnabled(false);
    QFont editFont(QStringLiteral("Times New Roman"));
    editFont.setPixelSize(11);
    Edit1->setFont(editFont);
    QPalette black = Edit1->palette();
    black.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
    Edit1->setPalette(black);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setGeometry(275, 13, 20, 20);

    CheckBox1 = new QCheckBox(QStringLiteral("Button Shape"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(109, 38, 141, 14);
    CheckBox1->setChecked(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(51, 64, IconPicture::StandardSize, IconPicture::StandardSize);

    Button1 = new QPushButton(QStringLiteral("Convert"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(115, 64, 71, 26);

    connect(SpeedButton1, &QToolButton::clicked, this,
            Dialogs::guarded(this, [this] { SpeedButton1Click(SpeedButton1); }));
    connect(CheckBox1, &QCheckBox::clicked, this, Dialogs::guarded(this, [this] { CheckBox1Click(CheckBox1); }));
    connect(Button1, &QPushButton::clicked, this, Dialogs::guarded(this, [this] { Button1Click(Button1); }));
}

void TForm10::SpeedButton1Click(QObject*)
{
    FileDialogs::Request request;
    request.filter = QStringLiteral("Icon (*.ico)|*.ICO");
    request.fileName = OpenDialog1FileName.isEmpty() ? QStringLiteral("*.ico") : OpenDialog1FileName;
    request.offersReadOnly = false;  // the icon is only read
    const FileDialogs::Result result = FileDialogs::execute(this, request);
    if (!result.accepted)
        return;
    OpenDialog1FileName = result.path;
    if (Text::extensionOf(OpenDialog1FileName).size() <= 1 && !QFileInfo::exists(OpenDialog1FileName))
        OpenDialog1FileName += QStringLiteral(".ico");
    DrawIconImage();
}

void TForm10::CheckBox1Click(QObject*)
{
    if (!Edit1->text().isEmpty())
        DrawIconImage();
}

void TForm10::DrawIconImage()
{
    m_picture = IconPicture::picture({}, false, {}, {});
    showPicture();
    Edit1->setText(OpenDialog1FileName.toUpper());
    const QImage icon = IconPicture::standardSizeImage(OpenDialog1FileName);
    if (icon.isNull())
        throw TessalyError(QStringLiteral("%1 is not a valid icon").arg(OpenDialog1FileName));
    const QPalette colours = palette();
    m_picture = IconPicture::picture(icon, CheckBox1->isChecked(), colours.color(QPalette::Light),
                                     colours.color(QPalette::Dark));
    showPicture();
}

void TForm10::showPicture()
{
    Image1->setPixmap(QPixmap::fromImage(m_picture));
    Image1->resize(m_picture.size());
}

void TForm10::Button1Click(QObject*)
{
    if (Edit1->text().isEmpty())
        return;
    const QString bitmapName = bitmapFileName(OpenDialog1FileName);
    if (QFileInfo::exists(bitmapName) &&
        Dialogs::question(this, QStringLiteral("Save To Bitmap"), QStringLiteral("File Exist, Overwrite?")) !=
            Dialogs::Answer::Ok)
        return;
    if (!m_picture.save(bitmapName, "BMP"))
        throw TessalyError(QStringLiteral("Cannot create file %1").arg(bitmapName));
    Dialogs::notice(this, Edit1->text() + QStringLiteral(" Saved to ") + bitmapName);
}

void runIconConverter(QWidget* owner)
{
    QPointer<TForm10> form = new TForm10(owner);
    form->exec();
    delete form;
}
