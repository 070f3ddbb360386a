/*
 * Reads and writes whole database blobs through the Firebird object interface, moving data in
 * pieces of at most kSegment bytes. Each function opens or creates the blob in the given
 * transaction and holds it in a BlobGuard, so an error thrown midway still releases it. On success
 * it closes the blob and then clears the guard, so the closed blob is not released a second time.
 */
#include "platform/fb/blobio.h"

#include "platform/fb/error.h"

namespace pv::fb::detail {

namespace {

// Releases a blob that an error left open.
struct BlobGuard {
    Firebird::IBlob* blob;
    ~BlobGuard() {
        if (blob)
            blob->release();
    }
};

// The largest piece moved per call; readBlob's stack buffer has exactly this size.
constexpr unsigned kSegment = 32768;

} // namespace

QByteArray readBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra, ISC_QUAD id) {
    Status status;
    BlobGuard guard{att->openBlob(&status, tra, &id, 0, nullptr)};
    QByteArray out;
    char buffer[kSegment];
    for (;;) {
        unsigned got = 0;
        // RESULT_SEGMENT means the buffer took only part of a segment and the rest comes on the
        // next call, so both results append; any other result, such as the end of the blob, ends
        // the loop.
        const int rc = guard.blob->getSegment(&status, sizeof buffer, buffer, &got);
        if (rc == Firebird::IStatus::RESULT_OK || rc == Firebird::IStatus::RESULT_SEGMENT)
            out.append(buffer, static_cast<qsizetype>(got));
        else
            break;
    }
    guard.blob->close(&status);
    guard.blob = nullptr;
    return out;
}

ISC_QUAD writeBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra, const QByteArray& data) {
    Status status;
    ISC_QUAD id{};
    BlobGuard guard{att->createBlob(&status, tra, &id, 0, nullptr)};
    // Empty data writes no segment and returns the id createBlob filled in, which is an empty
    // blob.
    for (qsizetype pos = 0; pos < data.size(); pos += kSegment) {
        const auto n = static_cast<unsigned>(std::min<qsizetype>(kSegment, data.size() - pos));
        guard.blob->putSegment(&status, n, data.constData() + pos);
    }
    guard.blob->close(&status);
    guard.blob = nullptr;
    return id;
}

} // namespace pv::fb::detail
