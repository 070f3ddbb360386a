/*
 * Gives the Firebird layer lazily created, process-wide master, utility and provider interfaces,
 * plus two scope-bound helpers. Status wraps a status object taken from the master and disposes it
 * on destruction. Its checkException hook runs after each API call made through it and turns
 * errors into pv::fb::Error carrying the formatted text, the GDS codes and the SQL code. Xpb
 * forwards each insert to a builder through its own Status, so a failed insert throws, and it
 * disposes the builder at the end.
 */
#include "platform/fb/api.h"

#include "platform/fb/error.h"

#include <QString>
#include <ibase.h>
#include <vector>

namespace pv::fb::detail {

Firebird::IMaster* master() {
    // Function-local statics are initialised once, on first use, and that initialisation is
    // thread-safe under C++11.
    static Firebird::IMaster* instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util() {
    static Firebird::IUtil* instance = master()->getUtilInterface();
    return instance;
}

Firebird::IProvider* provider() {
    // One dispatcher for the whole run: it routes local paths to the embedded engine and
    // host:path locations to a server.
    static Firebird::IProvider* instance = master()->getDispatcher();
    return instance;
}

namespace {

Error errorFromStatus(Firebird::IStatus* status) {
    // The formatted message is cut to fit this buffer.
    char text[4096];
    util()->formatStatus(text, sizeof text, status);
    const intptr_t* vector = status->getErrors();

    std::vector<long> codes;
    // The vector is a run of (kind, value) pairs ending at isc_arg_end; only isc_arg_gds values
    // are collected as error codes.
    for (const intptr_t* p = vector; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        const intptr_t value = *p++;
        if (kind == isc_arg_gds)
            codes.push_back(static_cast<long>(value));
        else if (kind == isc_arg_cstring)
            ++p; // a counted string takes one more slot
    }
    // isc_sqlcode reads the legacy status vector, whose element type matches intptr_t here.
    const int sqlCode = static_cast<int>(isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(vector)));
    return Error(QString::fromUtf8(text).trimmed(), sqlCode, std::move(codes));
}

} // namespace

Status::Status() : BaseStatusWrapper(master()->getStatus()), owned_(status) {}

Status::~Status() {
    owned_->dispose();
}

void Status::checkException(Status* s) {
    // Only errors throw; a status holding just warnings passes.
    if (s->dirty && (s->getState() & Firebird::IStatus::STATE_ERRORS))
        throw errorFromStatus(s->status);
}

// status_ is declared before builder_, so it already exists when it is handed to the builder's
// creation; the builder starts with an empty buffer.
Xpb::Xpb(unsigned kind) : builder_(util()->getXpbBuilder(&status_, kind, nullptr, 0)) {}

Xpb::~Xpb() {
    builder_->dispose();
}

Xpb& Xpb::tag(unsigned char t) {
    builder_->insertTag(&status_, t);
    return *this;
}

Xpb& Xpb::integer(unsigned char t, int value) {
    builder_->insertInt(&status_, t, value);
    return *this;
}

Xpb& Xpb::string(unsigned char t, const char* value) {
    builder_->insertString(&status_, t, value);
    return *this;
}

Xpb& Xpb::bytes(unsigned char t, const void* data, unsigned length) {
    builder_->insertBytes(&status_, t, data, length);
    return *this;
}

unsigned Xpb::length() {
    return builder_->getBufferLength(&status_);
}

const unsigned char* Xpb::buffer() {
    return builder_->getBuffer(&status_);
}

} // namespace pv::fb::detail
