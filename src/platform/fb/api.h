#pragma once

// Access to the Firebird OO API for the files of this layer only; callers above the layer
// never see Firebird's interfaces.

#include <firebird/Interface.h>

namespace pv::fb::detail {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// A status wrapper that turns every error of the OO API into pv::fb::Error.
class Status : public Firebird::BaseStatusWrapper<Status> {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    static void checkException(Status* status);

private:
    Firebird::IStatus* owned_;
};

// Builds a parameter block (DPB, TPB, SPB, BPB) and releases the builder when done.
class Xpb {
public:
    Xpb(unsigned kind);
    ~Xpb();
    Xpb(const Xpb&) = delete;
    Xpb& operator=(const Xpb&) = delete;

    Xpb& tag(unsigned char t);
    Xpb& integer(unsigned char t, int value);
    Xpb& string(unsigned char t, const char* value);
    Xpb& bytes(unsigned char t, const void* data, unsigned length);
    unsigned length();
    const unsigned char* buffer();

private:
    Status status_;
    Firebird::IXpbBuilder* builder_;
};

} // namespace pv::fb::detail
