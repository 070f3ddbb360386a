#pragma once

#include <QByteArray>
#include <QString>

// The single-byte Windows code pages 1250 to 1257, as RTF text escapes bytes in them.
namespace pv::codepage {

bool isSupported(int page);
// Bytes of a code page as text; an unknown page is read as 1252.
QString decode(const QByteArray& bytes, int page);
// One byte of a code page (the per-character path of the RTF reader).
char16_t decodeByte(unsigned char byte, int page);
// The code page of an RTF font character set (\fcharsetN); 1252 for the western and unknown ones.
int pageOfCharset(int charset);

} // namespace pv::codepage
