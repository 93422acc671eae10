#include "shell/OptionsDialog.h"

#include "accessories/ViewerFileKinds.h"
#include "platform/dialogs/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

OptionsDialog::OptionsDialog(const ProgramOptions& current, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(QStringLiteral("Tessaly Options"));
    auto* column = new QVBoxLayout(this);

    auto* bars = new QGroupBox(QStringLiteral("Main window"), this);
    auto* barColumn = new QVBoxLayout(bars);
    auto check = [bars, barColumn](const char* name, const char* caption, bool on) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), bars);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(on);
        barColumn->addWidget(box);
        return box;
    };
    m_toolbar = check("ShowToolbar", "Show &Toolbar", current.toolbar);
    m_hints = check("ShowHints", "Show &Hints", current.hints);
    m_statusBar = check("ShowStatusbar", "Show &Statusbar", current.statusBar);
    column->addWidget(bars);

    auto* viewer = new QGroupBox(QStringLiteral("File Inspector"), this);
    auto* form = new QFormLayout(viewer);
    auto edit = [viewer, form](const char* name, const char* caption, const QString& value, int maxLength) {
        auto* line = new QLineEdit(value, viewer);
        line->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            line->setMaxLength(maxLength);
        form->addRow(QString::fromLatin1(caption), line);
        return line;
    };
    const ViewerSettings v = current.viewer.normalised();
    m_filter = edit("Filter", "&Filter:", v.filter, 0);
    m_text = edit("Text", "T&ext files:", v.text, ViewerExtensionListLength);
    m_pictures = edit("Pictures", "&Pictures:", v.pictures, ViewerExtensionListLength);
    m_multiMed = edit("MultiMed", "&MultiMedia:", v.multiMed, ViewerExtensionListLength);
    m_dBees = edit("DBees", "&DB files:", v.dBees, ViewerExtensionListLength);
    m_filter->setMinimumWidth(360);
    column->addWidget(viewer);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, Dialogs::guarded(this, [this] { accept(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, Dialogs::guarded(this, [this] { reject(); }));
    column->addWidget(buttons);
}

ProgramOptions OptionsDialog::options() const
{
    ProgramOptions o;
    o.toolbar = m_toolbar->isChecked();
    o.statusBar = m_statusBar->isChecked();
    o.hints = m_hints->isChecked();
    o.viewer = ViewerSettings{m_filter->text(), m_text->text(), m_pictures->text(), m_multiMed->text(), m_dBees->text()}
                   .normalised();
    return o;
}

std::optional<ProgramOptions> OptionsDialog::edit(QWidget* parent, const ProgramOptions& current)
{
    OptionsDialog dialog(current, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.options();
}
