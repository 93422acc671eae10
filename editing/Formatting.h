#pragma once
// Character formatting of the document and the toolbar's font controls: the
// font box, the size box with its arrows, the style, bullet and alignment
// buttons, the font dialog, the larger and smaller font commands and the
// colour schemes.
//
// Two sets of character attributes are worked on. The selection's are those
// of its text (read from its first character). The default ones are those the
// caret gives typed text: a field equal to the control font's is left unset
// in the document, so that it follows the control font when that changes.
// The control font is the document widget's font and text colour; every
// change of it is copied into the default attributes.
//
// A read-only document takes no formatting: every command that would write
// attributes leaves document, default attributes and buttons as they were.
//
// The toolbar shows the format at the caret, or of the selection's first
// character: the style and bullet buttons and both boxes follow every move of
// the caret, every change of the selection and every change of the text or
// its formats. The alignment buttons are a set of marks of their own, set
// from the text at start-up and by their own clicks.

#include <QColor>
#include <QString>
#include <QStringView>

#include <QMetaObject>

#include <optional>
#include <vector>

class DocumentControl;
class QComboBox;
class QLineEdit;
class QTextCharFormat;
class QToolButton;
class UpDown;

// A whole number as the size box takes it: leading blanks, an optional sign,
// then decimal digits or '$' and hexadecimal digits, nothing after, within
// 32 bits (eight hexadecimal digits wrap to a negative number as they would
// in a 32-bit register).
std::optional<int> integerFromText(QStringView text);

// The family of a face name as the font database lists it: "Nimbus Sans
// [urw]" names the family "Nimbus Sans" of the foundry urw.
QString familyOfFaceName(const QString& name);

class Formatting {
public:
    struct Controls {
        DocumentControl* document = nullptr;
        QComboBox* fontName = nullptr;
        QLineEdit* fontSize = nullptr;
        UpDown* fontSizeArrows = nullptr;
        QToolButton* bold = nullptr;
        QToolButton* italic = nullptr;
        QToolButton* underline = nullptr;
        QToolButton* strikeOut = nullptr;
        QToolButton* bullets = nullptr;
        QToolButton* alignLeft = nullptr;
        QToolButton* alignCenter = nullptr;
        QToolButton* alignRight = nullptr;
    };

    enum Style { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    enum class Pitch { Default, Fixed, Variable };
    struct Attributes {
        QColor colour;
        QString face;
        int size = 0;   // whole points
        int style = 0;  // Style bits
        Pitch pitch = Pitch::Default;
        bool operator==(const Attributes&) const = default;
    };
    // Which attributes a command changes: the selection's when at least one
    // character is selected, else the default ones.
    enum class Target { Selection, Default };

    explicit Formatting(const Controls& controls);
    ~Formatting();
    Formatting(const Formatting&) = delete;
    Formatting& operator=(const Formatting&) = delete;

    Target currentAttributes() const;
    Attributes attributes(Target target) const;
    Attributes controlFont() const { return m_controlFont; }

    void chooseFont();
    void largerFont();
    void smallerFont();
    void normalColors();
    void blackOnGray();
    void whiteOnBlue();
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void toggleStrikeOut();
    void toggleBullets();
    // The colour of the current attributes (Text Color).
    void setTextColor(const QColor& colour);

    // Change handler of the size box. A size text that is no whole number
    // raises the program's error with the conversion message.
    void fontSizeChanged();
    // The name box's text alone applies nothing: each typed letter would
    // name another face (or none) and change the document. A face applies
    // when it is chosen from the list, or when a typed name is finished with
    // Enter or by leaving the box (both connected here, with the box's own
    // signals).
    // The face of the current attributes, from a list entry (also the one
    // the box already shows) or a typed name finished. A typed name that no
    // installed family matches changes nothing and is reported.
    void chooseFontName(const QString& name);
    void finishTypedFontName(bool leaving);

    // Writes the format at the caret into the toolbar, the alignment buttons
    // included. Changes made here are not the user's.
    void showSelectionFormat();
    bool isShowingSelectionFormat() const { return m_syncingToolbar; }
    // The font box lists the system's font families, sorted, one entry per
    // family, keeping its text.
    void fillFontNames();

private:
    // The fields of `changes` named by `fields` written to the target.
    enum Field { Colour = 1, Face = 2, Size = 4, StyleBits = 8, PitchField = 16, AllFields = 31 };
    void write(Target target, const Attributes& changes, int fields);
    void toggleStyle(QToolButton* button, Style style);
    void setControlFont(const Attributes& font);
    void scheme(const QColor& background, const QColor& text);
    void stepControlSize(int points);
    Attributes resolved(const QTextCharFormat& format) const;
    // Whether the face is already that of every character the target holds.
    bool targetHasFace(Target target, const QString& face) const;
    // The family the name box's list holds under that name, matched without
    // regard to case or foundry; empty when none.
    QString listedFamily(const QString& name) const;
    void followCaret();
    void showFormat(bool alignment);

    Controls m_controls;
    // Set while the toolbar is written from the document, so that the change
    // handlers of its controls leave the document alone.
    bool m_syncingToolbar = false;
    // Set while a command changes the control font and the size box in
    // steps: the toolbar follows once they are all done.
    bool m_holdToolbar = false;
    Attributes m_controlFont;
    std::vector<QMetaObject::Connection> m_connections;
};
