/*
 * Sets up one network manager and one TLS configuration, then stamps the same restrictions on
 * single requests. The constructor sets what the manager can hold, but the TLS settings reach a
 * request only through `configure`, so it must run before the request is sent. Redirects, cookies
 * and caching are switched off at both levels.
 */
#include "LibreLinkUp/Client/LibreLinkUpSession.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QSslSocket>

namespace LibreLinkUp {

namespace {

/// Keeps no cookie and offers none.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    // Returning false tells Qt that no cookie was stored.
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

} // namespace

LibreLinkUpSession::LibreLinkUpSession()
    : manager_(std::make_unique<QNetworkAccessManager>())
    , tls_(QSslConfiguration::defaultConfiguration())
{
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // The manager takes ownership of the jar, so the bare `new` does not leak.
    manager_->setCookieJar(new NoCookies(manager_.get()));
    manager_->setCache(nullptr);
    // Finished replies stay alive until whoever sent the request deletes them.
    manager_->setAutoDeleteReplies(false);
    manager_->setTransferTimeout(static_cast<int>(idleTimeout.count()));
    manager_->setStrictTransportSecurityEnabled(false);
    // A service asking for credentials gets none: they are sent only in the sign-in body.
    QObject::connect(manager_.get(), &QNetworkAccessManager::authenticationRequired, manager_.get(),
                     [](QNetworkReply*, QAuthenticator*) {});
    QObject::connect(manager_.get(), &QNetworkAccessManager::proxyAuthenticationRequired, manager_.get(),
                     [](const QNetworkProxy&, QAuthenticator*) {});
    // `tls_` is a copy of the default configuration, so these changes affect only requests passed
    // through `configure`.
    tls_.setProtocol(QSsl::TlsV1_2OrLater);
    tls_.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls_.setSslOption(QSsl::SslOptionDisableSessionPersistence, true);
}

// Defined here because `unique_ptr` needs the complete `QNetworkAccessManager` to delete it, and
// the header only forward-declares it.
LibreLinkUpSession::~LibreLinkUpSession() = default;

std::shared_ptr<LibreLinkUpSession> LibreLinkUpSession::makeURLSession()
{
    return std::make_shared<LibreLinkUpSession>();
}

void LibreLinkUpSession::configure(QNetworkRequest& request) const
{
    request.setSslConfiguration(tls_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The count is in milliseconds, 15000, and the timer restarts whenever data moves, so a slow
    // but steady transfer can last longer.
    request.setTransferTimeout(static_cast<int>(idleTimeout.count()));
}

} // namespace LibreLinkUp
