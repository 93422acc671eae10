#include "platform/dialogs/FileDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

#include <algorithm>

namespace FileDialogs {

const QString OpenFilter = QStringLiteral(
    "Text Files (*.txt)|*.txt|Diz Files (*.diz)|*.diz|Nfo Files (*.nfo)|*.nfo|Log Files (*.log)|*.log|"
    "Header Files|*.h|C Files (*.c)|*.c|C++ Files (*.cpp)|*.cpp|Ini Files (*.ini)|*.ini|"
    "Old Files (*.old)|*.old|New Files (*.new)|*.new|Me Files (*.me)|*.me|"
    "Configuration Files (*.cfg)|*.cfg|Batch Files (*.bat)|*.bat|Exe Files (*.exe)|*.exe|"
    "Obj Files (*.obj)|*.obj|Bin Files (*.bin)|*.bin|Registration Files (*.reg)|*.reg|"
    "Rich Text Files (*.rtf)|*.rtf|All Files (*)|*");

// "Config" comes without a pattern of its own (the empty one lists every file).
const QString SaveFilter = QStringLiteral(
    "Text Files (*.txt)|*.txt|Diz Files (*.diz)|*.diz|Nfo Files (*.nfo)|*.nfo|Log Files (*.log)|*.log|"
    "Header Files|*.h|C Files (*.c)|*.c|C++ Files (*.cpp)|*.cpp|Ini Files (*.ini)|*.ini|"
    "Old Files (*.old)|*.old|New Files (*.new)|*.new|Me Files (*.me)|*.me|Config||"
    "Rich Text Files (*.rtf)|*.rtf|All Files (*)|*");

namespace {

Responder& responder()
{
    static Responder instance;
    return instance;
}

}  // namespace

QStringList toQtFilters(const QString& filter)
{
    QStringList result;
    if (filter.isEmpty())
        return result;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString pattern = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        pattern.replace(u';', u' ');
        if (pattern.simplified().isEmpty())
            pattern = QStringLiteral("*");
        // Qt shows the description only (HideNameFilterDetails) and matches
        // the patterns in the last pair of parentheses.
        result << QStringLiteral("%1 (%2)").arg(parts[i], pattern.simplified());
    }
    return result;
}

QString filterExtension(const QString& filter, int filterIndex)
{
    const QStringList parts = filter.split(u'|');
    if (filterIndex < 0 || 2 * qsizetype(filterIndex) + 1 >= parts.size())
        return QString();
    for (const QString& pattern : parts[2 * filterIndex + 1].split(u';')) {
        const QString p = pattern.trimmed();
        const QStringView extension = QStringView(p).mid(2);
        const bool plain = !extension.isEmpty() && std::none_of(extension.begin(), extension.end(), [](QChar c) {
            return c == u'*' || c == u'?' || c == u'[' || c == u'.' || c == u'/';
        });
        if (p.startsWith(QLatin1String("*.")) && plain)
            return p.mid(1);
    }
    return QString();
}

QString withFilterExtension(const QString& path, const QString& filter, int filterIndex)
{
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || name.contains(u'.'))
        return path;
    return path + filterExtension(filter, filterIndex);
}

int filterIndexFor(const QString& filter, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int entries = int((filter.split(u'|').size() + 1) / 2);
    for (int i = 0; i < entries; ++i) {
        const QString extension = filterExtension(filter, i);
        if (!extension.isEmpty() && name.endsWith(extension, Qt::CaseInsensitive) && name.size() > extension.size())
            return i;
    }
    return 0;
}

QString readOnlyBoxText(Mode mode)
{
    return mode == Mode::Open ? QStringLiteral("Open as &read-only") : QStringLiteral("&Read-only");
}

void setResponder(Responder r)
{
    responder() = std::move(r);
}

Result execute(QWidget* parent, const Request& request)
{
    if (responder())
        return responder()(request);

    QFileDialog dialog(parent, request.caption);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (request.mode == Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    // As the system's dialogs do without a must-exist option, a typed name
    // of a missing file is returned, and the load reports it.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The patterns match without regard to case, as the system's did.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);

    const QStringList filters = toQtFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(std::clamp<qsizetype>(request.filterIndex, 0, filters.size() - 1)));
    }
    if (!request.initialFolder.isEmpty())
        dialog.setDirectory(request.initialFolder);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);

    QCheckBox* readOnly = nullptr;
    if (request.offersReadOnly) {
        readOnly = new QCheckBox(readOnlyBoxText(request.mode), &dialog);
        readOnly->setObjectName(QStringLiteral("readOnlyBox"));
        readOnly->setChecked(request.readOnly);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(readOnly, grid->rowCount(), 0, 1, grid->columnCount());
    }

    Result result;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        result.accepted = true;
        result.path = dialog.selectedFiles().constFirst();
        result.readOnly = readOnly && readOnly->isChecked();
        // The list shows the entries without their patterns, in their order.
        if (const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            result.filterIndex = types->currentIndex();
    }
    return result;
}

}  // namespace FileDialogs
