#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace pvtest {

// A web peer on loopback for the program's HTTP clients: it records every request it gets and
// answers each with the next answer it was told (or the default one). It runs on a thread of its
// own, so that a request the program makes and waits for on the test's thread is answered. With a
// certificate and key it speaks TLS only.
class HttpStandIn {
public:
    struct Part {
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray content;
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;

        QByteArray header(const char* name) const { return headers.value(QByteArray(name).toLower()); }
        // A part of a multipart body by its field name; an empty part when there is none.
        Part part(const QByteArray& name) const;
        // Each form field of an url-encoded body, its value decoded.
        QMap<QString, QString> formFields() const;
        // The field names of an url-encoded body in their order.
        QStringList formNames() const;
    };
    struct Answer {
        int status = 200;
        QByteArray body = "OK";
        QByteArray contentType = "text/plain; charset=utf-8";
        // Reads the request and never answers (a peer that hangs).
        bool silent = false;
        // Answers only after this pause (a slow peer).
        int delayMs = 0;
    };

    HttpStandIn();
    // TLS with this certificate and key (PEM files).
    HttpStandIn(const QString& certificateFile, const QString& keyFile);
    ~HttpStandIn();
    HttpStandIn(const HttpStandIn&) = delete;
    HttpStandIn& operator=(const HttpStandIn&) = delete;

    bool listening() const { return port_ != 0; }
    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>" (https with TLS).
    QString url() const;

    // The answer to the next request not yet answered; later calls queue further answers.
    void thenAnswer(Answer answer);
    void thenAnswer(const QByteArray& body) { thenAnswer(Answer{200, body}); }
    // The answer when none is queued.
    void answerByDefault(Answer answer);

    std::vector<Request> requests() const;
    void clear();

    // For the server's thread.
    Answer takeAnswer();
    void record(Request request);

private:
    class Thread;
    std::unique_ptr<Thread> thread_;
    quint16 port_ = 0;
    bool tls_ = false;
    mutable std::mutex mutex_;
    std::deque<Answer> answers_;
    Answer default_;
    std::vector<Request> requests_;
};

// A throw-away certificate authority and a server certificate it signed, made with openssl in a
// folder of their own: for TLS tests of the program's clients.
struct ThrowAwayCa {
    QString caCertificate;
    QString serverCertificate;
    QString serverKey;
    QString failure; // empty when the files were made

    // `serverNames` go into the certificate's subject alternative names ("IP:127.0.0.1").
    static ThrowAwayCa make(const QString& folder, const QString& serverNames);
};

} // namespace pvtest
