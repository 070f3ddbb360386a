/*
 * Writes one AES-256-encrypted entry into a new zip archive built under a .part name beside the
 * target, then renames it into place, so a failure at any step leaves no half-written archive at
 * zipPath.
 */
#include "platform/zip/encryptedzip.h"

#include <QFile>
#include <zip.h>

namespace pv::zip {

bool writeEncryptedZip(const QString& zipPath, const QString& entryName, const QByteArray& content,
                       const QString& password) {
    // For "backup.zip" this is "backup.zip.part"; a leftover is removed first because ZIP_EXCL
    // refuses an existing file.
    const QString building = zipPath + QStringLiteral(".part");
    QFile::remove(building);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(building).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive)
        return false;
    // libzip reads the buffer when the archive is closed; `content` outlives that.
    zip_source_t* source =
        zip_source_buffer(archive, content.constData(), static_cast<zip_uint64_t>(content.size()), 0);
    bool written = source != nullptr;
    zip_int64_t index = -1;
    if (written) {
        index = zip_file_add(archive, entryName.toUtf8().constData(), source,
                             ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // A source that zip_file_add did not take stays the caller's to free.
        if (index < 0) {
            zip_source_free(source);
            written = false;
        }
    }
    written = written && zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256,
                                                 password.toUtf8().constData()) == 0;
    if (!written) {
        zip_discard(archive);
        QFile::remove(building);
        return false;
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        QFile::remove(building);
        return false;
    }
    // The old archive goes first because QFile::rename does not overwrite an existing file.
    QFile::remove(zipPath);
    if (!QFile::rename(building, zipPath)) {
        QFile::remove(building);
        return false;
    }
    return true;
}

} // namespace pv::zip
