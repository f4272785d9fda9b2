#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkRequest;

namespace LibreLinkUp {

/// The one network access of the process towards LibreLinkUp, shared by every client:
/// HTTPS only with TLS 1.2 or newer and the peer always verified; HTTP redirects never
/// followed; no cookies, no cache, no stored credentials; HTTP/1.1 so the service's
/// connection header is sent as given. Lives on the thread that made it (the main thread).
class LibreLinkUpSession {
public:
    /// No data for this long ends a request (idle limit).
    static constexpr std::chrono::milliseconds idleTimeout{15'000};
    /// A whole exchange ends after this long at the latest.
    static constexpr std::chrono::milliseconds totalTimeout{25'000};
    /// The limit each request carries itself; the two above are shorter and decide.
    static constexpr std::chrono::milliseconds requestTimeout{60'000};

    LibreLinkUpSession();
    ~LibreLinkUpSession();
    LibreLinkUpSession(const LibreLinkUpSession&) = delete;
    LibreLinkUpSession& operator=(const LibreLinkUpSession&) = delete;

    /// A new session with the configuration above (the app shell makes one at start-up).
    static std::shared_ptr<LibreLinkUpSession> makeURLSession();

    QNetworkAccessManager& manager() { return *manager_; }

    /// Applies the per-request part of the configuration: TLS, cache, cookies, redirects,
    /// credentials, protocol and the idle limit.
    void configure(QNetworkRequest& request) const;

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    QSslConfiguration tls_;
};

} // namespace LibreLinkUp
