/*
 * Sends one message over SMTP with a single libcurl easy handle. The addresses go in angle
 * brackets as the envelope, ReadUpload feeds the message text in pieces from an Upload cursor, and
 * AbortWhenStopping watches the shared stop flag. The result of curl_easy_perform and the server's
 * last reply code are then mapped onto an Outcome.
 */
#include "SmtpDelivery.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The text is referenced, not copied, so it must outlive the transfer; `sent` counts the bytes
// already handed over.
struct Upload {
    const std::string& text;
    std::size_t sent = 0;
};

std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* data) {
    Upload& upload = *static_cast<Upload*>(data);
    // Once `sent` reaches the end this returns 0, which tells libcurl the message is complete.
    const std::size_t length = std::min(size * count, upload.text.size() - upload.sent);
    std::memcpy(buffer, upload.text.data() + upload.sent, length);
    upload.sent += length;
    return length;
}

// libcurl calls this about once a second even while the mail server says nothing, so a stop
// never waits out the time-outs.
int AbortWhenStopping(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

}  // namespace

SmtpDelivery::Outcome SmtpDelivery::Deliver(const std::string& to, const std::string& text,
                                            std::string& error) const {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    if (!curl) {
        error = "libcurl could not start";
        return Outcome::Failed;
    }
    Upload upload{text};
    const std::string from = "<" + settings_.from + ">";
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
        curl_slist_append(nullptr, ("<" + to + ">").c_str()), curl_slist_free_all);
    char reason[CURL_ERROR_SIZE] = "";
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, settings_.url.c_str());
    // Only SMTP and SMTPS are allowed, whatever scheme the configured URL names.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, reason);
    // Keeps libcurl from using signals for its time-outs, which a server with several threads
    // needs.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(settings_.connectTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(settings_.deliveryTimeout.count()));
    // Progress must be switched on, or libcurl never calls the transfer-info callback that checks
    // for a stop.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, AbortWhenStopping);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &stop_);
    if (!settings_.user.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, settings_.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, settings_.password.c_str());
    }
    // A password never travels in the clear: with a log-in, smtp:// must switch to TLS;
    // without one, TLS is used whenever the mail server offers it.
    curl_easy_setopt(handle, CURLOPT_USE_SSL,
                     settings_.user.empty() ? static_cast<long>(CURLUSESSL_TRY)
                                            : static_cast<long>(CURLUSESSL_ALL));
    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OK) {
        return Outcome::Delivered;
    }
    if (result == CURLE_ABORTED_BY_CALLBACK) {
        return Outcome::Stopped;
    }
    // libcurl's own detail in `reason` is preferred over the generic text for the code.
    error = reason[0] != '\0' ? reason : curl_easy_strerror(result);
    long reply = 0;
    // Example: a 550 reply gives Refused. A 421 reply, no reply at all (0), or a refused log-in
    // gives Failed, so the message is tried again.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply);
    // A refused log-in is the operator's to mend; the queue waits for it meanwhile.
    return reply >= 500 && reply < 600 && result != CURLE_LOGIN_DENIED ? Outcome::Refused
                                                                       : Outcome::Failed;
}
