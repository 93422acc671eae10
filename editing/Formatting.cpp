#include "editing/Formatting.h"

#include "platform/DocumentControl.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QToolButton>

Formatting::Formatting(const Controls& controls) : c(controls) {}

void Formatting::chooseFont() {}
void Formatting::largerFont() {}
void Formatting::smallerFont() {}
void Formatting::normalColors() {}
void Formatting::blackOnGray() {}
void Formatting::whiteOnBlue() {}
void Formatting::toggleBold() {}
void Formatting::toggleItalic() {}
void Formatting::toggleUnderline() {}
void Formatting::toggleStrikeOut() {}
void Formatting::toggleBullets() {}

void Formatting::showSelectionFormat()
{
    m_showing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_showing};

    const QTextCursor cursor = c.document->textCursor();
    const QTextCharFormat format = cursor.charFormat();
    const QFont font = format.font();
    // The style buttons are not checkable while their commands do nothing, and
    // these calls leave them unpressed.
    c.bold->setChecked(font.bold());
    c.italic->setChecked(font.italic());
    c.underline->setChecked(font.underline());
    c.strikeOut->setChecked(font.strikeOut());
    c.bullets->setChecked(cursor.currentList() != nullptr);
    c.fontSize->setText(QString::number(qRound(font.pointSizeF())));
    c.fontName->setEditText(font.family());
    const Qt::Alignment alignment = cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    c.alignLeft->setChecked(!(alignment & (Qt::AlignHCenter | Qt::AlignRight)));
    c.alignCenter->setChecked(alignment & Qt::AlignHCenter);
    c.alignRight->setChecked(alignment & Qt::AlignRight);
}

void Formatting::fillFontNames()
{
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    const QString current = c.fontName->currentText();
    c.fontName->addItems(families);
    c.fontName->setCurrentIndex(-1);
    c.fontName->setEditText(current);
}
