#include "shell/OptionsCommands.h"

#include "editing/Formatting.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/system/IniFile.h"
#include "shell/Bars.h"
#include "shell/ButtonLook.h"
#include "shell/OptionsDialog.h"
#include "shell/ProgramOptions.h"
#include "shell/StayOnTop.h"

void editOptions(QWidget* parent, Bars& bars)
{
    const ProgramOptions now{bars.isShown(Bars::Toolbar), bars.isShown(Bars::StatusLine), bars.isShown(Bars::Hints),
                             readViewerSettings(settingsFilePath())};
    if (const std::optional<ProgramOptions> chosen = OptionsDialog::edit(parent, now)) {
        writeProgramOptions(settingsFilePath(), *chosen);
        bars.apply(chosen->toolbar, chosen->statusBar, chosen->hints);
    }
}

void restoreDefaultOptions(QWidget* parent, Bars& bars, ButtonLook& look, StayOnTop& onTop, Formatting& formatting)
{
    if (Dialogs::question(parent, QStringLiteral("Default Options"),
                          QStringLiteral("Restore the default options: all bars shown, flat buttons, not on top, "
                                         "normal colors and the file inspector's file types?")) != Dialogs::Answer::Ok)
        return;
    bars.apply(true, true, true);
    look.restoreDefault();
    onTop.restoreDefault();
    formatting.normalColors();
    writeProgramOptions(settingsFilePath(), ProgramOptions{});
}
