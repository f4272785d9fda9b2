#include "LibreLinkUp/Credentials/CredentialStoreError.h"

#include <QCoreApplication>

#include <ostream>

namespace LibreLinkUp {

namespace {
const char* const context = "CredentialStoreError";
}

QString keychainStatusMessage(std::int32_t status)
{
    switch (status) {
    case KeychainStatus::itemNotFound:
        //: The keyring has no item for the saved LibreLinkUp sign-in.
        return QCoreApplication::translate(context, "The item couldn’t be found in the keyring.");
    case KeychainStatus::duplicateItem:
        //: The keyring already holds an item for this account.
        return QCoreApplication::translate(context, "The item already exists in the keyring.");
    case KeychainStatus::interactionNotAllowed:
        //: The keyring is locked and Quarnel Brenlowe may not ask to unlock it now.
        return QCoreApplication::translate(context, "The keyring is locked.");
    case KeychainStatus::authorizationFailed:
        //: The keyring service refused Quarnel Brenlowe access to its item.
        return QCoreApplication::translate(context, "The keyring refused access to the item.");
    case KeychainStatus::userCanceled:
        //: The user closed the keyring's password prompt without answering.
        return QCoreApplication::translate(context, "The keyring’s request was dismissed.");
    case KeychainStatus::notAvailable:
        //: No keyring service (such as GNOME Keyring or KWallet) is running.
        return QCoreApplication::translate(context, "No keyring is available on this computer.");
    case KeychainStatus::invalidParameter:
        //: The e-mail address or another text can't be stored in the keyring as given.
        return QCoreApplication::translate(context, "The keyring can’t hold this text.");
    case KeychainStatus::internalComponent:
        //: The keyring service failed in a way it did not explain.
        return QCoreApplication::translate(context, "The keyring service failed.");
    default:
        return {};
    }
}

QString CredentialStoreError::errorDescription() const
{
    //: Headline when the LibreLinkUp email and password saved in the keyring can't be read or written.
    return QCoreApplication::translate(context, "Couldn’t use your LibreLinkUp sign-in from the keyring");
}

QString CredentialStoreError::failureReason() const
{
    if (kind_ == Case::unreadableItem) {
        //: The keyring item holding the LibreLinkUp sign-in can't be read.
        return QCoreApplication::translate(context, "The saved sign-in is damaged.");
    }
    const QString message = keychainStatusMessage(status_);
    if (!message.isEmpty()) {
        return message;
    }
    //: A keyring failure the system gives no explanation for; the number is its code.
    return QCoreApplication::translate(context, "Keyring error %1.").arg(static_cast<qlonglong>(status_));
}

QString CredentialStoreError::recoverySuggestion() const
{
    if (kind_ == Case::keychain) {
        if (status_ == KeychainStatus::interactionNotAllowed) {
            //: The keyring is locked; Quarnel Brenlowe reads the saved sign-in again by itself once it opens.
            return QCoreApplication::translate(
                context, "Unlock this computer’s keyring. Quarnel Brenlowe tries again on its own.");
        }
        if (status_ == KeychainStatus::authorizationFailed || status_ == KeychainStatus::userCanceled) {
            //: The user denied Quarnel Brenlowe access to its keyring item. Try Again is the button that retries.
            return QCoreApplication::translate(context,
                                               "Choose Try Again and allow Quarnel Brenlowe to use its saved "
                                               "sign-in, or sign in again in Settings.");
        }
    }
    //: The saved LibreLinkUp sign-in can't be used; enter it again.
    return QCoreApplication::translate(context, "Sign in to LibreLinkUp again in Settings.");
}

void PrintTo(const CredentialStoreError& error, std::ostream* stream)
{
    if (error.kind() == CredentialStoreError::Case::unreadableItem) {
        *stream << "unreadable keychain item";
    } else {
        *stream << "keychain status " << error.status();
    }
}

} // namespace LibreLinkUp

std::size_t std::hash<LibreLinkUp::CredentialStoreError>::operator()(
    const LibreLinkUp::CredentialStoreError& error) const noexcept
{
    std::size_t seed = static_cast<std::size_t>(error.kind());
    if (error.kind() == LibreLinkUp::CredentialStoreError::Case::keychain) {
        seed = seed * 1'000'003u ^ std::hash<std::int32_t>{}(error.status());
    }
    return seed;
}
