/*
 * Hands the file to PictureConverter and replaces the caller's image with its result.
 */
#include "MkBMPpas.h"

#include "PictureConverter.h"

void TConvBMP::ConvertToBitmap(const QString &fileName, QImage &bitmap)
{
    bitmap = PictureConverter::convertToBitmap(fileName);
}
