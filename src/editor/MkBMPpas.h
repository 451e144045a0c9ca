#pragma once

#include <QImage>
#include <QString>

// Converts a picture file into a bitmap, by the file's extension.
class TConvBMP
{
public:
    // Throws ScribletError when a file of a known kind cannot be read; an unknown
    // extension leaves the bitmap empty.
    void ConvertToBitmap(const QString &fileName, QImage &bitmap);
};
