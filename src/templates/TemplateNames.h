#pragma once

#include "HistList.h"

#include <QString>
#include <memory>

// File names of templates in the template folder, and the template index.
namespace TemplateNames {

constexpr int MaxBaseLength = 6;
// The base name of a description without letters or digits: a name of its own, since
// ".TPT" alone would be a hidden file.
inline const QString FallbackBase = QStringLiteral("TPL");
inline const QString Extension = QStringLiteral(".TPT");

// The first 6 letters and digits of the description (of its first 255 characters).
QString BaseName(const QString &description);
// The first name not taken in the folder, as file base + ".TPT" in any letter case, among
// base, base2 to base255, base0 and base1. Throws ScribletError when all are taken.
QString FreeName(const QString &folder, const QString &base);
// TemplateDir + "/" + the file name, or the existing file whose name differs only in case.
QString PathOf(const QString &fileName);
// An index line's file name must name a file in the template folder itself; one with a
// directory part could make a listed "template" any file of the user's.
bool IsBareName(const QString &fileName);
// True when the bare file name names a file in the template folder.
bool Exists(const QString &fileName);

// A new list bound to TemplateIndexFile, loaded.
std::unique_ptr<THistList> OpenTemplateIndex();

} // namespace TemplateNames
