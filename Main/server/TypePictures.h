#pragma once
// The pictures of the two types every server has without saying so, folder
// (type 0) and document (type 1): our own drawings, handed over as the
// server's image records hand theirs, base64 text of a 48 x 48 icon file and
// of a 16 x 16 PNG.
#include <QImage>
#include <QString>

namespace Main {
// The picture of type 0 (folder) or 1 (document), drawn size x size pixels.
QImage DrawBuiltInTypePicture(int type, int size);
// Base64 text of that picture as the record field sizeName holds it:
// "image48x48" an ICO file, "image16x16" a PNG file. Empty for any other
// name, or when the image writers cannot write the format.
QString BuiltInTypePictureText(int type, const QString& sizeName);
}  // namespace Main
