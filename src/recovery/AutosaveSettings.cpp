/*
 * Reads and writes the autosave interval in minutes through the shared settings file, clamping it
 * to 0..MaxAutosaveMinutes both ways, so a stored 500 loads as 120 and a requested -3 is saved as
 * 0.
 */
#include "AutosaveSettings.h"

#include "IniFile.h"
#include "IniUnit.h"

#include <QtGlobal>

namespace {

const QString optionsSection = QStringLiteral("OPTIONS");
const QString autosaveKey = QStringLiteral("Autosave Minutes");

} // namespace

int LoadAutosaveMinutes()
{
    const int minutes
            = OpenSettingsFile().readInteger(optionsSection, autosaveKey, DefaultAutosaveMinutes);
    CloseSettingsFile();
    return qBound(0, minutes, MaxAutosaveMinutes);
}

void SaveAutosaveMinutes(int minutes)
{
    OpenSettingsFile().writeInteger(
            optionsSection, autosaveKey, qBound(0, minutes, MaxAutosaveMinutes));
    CloseSettingsFile();
}
