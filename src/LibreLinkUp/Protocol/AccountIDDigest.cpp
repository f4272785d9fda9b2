/*
 * Hashes the id's bytes unchanged with SHA-256, so ids that differ only in case or spacing give
 * unrelated digests.
 */
#include "LibreLinkUp/Protocol/AccountIDDigest.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace LibreLinkUp {

std::string accountIDDigest(std::string_view userID)
{
    // The view carries an explicit length, so the id needs no terminating null and an embedded one
    // is hashed too.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(userID.data(), static_cast<qsizetype>(userID.size())),
        QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

} // namespace LibreLinkUp
