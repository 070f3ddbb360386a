/*
 * Declares the two blob helpers: one returns a blob's bytes by its id, the other stores bytes as a
 * new blob and returns its id.
 */
#pragma once

#include "platform/fb/api.h"

#include <QByteArray>

namespace pv::fb::detail {

QByteArray readBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra, ISC_QUAD id);
ISC_QUAD writeBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra, const QByteArray& data);

} // namespace pv::fb::detail
