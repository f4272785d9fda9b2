/*
 * Moves blocking hint reads onto their own serial queue and hands the caller a task to await.
 */
#include "LibreLinkUp/Credentials/CredentialVault.h"

namespace LibreLinkUp {

CredentialVault::CredentialVault(std::shared_ptr<const CredentialStoring> store)
    : store_(std::move(store))
    , queue_(std::make_shared<SerialQueue>(QString::fromLatin1(queueLabel)))
    , hintQueue_(std::make_shared<SerialQueue>(QString::fromLatin1(hintQueueLabel)))
{
}

QCoro::Task<LibreLinkUpHints> CredentialVault::hints(std::string email) const
{
    // The job holds its own share of the store, so the store outlives the vault if the vault goes
    // first.
    std::function<LibreLinkUpHints()> job = [store = store_, email = std::move(email)] {
        return store->loadHints(email);
    };
    return runOnQueue<LibreLinkUpHints>(hintQueue_, std::move(job));
}

} // namespace LibreLinkUp
