#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the single-byte code page of the files and peers that are single-byte by
// definition (export files, form bodies of the web agenda, RTF escapes, ICD-10 descriptions).
namespace pv::cp1252 {

QString decode(const QByteArray& bytes);

// Text that this program stored (UTF-8) or that the Windows installations before it stored
// (Windows-1252): read as UTF-8 when the bytes are valid UTF-8, otherwise as Windows-1252.
// `wasUtf8`, when given, says which reading was taken.
QString decodeUtf8OrCp1252(QByteArrayView bytes, bool* wasUtf8 = nullptr);

// Characters outside the code page become their base letter when they have one ("Ș" → "S",
// as Windows' best-fit mapping does), otherwise `replacement`.
QByteArray encode(const QString& text, char replacement = '?');

// The code-page byte of one character, or -1 when the character is not in the code page.
int byteOf(char32_t codePoint);
char32_t codePointOf(unsigned char byte);

bool canEncode(const QString& text);

} // namespace pv::cp1252
