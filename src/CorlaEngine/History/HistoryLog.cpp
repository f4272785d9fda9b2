/*
 * Defines the history log category and turns a text into a short HMAC-SHA-256 tag.
 */
#include "CorlaEngine/History/HistoryLog.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcHistory, "app.quarnel.brenlowe.History")

namespace CorlaEngine {

QString historyLogHash(std::string_view text)
{
    // The static is initialised once, on first use, so equal texts get equal tags until the
    // process ends.
    static const QByteArray key = [] {
        QByteArray bytes(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        return bytes;
    }();
    const QByteArray mac = QMessageAuthenticationCode::hash(
        QByteArray(text.data(), static_cast<qsizetype>(text.size())), key, QCryptographicHash::Sha256);
    // Six bytes become twelve hex digits.
    return QString::fromLatin1(mac.left(6).toHex());
}

} // namespace CorlaEngine
