/*
 * Posts forms through libcurl using one easy handle per request. prepared() applies the shared
 * settings and points the answer's bytes at a buffer the caller owns; the post method then adds
 * its body and headers, and perform() turns the outcome into a Response that carries a Spanish
 * message for the user. The handle, the header list and the mime tree are freed by unique_ptr
 * deleters when the call returns. Response::text() picks the decoding from the charset named in
 * the content type.
 */
#include "platform/http/httpclient.h"

#include "platform/codec/cp1252.h"

#include <curl/curl.h>

#include <QRegularExpression>
#include <memory>
#include <mutex>

namespace pv::http {

namespace {

void initialiseOnce() {
    static std::once_flag once;
    // Global libcurl initialisation runs once per process, before the first easy handle, whichever
    // thread posts first.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;
using Mime = std::unique_ptr<curl_mime, MimeDeleter>;

// libcurl treats any return other than size*count as an error and aborts the transfer, so every
// chunk is taken in full.
size_t collectBody(char* data, size_t size, size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// Everything a request sets the same way: the address, TLS and its checks, the time-outs, and
// where the answer goes.
Easy prepared(const QUrl& url, const Options& options, QByteArray& body, char* errorBuffer) {
    initialiseOnce();
    Easy easy(curl_easy_init());
    // A null handle is returned as it is; both post methods answer it with notStarted().
    if (!easy)
        return easy;
    CURL* e = easy.get();
    const QByteArray address = url.toEncoded();
    curl_easy_setopt(e, CURLOPT_URL, address.constData()); // copied by libcurl
    // Only http and https addresses are accepted. With redirects off, a 3xx answer comes back as
    // it is and fails the 2xx check in perform().
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, since requests run on the caller's
    // thread, whichever that is.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // TLS 1.2 is the minimum, so newer versions are still negotiated. VERIFYHOST 2 requires the
    // certificate to name the host.
    curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.isEmpty()) {
        const QByteArray caFile = options.caFile.toLocal8Bit();
        // libcurl copies option strings, so the local caFile bytes may go when the block ends.
        curl_easy_setopt(e, CURLOPT_CAINFO, caFile.constData());
    }
    // Both values are in milliseconds. With the defaults, connecting may take 15 s and the whole
    // request 60 s, the connection included.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeoutMs));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &collectBody);
    // body is the caller's array, filled by collectBody while curl_easy_perform runs.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    return easy;
}

// Groups libcurl codes into messages for the user: a bad address, an unknown host, a refused
// connection, a time-out, and TLS failures that all read as an untrusted certificate or no TLS
// 1.2. Any other code falls back to libcurl's own description.
QString transportError(CURLcode code, const QString& host) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("La dirección del servidor %1 no es válida.").arg(host);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("No se encuentra el servidor %1.").arg(host);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("No se puede conectar con el servidor %1.").arg(host);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("El servidor %1 no ha contestado a tiempo.").arg(host);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return QStringLiteral("No se ha podido establecer una conexión segura con el servidor %1: su "
                              "certificado no es de confianza o no admite TLS 1.2.")
            .arg(host);
    default:
        return QStringLiteral("Error de comunicación con el servidor %1 (%2).")
            .arg(host, QString::fromUtf8(curl_easy_strerror(code)));
    }
}

Response perform(CURL* e, const QUrl& url, QByteArray& body) {
    Response response;
    const CURLcode code = curl_easy_perform(e);
    // When the URL has no host, the message names the whole URL with its user info removed, so no
    // credentials end up in the user's text.
    const QString host = url.host().isEmpty() ? url.toString(QUrl::RemoveUserInfo) : url.host();
    if (code != CURLE_OK) {
        response.error = transportError(code, host);
        return response;
    }
    long status = 0;
    // The status is read only after the transport has succeeded. A 4xx or 5xx answer still carries
    // its body and content type along with the error.
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    const char* type = nullptr;
    curl_easy_getinfo(e, CURLINFO_CONTENT_TYPE, &type);
    response.status = static_cast<int>(status);
    response.body = std::move(body);
    // The content-type pointer belongs to the handle and lives only until cleanup, so it is copied
    // into a QString here.
    response.contentType = type ? QString::fromLatin1(type) : QString();
    response.ok = status >= 200 && status < 300;
    if (!response.ok)
        response.error =
            QStringLiteral("El servidor %1 ha contestado con el error HTTP %2.").arg(host).arg(status);
    return response;
}

Response notStarted() {
    Response response;
    response.error = QStringLiteral("No se ha podido preparar la conexión.");
    return response;
}

} // namespace

QString Response::text() const {
    // Captures the value after "charset=", quoted or not, up to ";", a quote or whitespace. For
    // example, "text/plain; charset=\"ISO-8859-1\"" gives "iso-8859-1" after toLower.
    static const QRegularExpression charsetOf(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString charset = charsetOf.match(contentType).captured(1).toLower();
    // These three labels are decoded as Windows-1252. Anything else, utf-8 or a missing charset
    // included, goes through the UTF-8-or-Windows-1252 fallback.
    if (charset == u"iso-8859-1" || charset == u"latin1" || charset == u"windows-1252")
        return cp1252::decode(body);
    return cp1252::decodeUtf8OrCp1252(body);
}

Client::Client(Options options) : options_(std::move(options)) {}

QByteArray formEncoded(const std::vector<FormField>& fields) {
    QByteArray out;
    // Example: {"to","a b"} and {"msg","ñ"} give "to=a%20b&msg=%C3%B1". The text is encoded as
    // UTF-8, and a space becomes %20, not "+".
    for (const FormField& f : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(f.name) + '=' + QUrl::toPercentEncoding(f.value);
    }
    return out;
}

Response Client::postForm(const QUrl& url, const std::vector<FormField>& fields, const QString& contentType) {
    QByteArray received;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const Easy easy = prepared(url, options_, received, errorBuffer);
    if (!easy)
        return notStarted();
    // CURLOPT_POSTFIELDS does not copy the data, so body must stay alive until perform() returns,
    // which it does in this scope.
    const QByteArray body = formEncoded(fields);
    curl_easy_setopt(easy.get(), CURLOPT_POST, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, body.constData());
    // The size is given explicitly, so libcurl does not look for a terminating zero.
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    // This header replaces the Content-Type that libcurl would send for a form post; the value is
    // converted as Latin-1.
    const QByteArray header = "Content-Type: " + contentType.toLatin1();
    // The list has to outlive curl_easy_perform. It is freed by HeaderList when the method
    // returns.
    HeaderList headers(curl_slist_append(nullptr, header.constData()));
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
    return perform(easy.get(), url, received);
}

Response Client::postMultipart(const QUrl& url, const std::vector<MultipartField>& fields) {
    QByteArray received;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const Easy easy = prepared(url, options_, received, errorBuffer);
    if (!easy)
        return notStarted();
    // The mime tree is tied to this handle and freed by Mime after perform(). libcurl copies each
    // part's name and data, so the locals may go at the end of each iteration.
    Mime mime(curl_mime_init(easy.get()));
    for (const MultipartField& f : fields) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        const QByteArray name = f.name.toUtf8();
        const QByteArray type = f.contentType.toLatin1();
        curl_mime_name(part, name.constData());
        curl_mime_data(part, f.content.constData(), static_cast<size_t>(f.content.size()));
        // With an empty content type, libcurl chooses the part's type.
        if (!type.isEmpty())
            curl_mime_type(part, type.constData());
    }
    // MIMEPOST makes the request a POST with multipart/form-data, and libcurl supplies the
    // boundary.
    curl_easy_setopt(easy.get(), CURLOPT_MIMEPOST, mime.get());
    return perform(easy.get(), url, received);
}

} // namespace pv::http
