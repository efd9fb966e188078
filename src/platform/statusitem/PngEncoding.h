#pragma once

#include <QByteArray>

class QImage;

// The image as a PNG file: 8-bit RGBA, not interlaced, rows unfiltered. Qt's image writer would do, but it
// loads every image-format plugin installed to ask whether one of them would rather write the PNG, and a
// long-running tray program keeps them all in memory for the sake of a few icons. Empty for a null image.
QByteArray pngEncoded(const QImage &image);
