/*
 * Turns a picture file into a QImage, choosing the method from its extension only. Each raster
 * type is read with a fixed Qt image format and content sniffing turned off, ICO is drawn onto
 * white, and WMF is read whole and drawn by WmfRenderer. A file that cannot be read, EMF, and any
 * other extension throw ScribletError with the file name.
 */
#include "PictureConverter.h"

#include "ScribletError.h"
#include "WmfRenderer.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace PictureConverter {

static QImage readImage(const QString &fileName, const char *format)
{
    QImageReader reader(fileName, format);
    // The extension alone picks the decoder, so a file whose bytes are of another type fails
    // instead of being read as that type.
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        throw ScribletError(QStringLiteral("The picture %1 cannot be read: %2")
                                    .arg(fileName, reader.errorString()));
    return image;
}

QImage convertToBitmap(const QString &fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toUpper();
    if (extension == u"BMP")
        return readImage(fileName, "BMP");
    if (extension == u"JPG" || extension == u"JPEG")
        return readImage(fileName, "JPEG").convertToFormat(QImage::Format_RGB888);
    if (extension == u"GIF")
        return readImage(fileName, "GIF");
    if (extension == u"PNG")
        return readImage(fileName, "PNG");
    if (extension == u"ICO") {
        // The icon drawn on a white bitmap of its size.
        const QImage icon = readImage(fileName, "ICO");
        // RGB32 has no alpha, so transparent icon pixels show the white fill.
        QImage bitmap(icon.size(), QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        QPainter(&bitmap).drawImage(0, 0, icon);
        return bitmap;
    }
    if (extension == u"WMF") {
        QFile file(fileName);
        const QImage image
                = file.open(QIODevice::ReadOnly) ? WmfRenderer::render(file.readAll()) : QImage();
        if (image.isNull())
            throw ScribletError(QStringLiteral("The picture %1 cannot be read.").arg(fileName));
        return image;
    }
    if (extension == u"EMF")
        throw ScribletError(
                QStringLiteral("Enhanced metafiles (%1) cannot be converted here.").arg(fileName));
    throw ScribletError(QStringLiteral("The picture %1 cannot be inserted: its type is not known.")
                                .arg(fileName));
}

} // namespace PictureConverter
