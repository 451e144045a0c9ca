#pragma once

#include <QImage>
#include <QString>

// Turns a picture file into a bitmap for insertion; the file's extension decides how.
namespace PictureConverter {

// ".BMP", ".JPG"/".JPEG" (24 bits per pixel), ".GIF", ".ICO" are decoded and ".WMF" drawn;
// any other extension gives an empty image. A file of a known type that cannot be read, and
// ".EMF" (no renderer here), throw ScribletError with a readable message.
QImage convertToBitmap(const QString &fileName);

} // namespace PictureConverter
