#pragma once

#include <QtGlobal>

// Limits that keep a hostile picture from growing the document faster than its input.
namespace PictureLimits {

// The bytes of one picture, as read from a file or an RTF group.
constexpr qsizetype maxBytes = qsizetype(256) << 20;
// A side longer than any page at any resolution.
constexpr int maxSide = 16384;
// The decoded pixels of all pictures of one document (256 MB at four bytes a pixel); pictures
// past it are shown as a frame of their size and saved as they came.
constexpr qint64 maxDocumentPixels = qint64(64) << 20;

} // namespace PictureLimits
