#pragma once

#include <QByteArrayView>
#include <QImage>

// Draws Windows metafiles (WMF) of the kind word processors embed: lines, rectangles,
// ellipses, polygons and bitmaps. Text records and EMF are not drawn.
namespace WmfRenderer {

// The metafile drawn on white at the given size in pixels (an invalid size: its own size at
// 96 dots per inch, at most 2000 a side); a null image when the bytes are no metafile.
QImage render(QByteArrayView wmf, QSize size = QSize());
// The size of a placeable metafile at 96 dots per inch; invalid without a placeable header.
QSize naturalSize(QByteArrayView wmf);
// A device-independent bitmap (header, colours, bits) as an image; null when unreadable.
QImage imageFromDib(QByteArrayView dib);

} // namespace WmfRenderer
