#include "editing/Formatting.h"

#include "editing/FontDialog.h"
#include "platform/Errors.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/document/DocumentControl.h"
#include "platform/document/rtf/Rtf.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTimer>
#include <QToolButton>

#include <limits>

std::optional<int> integerFromText(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].unicode() <= u' ' && text[i].unicode() > 0)
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const bool hex = i < text.size() && text[i] == u'$';
    if (hex)
        ++i;
    if (i == text.size())
        return std::nullopt;
    const qint64 limit = hex ? qint64(std::numeric_limits<quint32>::max())
                             : qint64(std::numeric_limits<qint32>::max()) + (negative ? 1 : 0);
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (hex && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (hex && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        if (value > limit)
            return std::nullopt;
    }
    if (hex)
        value = qint32(quint32(value));
    return int(negative ? -value : value);
}

QString familyOfFaceName(const QString& name)
{
    static const QRegularExpression foundry(QStringLiteral(R"(\s*\[[^\[\]]*\]\s*$)"));
    return QString(name).remove(foundry).trimmed();
}

namespace {

int styleOf(const QTextCharFormat& format)
{
    return (format.fontWeight() >= QFont::DemiBold ? Formatting::Bold : 0) |
           (format.fontItalic() ? Formatting::Italic : 0) | (format.fontUnderline() ? Formatting::Underline : 0) |
           (format.fontStrikeOut() ? Formatting::StrikeOut : 0);
}

// The style bits of a font, and a font given the style bits.
int styleOf(const QFont& font)
{
    return (font.bold() ? Formatting::Bold : 0) | (font.italic() ? Formatting::Italic : 0) |
           (font.underline() ? Formatting::Underline : 0) | (font.strikeOut() ? Formatting::StrikeOut : 0);
}

void applyStyle(QFont& font, int style)
{
    font.setBold(style & Formatting::Bold);
    font.setItalic(style & Formatting::Italic);
    font.setUnderline(style & Formatting::Underline);
    font.setStrikeOut(style & Formatting::StrikeOut);
}

QString faceOf(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        return families.first();
    return format.hasProperty(QTextFormat::FontFamily) ? format.property(QTextFormat::FontFamily).toString()
                                                       : QString();
}

// The format of the selection's first character, or the caret's.
QTextCharFormat selectionFormat(const DocumentControl& document)
{
    const QTextCursor cursor = document.textCursor();
    if (!cursor.hasSelection())
        return document.currentCharFormat();
    QTextCursor first(document.document());
    first.setPosition(cursor.selectionStart() + 1);
    return first.charFormat();
}

}  // namespace

Formatting::Formatting(const Controls& controls) : m_controls(controls)
{
    const QFont font = m_controls.document->font();
    m_controlFont.face = font.family();
    m_controlFont.size = font.pointSize();
    m_controlFont.style = styleOf(font);
    m_controlFont.colour = m_controls.document->palette().color(QPalette::Text);

    DocumentControl* document = m_controls.document;
    const auto follow = Dialogs::guarded(document, [this] { followCaret(); });
    m_connections = {
        QObject::connect(document, &QTextEdit::cursorPositionChanged, document, follow),
        QObject::connect(document, &QTextEdit::selectionChanged, document, follow),
        QObject::connect(document, &QTextEdit::currentCharFormatChanged, document, follow),
        QObject::connect(document->document(), &QTextDocument::contentsChanged, document, follow),
    };
    if (QComboBox* names = m_controls.fontName) {
        m_connections.push_back(
            QObject::connect(names, &QComboBox::textActivated, document,
                             Dialogs::guarded(document, [this](const QString& name) { chooseFontName(name); })));
        if (QLineEdit* typed = names->lineEdit()) {
            // Enter keeps the focus in the box; leaving it has moved the focus already.
            m_connections.push_back(QObject::connect(
                typed, &QLineEdit::editingFinished, document,
                Dialogs::guarded(document, [this, typed] { finishTypedFontName(!typed->hasFocus()); })));
        }
    }
}

Formatting::~Formatting()
{
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
}

Formatting::Target Formatting::currentAttributes() const
{
    return m_controls.document->textCursor().hasSelection() ? Target::Selection : Target::Default;
}

Formatting::Attributes Formatting::resolved(const QTextCharFormat& format) const
{
    Attributes a;
    const QString face = faceOf(format);
    a.face = face.isEmpty() ? m_controlFont.face : face;
    a.size = format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0 ? int(format.fontPointSize())
                                                                                          : m_controlFont.size;
    a.colour = format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush
                   ? format.foreground().color()
                   : m_controlFont.colour;
    a.style = styleOf(format);
    a.pitch = !format.hasProperty(QTextFormat::FontFixedPitch) ? Pitch::Default
              : format.fontFixedPitch()                        ? Pitch::Fixed
                                                               : Pitch::Variable;
    return a;
}

Formatting::Attributes Formatting::attributes(Target target) const
{
    return resolved(target == Target::Selection ? selectionFormat(*m_controls.document)
                                                : m_controls.document->currentCharFormat());
}

void Formatting::write(Target target, const Attributes& changes, int fields)
{
    // The default attributes keep unset what equals the control font.
    const bool isDefault = target == Target::Default;
    QTextCharFormat format = isDefault ? m_controls.document->currentCharFormat() : QTextCharFormat();
    if (fields & Colour) {
        if (isDefault && changes.colour == m_controlFont.colour)
            format.clearForeground();
        else
            format.setForeground(changes.colour);
    }
    if ((fields & Face) && !changes.face.isEmpty()) {
        if (isDefault && changes.face == m_controlFont.face) {
            format.clearProperty(QTextFormat::FontFamilies);
            format.clearProperty(QTextFormat::FontFamily);
        } else {
            format.setFontFamilies({changes.face});
        }
    }
    if ((fields & Size) && changes.size > 0) {
        if (isDefault && changes.size == m_controlFont.size)
            format.clearProperty(QTextFormat::FontPointSize);
        else
            format.setFontPointSize(changes.size);
    }
    if (fields & StyleBits) {
        format.setFontWeight(changes.style & Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(changes.style & Italic);
        format.setFontUnderline(changes.style & Underline);
        format.setFontStrikeOut(changes.style & StrikeOut);
        if (isDefault) {
            // Plain is what text without attributes of its own shows.
            if (!(changes.style & Bold))
                format.clearProperty(QTextFormat::FontWeight);
            if (!(changes.style & Italic))
                format.clearProperty(QTextFormat::FontItalic);
            if (!(changes.style & Underline)) {
                format.clearProperty(QTextFormat::FontUnderline);
                format.clearProperty(QTextFormat::TextUnderlineStyle);
            }
            if (!(changes.style & StrikeOut))
                format.clearProperty(QTextFormat::FontStrikeOut);
        }
    }
    if (fields & PitchField) {
        if (changes.pitch == Pitch::Default)
            format.clearProperty(QTextFormat::FontFixedPitch);
        else
            format.setFontFixedPitch(changes.pitch == Pitch::Fixed);
    }

    if (isDefault) {
        // Written to the caret's own format only: with a selection standing
        // it would be written into the selected text.
        if (!m_controls.document->textCursor().hasSelection())
            m_controls.document->setCurrentCharFormat(format);
        return;
    }
    // Nothing to write (a size of 0 or below, an empty face) leaves the text
    // and its modified flag alone.
    if (format.properties().isEmpty())
        return;
    QTextCursor cursor = m_controls.document->textCursor();
    cursor.mergeCharFormat(format);
}

// ---------------------------------------------------------------- style buttons

void Formatting::toggleStyle(QToolButton* button, Style style)
{
    if (m_syncingToolbar)
        return;
    if (m_controls.document->isReadOnly()) {
        button->setChecked(!button->isChecked());
        return;
    }
    const Target target = currentAttributes();
    Attributes a = attributes(target);
    a.style = button->isChecked() ? a.style | style : a.style & ~style;
    write(target, a, StyleBits);
}

void Formatting::toggleBold()
{
    toggleStyle(m_controls.bold, Bold);
}
void Formatting::toggleItalic()
{
    toggleStyle(m_controls.italic, Italic);
}
void Formatting::toggleUnderline()
{
    toggleStyle(m_controls.underline, Underline);
}
void Formatting::toggleStrikeOut()
{
    toggleStyle(m_controls.strikeOut, StrikeOut);
}

void Formatting::toggleBullets()
{
    if (m_syncingToolbar)
        return;
    if (m_controls.document->isReadOnly()) {
        m_controls.bullets->setChecked(!m_controls.bullets->isChecked());
        return;
    }
    QTextCursor cursor = m_controls.document->textCursor();
    QTextDocument* doc = m_controls.document->document();
    const QTextBlock first = doc->findBlock(cursor.selectionStart());
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    cursor.beginEditBlock();
    if (m_controls.bullets->isChecked()) {
        QTextList* list = nullptr;
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            QTextCursor at(b);
            QTextBlockFormat format = b.blockFormat();
            if (format.property(Rtf::HangingIndentProperty).toReal() < Rtf::DefaultHangingIndent)
                format.setProperty(Rtf::HangingIndentProperty, Rtf::DefaultHangingIndent);
            at.setBlockFormat(format);
            QTextList* own = b.textList();
            if (own && own->format().style() == QTextListFormat::ListDisc) {
                list = own;
            } else if (list) {
                if (own)
                    own->remove(b);
                list->add(b);
            } else {
                QTextListFormat style;
                style.setStyle(QTextListFormat::ListDisc);
                list = at.createList(style);
            }
            if (b == last)
                break;
        }
    } else {
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            if (QTextList* own = b.textList())
                own->remove(b);
            QTextCursor at(b);
            QTextBlockFormat format = b.blockFormat();
            format.setProperty(Rtf::HangingIndentProperty, qreal(0));
            format.setIndent(0);
            at.setBlockFormat(format);
            if (b == last)
                break;
        }
    }
    cursor.endEditBlock();
}

// ---------------------------------------------------------------- size and name boxes

void Formatting::fontSizeChanged()
{
    if (m_syncingToolbar)
        return;
    const QString text = m_controls.fontSize->text();
    const std::optional<int> size = integerFromText(text);
    if (!size)
        throw TessalyError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    if (m_controls.document->isReadOnly())
        return;
    Attributes a;
    a.size = *size;
    write(currentAttributes(), a, Size);
}

bool Formatting::targetHasFace(Target target, const QString& face) const
{
    if (target == Target::Default)
        return resolved(m_controls.document->currentCharFormat()).face == face;
    const QTextCursor cursor = m_controls.document->textCursor();
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    for (QTextBlock block = m_controls.document->document()->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= from || fragment.position() >= to)
                continue;
            if (resolved(fragment.charFormat()).face != face)
                return false;
        }
    }
    return true;
}

QString Formatting::listedFamily(const QString& name) const
{
    const QString family = familyOfFaceName(name);
    if (family.isEmpty())
        return {};
    const int index = m_controls.fontName->findText(family, Qt::MatchFixedString);
    return index < 0 ? QString() : m_controls.fontName->itemText(index);
}

void Formatting::chooseFontName(const QString& name)
{
    if (m_syncingToolbar)
        return;
    const QString face = familyOfFaceName(name);
    if (face.isEmpty())
        return;
    if (m_controls.document->isReadOnly()) {
        showFormat(false);
        return;
    }
    // Choosing what the text already has changes nothing, and does not
    // count as a change of the document.
    const Target target = currentAttributes();
    if (targetHasFace(target, face))
        return;
    Attributes a;
    a.face = face;
    write(target, a, Face);
}

void Formatting::finishTypedFontName(bool leaving)
{
    QLineEdit* typed = m_controls.fontName->lineEdit();
    if (m_syncingToolbar || !typed || (leaving && !typed->isModified()))
        return;
    const QString text = typed->text();
    const bool byHand = typed->isModified();
    typed->setModified(false);
    const QString family = listedFamily(text);
    if (!family.isEmpty()) {
        chooseFontName(family);
        showFormat(false);
        return;
    }
    if (!byHand)
        return;
    QWidget* window = m_controls.document->window();
    const QString message = QStringLiteral("No installed font is named \"%1\".").arg(text.trimmed());
    if (leaving) {
        // The box shows the text's face again at once; the message waits for
        // the click or key that left the box to reach its target.
        showFormat(false);
        QTimer::singleShot(0, m_controls.document,
                           Dialogs::guarded(window, [window, message] { Dialogs::notice(window, message); }));
        return;
    }
    Dialogs::notice(window, message);
    typed->selectAll();
}

// ---------------------------------------------------------------- commands

void Formatting::chooseFont()
{
    if (m_controls.document->isReadOnly())
        return;
    const Attributes shown =
        attributes(m_controls.document->textCursor().hasSelection() ? Target::Selection : Target::Default);
    QFont font(shown.face);
    if (shown.size > 0)
        font.setPointSize(shown.size);
    applyStyle(font, shown.style);
    if (shown.pitch != Pitch::Default)
        font.setFixedPitch(shown.pitch == Pitch::Fixed);
    const std::optional<FontDialog::Choice> chosen =
        FontDialog::choose(m_controls.document->window(), {font, shown.colour});
    if (chosen) {
        Attributes a;
        a.colour = chosen->colour;
        a.face = familyOfFaceName(chosen->font.family());
        a.size = chosen->font.pointSize();
        a.style = styleOf(chosen->font);
        a.pitch = QFontDatabase::isFixedPitch(a.face) ? Pitch::Fixed : Pitch::Variable;
        write(currentAttributes(), a, AllFields);
    }
    m_controls.document->setFocus();
}

void Formatting::setTextColor(const QColor& colour)
{
    if (m_controls.document->isReadOnly())
        return;
    Attributes a;
    a.colour = colour;
    write(currentAttributes(), a, Colour);
}

void Formatting::setControlFont(const Attributes& font)
{
    // The default attributes follow the control font wherever they hold what
    // it held, so they are written from the old font before it changes.
    const bool caretOnly = !m_controls.document->textCursor().hasSelection();
    m_controlFont = font;
    QFont widgetFont = m_controls.document->font();
    widgetFont.setFamily(font.face);
    // The widget cannot show a size of 0 or below: it keeps the last it could.
    if (font.size > 0)
        widgetFont.setPointSize(font.size);
    applyStyle(widgetFont, font.style);
    m_controls.document->setFont(widgetFont);
    QPalette palette = m_controls.document->palette();
    palette.setColor(QPalette::Text, font.colour);
    m_controls.document->setPalette(palette);
    if (caretOnly)
        m_controls.document->setCurrentCharFormat(QTextCharFormat());
}

void Formatting::stepControlSize(int points)
{
    if (m_controls.document->isReadOnly())
        return;
    Attributes font = m_controlFont;
    font.size += points;
    m_holdToolbar = true;
    setControlFont(font);
    m_holdToolbar = false;
    // Setting the box runs its change handler, which sizes the current
    // attributes, unless the box already showed the number.
    m_controls.fontSize->setText(QString::number(m_controlFont.size));
    showFormat(false);
}

void Formatting::largerFont()
{
    stepControlSize(2);
}
void Formatting::smallerFont()
{
    stepControlSize(-2);
}

void Formatting::scheme(const QColor& background, const QColor& text)
{
    QPalette palette = m_controls.document->palette();
    palette.setColor(QPalette::Base, background);
    m_controls.document->setPalette(palette);
    Attributes font = m_controlFont;
    font.colour = text;
    setControlFont(font);
}

void Formatting::normalColors()
{
    scheme(QColor(255, 255, 255), QColor(0, 0, 0));
}
void Formatting::blackOnGray()
{
    scheme(QColor(128, 128, 128), QColor(0, 0, 0));
}
void Formatting::whiteOnBlue()
{
    scheme(QColor(0, 0, 255), QColor(255, 255, 255));
}

// ---------------------------------------------------------------- toolbar

void Formatting::followCaret()
{
    if (!m_holdToolbar && !m_syncingToolbar)
        showFormat(false);
}

void Formatting::showSelectionFormat()
{
    showFormat(true);
}

void Formatting::showFormat(bool alignment)
{
    m_syncingToolbar = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_syncingToolbar};

    const Attributes shown = resolved(selectionFormat(*m_controls.document));
    m_controls.bold->setChecked(shown.style & Bold);
    m_controls.italic->setChecked(shown.style & Italic);
    m_controls.underline->setChecked(shown.style & Underline);
    m_controls.strikeOut->setChecked(shown.style & StrikeOut);
    const QTextCursor cursor = m_controls.document->textCursor();
    m_controls.bullets->setChecked(cursor.currentList() != nullptr);
    // A box that already shows the number ("08" for 8) is left alone: the
    // user may be typing in it.
    if (integerFromText(m_controls.fontSize->text()) != shown.size)
        m_controls.fontSize->setText(QString::number(shown.size));
    QComboBox* names = m_controls.fontName;
    const bool typing = names->lineEdit() && names->lineEdit()->isModified() && names->hasFocus();
    if (!typing) {
        const int index = names->findText(shown.face, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (names->currentIndex() != index)
            names->setCurrentIndex(index);
        if (names->currentText() != shown.face)
            names->setEditText(shown.face);
        // A name longer than the box shows its beginning, not its end.
        if (names->lineEdit())
            names->lineEdit()->setCursorPosition(0);
    }
    if (!alignment)
        return;
    const Qt::Alignment aligned = cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    m_controls.alignLeft->setChecked(!(aligned & (Qt::AlignHCenter | Qt::AlignRight)));
    m_controls.alignCenter->setChecked(aligned & Qt::AlignHCenter);
    m_controls.alignRight->setChecked(aligned & Qt::AlignRight);
}

void Formatting::fillFontNames()
{
    // One entry per family: the database lists a family once per foundry
    // that makes it ("C059 [urw]", "C059 [UKWN]").
    QStringList families;
    for (const QString& face : QFontDatabase::families())
        families << familyOfFaceName(face);
    families.removeDuplicates();
    families.sort(Qt::CaseInsensitive);
    const QString current = m_controls.fontName->currentText();
    const bool syncing = m_syncingToolbar;
    m_syncingToolbar = true;  // filling the list is no choice of the user's
    m_controls.fontName->addItems(families);
    m_controls.fontName->setCurrentIndex(
        m_controls.fontName->findText(current, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    m_controls.fontName->setEditText(current);
    m_syncingToolbar = syncing;
}
