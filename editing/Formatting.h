#pragma once
// Character formatting of the document and the toolbar's font controls: the
// font box, the size box with its arrows, the style and alignment buttons.
// The commands arrive with the formatting work; until then they leave the
// document as it is, and the style buttons, which act on nothing yet, stay
// unpressed.

class DocumentControl;
class QComboBox;
class QLineEdit;
class QToolButton;
class UpDown;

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

    explicit Formatting(const Controls& controls);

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

    // The toolbar shows the format at the caret: font, size, the style and
    // alignment buttons. Changes made here are not the user's.
    void showSelectionFormat();
    bool isShowingSelectionFormat() const { return m_showing; }
    // The font box lists the system's font families, sorted, keeping its text.
    void fillFontNames();

private:
    Controls c;
    bool m_showing = false;
};
