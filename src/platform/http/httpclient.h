#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <vector>

namespace pv::http {

// How every request of the program reaches a peer: TLS 1.2 or later with the peer's certificate
// and host name checked against the system's authorities, or against `caFile` (a PEM bundle, for
// a practice behind a private authority), and no request waiting longer than its time-outs.
struct Options {
    QString caFile;
    int connectTimeoutMs = 15000;
    int timeoutMs = 60000;
};

// A form field, its value as typed: the client percent-encodes it.
struct FormField {
    QString name;
    QString value;
};

// A part of a multipart form: its bytes as they are sent and their content type.
struct MultipartField {
    QString name;
    QByteArray content;
    QString contentType;
};

// What came back. `ok` only for an answer with a 2xx status; otherwise `error` says why, in the
// user's words (the peer could not be reached, did not answer in time, its certificate was not
// trusted, or it answered with an HTTP error).
struct Response {
    bool ok = false;
    int status = 0;
    QByteArray body;
    QString contentType;
    QString error;

    // The body as text, in the character set the answer names (UTF-8 when it names none and the
    // bytes are UTF-8, otherwise Windows-1252).
    QString text() const;
};

// A blocking HTTP client over libcurl for posting forms to the outside services (SMS gateways).
// Only http and https are spoken, redirects are not followed, and nothing of the request or the
// answer is logged. Runs on the caller's thread.
class Client {
public:
    explicit Client(Options options = {});

    // "application/x-www-form-urlencoded" with the fields in their order; `contentType` may add a
    // charset. The values travel percent-encoded in UTF-8.
    Response postForm(const QUrl& url, const std::vector<FormField>& fields,
                      const QString& contentType = QStringLiteral("application/x-www-form-urlencoded"));
    // "multipart/form-data" with one part per field.
    Response postMultipart(const QUrl& url, const std::vector<MultipartField>& fields);

    const Options& options() const { return options_; }

private:
    Options options_;
};

// "name=value&name=value", names and values percent-encoded in UTF-8 (only letters, digits and
// "-._~" stay as they are).
QByteArray formEncoded(const std::vector<FormField>& fields);

} // namespace pv::http
