#pragma once
// The options dialog: the three bars of the main window and the file viewer's
// filter and extension lists, shown as they are now; OK hands back what the
// user set, Cancel nothing.

#include "shell/ProgramOptions.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptionsDialog(const ProgramOptions& current, QWidget* parent = nullptr);

    ProgramOptions options() const;

    // Shows the dialog modally; the options set when the user pressed OK.
    static std::optional<ProgramOptions> edit(QWidget* parent, const ProgramOptions& current);

private:
    QCheckBox* m_toolbar = nullptr;
    QCheckBox* m_statusBar = nullptr;
    QCheckBox* m_hints = nullptr;
    QLineEdit* m_filter = nullptr;
    QLineEdit* m_text = nullptr;
    QLineEdit* m_pictures = nullptr;
    QLineEdit* m_multiMed = nullptr;
    QLineEdit* m_dBees = nullptr;
};
