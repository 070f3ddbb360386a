/*
 * Implements a loopback HTTP or HTTPS peer whose server lives on a thread of its own. A Server
 * accepts sockets, and a Connection per socket parses one request, records it in the HttpStandIn
 * and writes the next answer taken from it. The queues are shared by the test thread and the
 * server thread under one mutex. The constructor blocks until the server listens or fails, and the
 * destructor stops that thread's event loop.
 */
#include "support/httpstandin.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <future>

namespace pvtest {

namespace {

// Names are lowercased so that Request::header finds them in any case. Lines without a colon, or
// starting with one, are skipped, and a repeated name keeps its last value.
QMap<QByteArray, QByteArray> headersOf(const QList<QByteArray>& lines) {
    QMap<QByteArray, QByteArray> headers;
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return headers;
}

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// One connection: the request is read whole (headers and Content-Length bytes), recorded and
// answered, and the connection closed.
class Connection : public QObject {
public:
    // The Connection is a child of the socket, so it is deleted along with the socket after a
    // disconnect or an error.
    Connection(QTcpSocket* socket, HttpStandIn& owner) : QObject(socket), socket_(socket), owner_(owner) {
        connect(socket, &QTcpSocket::readyRead, this, &Connection::read);
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QAbstractSocket::errorOccurred, socket, &QObject::deleteLater);
    }

private:
    void read() {
        buffer_ += socket_->readAll();
        // Bytes that arrive after the answer are still read out but ignored: one request per
        // connection.
        if (done_)
            return;
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        QList<QByteArray> lines = buffer_.left(end).split('\n');
        for (QByteArray& line : lines)
            line = line.trimmed();
        // A request line such as "POST /send HTTP/1.1" gives method POST and path /send; missing
        // words give empty values.
        const QList<QByteArray> first = lines.takeFirst().split(' ');
        HttpStandIn::Request request;
        request.method = first.value(0);
        request.path = first.value(1);
        request.headers = headersOf(lines);
        // A missing Content-Length reads as 0, so a request without a body is complete at the
        // blank line. With headers ending at offset 100 and a length of 10, 114 bytes are needed.
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer_.size() < end + 4 + length) {
            // A client that sent Expect: 100-continue waits for this interim reply before sending
            // its body; continued_ makes sure it is written only once.
            if (!continued_ && request.header("Expect").toLower() == "100-continue") {
                continued_ = true;
                socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return;
        }
        done_ = true;
        request.body = buffer_.mid(end + 4, length);
        // Recording comes before taking the answer, so requests() lists a request even when its
        // answer is silent or delayed.
        owner_.record(request);
        const HttpStandIn::Answer answer = owner_.takeAnswer();
        // A silent answer writes nothing and leaves the connection open until the client closes
        // it.
        if (answer.silent)
            return;
        if (answer.delayMs > 0) {
            // The timer's context is this Connection, so if the socket and its Connection are gone
            // before the pause ends, nothing is sent.
            QTimer::singleShot(answer.delayMs, this, [this, answer] { send(answer); });
            return;
        }
        send(answer);
    }

    void send(const HttpStandIn::Answer& answer) {
        socket_->write("HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) +
                       "\r\nContent-Type: " + answer.contentType +
                       "\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                       "\r\nConnection: close\r\n\r\n" + answer.body);
        socket_->disconnectFromHost();
    }

    QTcpSocket* socket_;
    HttpStandIn& owner_;
    QByteArray buffer_;
    bool continued_ = false;
    bool done_ = false;
};

class Server : public QTcpServer {
public:
    // Without a certificate file the server speaks plain TCP. The key is read as an elliptic-curve
    // PEM key, the kind ThrowAwayCa makes.
    Server(HttpStandIn& owner, const QString& certificateFile, const QString& keyFile) : owner_(owner) {
        if (certificateFile.isEmpty())
            return;
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificateFile);
        if (!certificates.isEmpty())
            certificate_ = certificates.first();
        QFile key(keyFile);
        if (key.open(QIODevice::ReadOnly))
            key_ = QSslKey(key.readAll(), QSsl::Ec);
        tls_ = true;
    }

protected:
    void incomingConnection(qintptr descriptor) override {
        if (!tls_) {
            auto* socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
            new Connection(socket, owner_);
            return;
        }
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(certificate_);
        socket->setPrivateKey(key_);
        socket->setProtocol(QSsl::TlsV1_2OrLater);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        new Connection(socket, owner_);
        // The Connection is attached before the handshake starts, so its readyRead handler is in
        // place for the first decrypted bytes; VerifyNone means no client certificate is asked
        // for.
        socket->startServerEncryption();
    }

private:
    HttpStandIn& owner_;
    bool tls_ = false;
    QSslCertificate certificate_;
    QSslKey key_;
};

} // namespace

class HttpStandIn::Thread : public QThread {
public:
    Thread(HttpStandIn& owner, QString certificateFile, QString keyFile)
        : owner_(owner), certificateFile_(std::move(certificateFile)), keyFile_(std::move(keyFile)) {}

    std::promise<quint16> port;

protected:
    // Creating the Server inside run() ties it and its sockets to this thread, where exec() serves
    // them. Port 0 lets the system pick a free port, and a failed listen sends 0, which makes
    // listening() false.
    void run() override {
        Server server(owner_, certificateFile_, keyFile_);
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            port.set_value(0);
            return;
        }
        port.set_value(server.serverPort());
        exec();
    }

private:
    HttpStandIn& owner_;
    QString certificateFile_, keyFile_;
};

HttpStandIn::HttpStandIn() : HttpStandIn(QString(), QString()) {}

HttpStandIn::HttpStandIn(const QString& certificateFile, const QString& keyFile)
    : thread_(std::make_unique<Thread>(*this, certificateFile, keyFile)), tls_(!certificateFile.isEmpty()) {
    std::future<quint16> port = thread_->port.get_future();
    thread_->start();
    // Blocks until run() has set the port, so port() and url() are valid as soon as the
    // constructor returns.
    port_ = port.get();
}

// quit ends exec(), so run() returns and the Server with its sockets is destroyed on its own
// thread before wait returns.
HttpStandIn::~HttpStandIn() {
    thread_->quit();
    thread_->wait();
}

QString HttpStandIn::url() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port_);
}

void HttpStandIn::thenAnswer(Answer answer) {
    const std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

void HttpStandIn::answerByDefault(Answer answer) {
    const std::lock_guard lock(mutex_);
    default_ = std::move(answer);
}

std::vector<HttpStandIn::Request> HttpStandIn::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void HttpStandIn::clear() {
    const std::lock_guard lock(mutex_);
    requests_.clear();
    answers_.clear();
}

// Queued answers go out first in, first out; default_ is copied, not consumed, so it serves every
// request once the queue is empty.
HttpStandIn::Answer HttpStandIn::takeAnswer() {
    const std::lock_guard lock(mutex_);
    if (answers_.empty())
        return default_;
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

void HttpStandIn::record(Request request) {
    const std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
}

HttpStandIn::Part HttpStandIn::Request::part(const QByteArray& name) const {
    const QByteArray type = header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return {};
    QByteArray boundary = type.mid(at + 9).trimmed();
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    qsizetype from = body.indexOf(delimiter);
    while (from >= 0) {
        // Each part runs from past the delimiter's line end to the CR LF before the next
        // delimiter. With boundary xyz and body "--xyz\r\nContent-Disposition: form-data;
        // name=\"f\"\r\n\r\nabc\r\n--xyz--", part f holds abc. The closing "--xyz--" has no
        // delimiter after it, so the loop stops there.
        const qsizetype start = from + delimiter.size() + 2; // past the line end
        const qsizetype next = body.indexOf(delimiter, start);
        if (next < 0)
            break;
        const QByteArray whole = body.mid(start, next - start - 2); // without the CR LF before it
        const qsizetype end = whole.indexOf("\r\n\r\n");
        if (end >= 0) {
            QList<QByteArray> lines = whole.left(end).split('\n');
            for (QByteArray& line : lines)
                line = line.trimmed();
            Part part{headersOf(lines), whole.mid(end + 4)};
            // A part is matched by name="<name>" in its content-disposition header; a part without
            // a blank line after its headers is skipped.
            if (part.headers.value("content-disposition").contains("name=\"" + name + '"'))
                return part;
        }
        from = next;
    }
    return {};
}

QMap<QString, QString> HttpStandIn::Request::formFields() const {
    QMap<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            continue;
        // '+' becomes a space in values before percent-decoding, so an encoded %2B stays a plus.
        // Names are decoded without that step, and a repeated name keeps the last value.
        fields.insert(QUrl::fromPercentEncoding(pair.left(eq)),
                      QUrl::fromPercentEncoding(QByteArray(pair.mid(eq + 1)).replace('+', ' ')));
    }
    return fields;
}

QStringList HttpStandIn::Request::formNames() const {
    QStringList names;
    for (const QByteArray& pair : body.split('&'))
        names << QUrl::fromPercentEncoding(pair.left(pair.indexOf('=')));
    return names;
}

ThrowAwayCa ThrowAwayCa::make(const QString& folder, const QString& serverNames) {
    ThrowAwayCa ca;
    const QDir dir(folder);
    ca.caCertificate = dir.filePath(QStringLiteral("ca.pem"));
    ca.serverCertificate = dir.filePath(QStringLiteral("server.pem"));
    ca.serverKey = dir.filePath(QStringLiteral("server.key"));
    const QString extensions = dir.filePath(QStringLiteral("server.ext"));
    QFile ext(extensions);
    if (!ext.open(QIODevice::WriteOnly)) {
        ca.failure = QStringLiteral("cannot write ") + extensions;
        return ca;
    }
    ext.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" +
              serverNames.toUtf8() + '\n');
    ext.close();
    // New keys on the P-256 curve are written without a passphrase (-nodes), so the Server can
    // load the key file directly.
    const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The three steps run in order. The first makes a self-signed CA certificate, the second a
    // server key with a signing request, and the third has the CA sign that request with the
    // extension file. Both certificates are valid for two days.
    const std::vector<QStringList> steps = {
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
            QStringList{QStringLiteral("-keyout"), dir.filePath(QStringLiteral("ca.key")),
                        QStringLiteral("-out"), ca.caCertificate, QStringLiteral("-days"),
                        QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Prueba CA")},
        QStringList{QStringLiteral("req")} + ecKey +
            QStringList{QStringLiteral("-keyout"), ca.serverKey, QStringLiteral("-out"),
                        dir.filePath(QStringLiteral("server.csr")), QStringLiteral("-subj"),
                        QStringLiteral("/CN=servidor")},
        {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
         dir.filePath(QStringLiteral("server.csr")), QStringLiteral("-CA"), ca.caCertificate,
         QStringLiteral("-CAkey"), dir.filePath(QStringLiteral("ca.key")), QStringLiteral("-CAcreateserial"),
         QStringLiteral("-out"), ca.serverCertificate, QStringLiteral("-days"), QStringLiteral("2"),
         QStringLiteral("-extfile"), extensions}};
    for (const QStringList& arguments : steps) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        // The first step that times out or exits non-zero stops the rest, and its command line and
        // stderr go into failure.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            ca.failure = QStringLiteral("openssl ") + arguments.join(u' ') + QStringLiteral(": ") +
                         QString::fromLocal8Bit(openssl.readAllStandardError());
            return ca;
        }
    }
    return ca;
}

} // namespace pvtest
