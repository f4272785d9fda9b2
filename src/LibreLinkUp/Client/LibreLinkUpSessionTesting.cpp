#include "LibreLinkUp/Client/LibreLinkUpSession.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>

// Developer-only: the seam through which tests reach the loopback test peer. The product
// never calls it.
namespace LibreLinkUp {

void LibreLinkUpSession::routeToLoopbackPeerForTesting(quint16 port, const QList<QSslCertificate>& certificates)
{
    manager_->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QHostAddress(QHostAddress::LocalHost).toString(), port));
    tls_.setCaCertificates(certificates);
}

} // namespace LibreLinkUp
