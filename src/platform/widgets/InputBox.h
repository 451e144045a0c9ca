#pragma once

#include <QString>

// The standard one-line input box: the typed text after OK, the default after Cancel or
// closing. The window's line edit is named "Edit".
QString InputBox(const QString &caption, const QString &prompt, const QString &defaultText);
