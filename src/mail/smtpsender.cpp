/*
 * Turns a MailMessage into one SMTP transfer through libcurl and reports whether the server took
 * it, with the server's words or curl's. One easy handle serves every send: its options are reset
 * and set anew for each message, while its open connection stays for the next. The MIME tree and
 * header lists are built on the spot and must live until the transfer ends. What the server says
 * is caught by onDebug, whose Answers decide the result together with curl's own code.
 */
#include "smtpsender.h"

#include <QByteArrayList>
#include <QDir>

#include <curl/curl.h>

#include <mutex>

namespace tallomo {

namespace {

// curl_global_init has to come before other use of libcurl; call_once keeps it to a single run
// even when several threads create senders.
void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The header holds the handle as void*, which spares those who include it curl's own header.
CURL* handle(void* curl) {
    return static_cast<CURL*>(curl);
}

// Owns the lists and the MIME tree of one transfer.
struct CurlList {
    // Freed once by the destructor, so a CurlList must not be copied: both copies would free the
    // same list.
    curl_slist* list = nullptr;
    ~CurlList() { curl_slist_free_all(list); }
    // curl_slist_append copies the text, so a temporary may be passed, and returns the head of the
    // list, to be kept for the next call.
    void add(const QByteArray& line) { list = curl_slist_append(list, line.constData()); }
};

// The last line the server sent, from curl's debug stream: what it said to
// the last command. Only what comes in is kept, never the login sent out.
struct Answers {
    QByteArray last;    // the last line the server sent
    QByteArray refusal; // the first 4xx or 5xx line, which says why a send failed
};
// curl calls this for each piece of its debug stream; incoming headers are the server's replies.
// `data` has no closing zero, so its size must be used. The first refusal is kept because later
// replies overwrite `last`: after "550 5.1.1 mailbox unavailable", a following "250 ..." would
// hide the reason. curl requires 0 as the return value.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* answers) {
    if (type == CURLINFO_HEADER_IN) {
        auto* said = static_cast<Answers*>(answers);
        said->last = QByteArray(data, static_cast<qsizetype>(size)).trimmed();
        if (said->refusal.isEmpty() && (said->last.startsWith('4') || said->last.startsWith('5')))
            said->refusal = said->last;
    }
    return 0;
}

} // namespace

SmtpSender::SmtpSender(const MailSettings& settings, const QString& password)
    : settings_(settings)
    , password_(password.toUtf8()) {
    initCurl();
    // A failure here leaves a null handle, which send reports as its answer.
    curl_ = curl_easy_init();
}

SmtpSender::~SmtpSender() {
    if (curl_)
        curl_easy_cleanup(handle(curl_));
    password_.fill('\0');
}

SendResult SmtpSender::send(const MailMessage& message) {
    SendResult result;
    // Builds the headers before anything touches the network, so a message they cannot be made for
    // fails without a connection.
    const Result<QList<QByteArray>> headers = messageHeaders(message);
    if (!headers) {
        result.answer = headers.message;
        return result;
    }
    if (!curl_) {
        result.answer = QStringLiteral("libcurl could not be started");
        return result;
    }
    CURL* curl = handle(curl_);
    // Clears the options of the message before but keeps live connections, which lets a run of
    // letters share one login.
    curl_easy_reset(curl);

    // "smtps" speaks TLS from the first byte; "smtp" starts plain and is upgraded or not according
    // to CURLOPT_USE_SSL below.
    const QByteArray scheme = settings_.tls == MailTls::Tls ? "smtps" : "smtp";
    // An IPv6 address goes in brackets; a name or an IPv4 address as it is.
    const QByteArray host = settings_.host.contains(QLatin1Char(':'))
                                ? '[' + settings_.host.toUtf8() + ']'
                                : settings_.host.toUtf8();
    const QByteArray url = scheme + "://" + host + ':' + QByteArray::number(settings_.port);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // CURLUSESSL_ALL makes TLS a condition: a server that does not offer STARTTLS fails the send
    // instead of getting the letter unencrypted.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     settings_.tls == MailTls::None ? static_cast<long>(CURLUSESSL_NONE)
                                                    : static_cast<long>(CURLUSESSL_ALL));
    // The first option checks the certificate's chain, the second, with the value 2, that it was
    // issued for this host name.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = QFile::encodeName(settings_.caFile);
    // Left unset, libcurl uses its default certificates; setting an empty path would replace them.
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    const QByteArray user = settings_.user.toUtf8();
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password_.constData());
    }
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    // Bounds the whole transfer, connecting included. To curl 0 means no limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds_));

    const QByteArray from = '<' + message.fromAddress.toUtf8() + '>';
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    CurlList recipients;
    recipients.add('<' + message.toAddress.toUtf8() + '>');
    // Unlike strings, lists are not copied by curl_easy_setopt: both lists here must outlive
    // curl_easy_perform.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.list);
    CurlList headerLines;
    for (const QByteArray& line : headers.value)
        headerLines.add(line);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerLines.list);

    // multipart/mixed: the text as plain and HTML alternatives, then the attachments.
    curl_mime* mime = curl_mime_init(curl);
    // Plain text goes first and HTML second, because in multipart/alternative the later part is
    // the preferred one.
    curl_mime* alternative = curl_mime_init(curl);
    const QByteArray text = message.text.toUtf8();
    const QByteArray html = message.html.toUtf8();
    curl_mimepart* part = curl_mime_addpart(alternative);
    curl_mime_data(part, text.constData(), static_cast<size_t>(text.size()));
    curl_mime_type(part, "text/plain; charset=UTF-8");
    curl_mime_encoder(part, "quoted-printable");
    part = curl_mime_addpart(alternative);
    curl_mime_data(part, html.constData(), static_cast<size_t>(html.size()));
    curl_mime_type(part, "text/html; charset=UTF-8");
    curl_mime_encoder(part, "quoted-printable");
    part = curl_mime_addpart(mime);
    // Hands `alternative` over to the part of `mime`; from here on it is freed with `mime` and
    // must not be freed by itself.
    curl_mime_subparts(part, alternative);
    curl_mime_type(part, "multipart/alternative");
    CurlList inlineBody;
    inlineBody.add("Content-Disposition: inline");
    // The closing 0 leaves the list with us, so inlineBody has to live until the MIME tree is
    // freed.
    curl_mime_headers(part, inlineBody.list, 0);
    // Held through pointers, since a growing vector of CurlList would copy its elements and free
    // their lists twice.
    std::vector<std::unique_ptr<CurlList>> partHeaders;
    for (const MailAttachment& attachment : message.attachments) {
        part = curl_mime_addpart(mime);
        curl_mime_data(part, attachment.bytes.constData(),
                       static_cast<size_t>(attachment.bytes.size()));
        curl_mime_type(part, attachment.type.constData());
        curl_mime_encoder(part, "base64");
        const QByteArray fileName = oneLine(attachment.fileName).toUtf8();
        curl_mime_filename(part, fileName.constData());
        // Only an attachment with an id can be shown inside the HTML, through a "cid:" address
        // that names it.
        if (!attachment.contentId.isEmpty()) {
            partHeaders.push_back(std::make_unique<CurlList>());
            partHeaders.back()->add("Content-ID: <" + attachment.contentId + '>');
            curl_mime_headers(part, partHeaders.back()->list, 0);
        }
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);

    Answers answer;
    // Starts empty, so that an empty text after the transfer means curl gave no detail.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &answer);
    // Without verbose mode curl does not call the debug function, and no answer would be caught.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);

    const CURLcode code = curl_easy_perform(curl);
    // Also frees the alternative part; the header lists it points to are still alive here.
    curl_mime_free(mime);
    // Nothing of this message is used again: the lists go with their owners.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);

    // Both must hold: curl ended well, and no reply began with 4 or 5.
    result.sent = code == CURLE_OK && answer.refusal.isEmpty();
    if (result.sent) {
        result.answer = QString::fromUtf8(answer.last);
    } else if (!answer.refusal.isEmpty()) {
        // The server said no: its own words first.
        result.answer = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(answer.refusal),
                                                      QString::fromUtf8(error));
    } else {
        // No refusal: the connection or TLS failed, as curl tells it.
        const QString what = QString::fromUtf8(curl_easy_strerror(code));
        result.answer =
            error[0] ? QStringLiteral("%1: %2").arg(what, QString::fromUtf8(error)) : what;
    }
    return result;
}

} // namespace tallomo
