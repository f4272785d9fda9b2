#pragma once

#include "LibreLinkUp/Credentials/CredentialStoring.h"
#include "LibreLinkUp/Credentials/SerialQueue.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <string>
#include <type_traits>

namespace LibreLinkUp {

/// Every access of the data source to the credential store goes through here: the store's
/// blocking calls run on two serial queues of the vault's own, and the caller awaits their
/// results instead of blocking. Copies share the store and the queues.
class CredentialVault {
public:
    static constexpr const char* queueLabel = "app.quarnel.brenlowe.librelinkup.credentials";
    static constexpr const char* hintQueueLabel = "app.quarnel.brenlowe.librelinkup.hints";

    explicit CredentialVault(std::shared_ptr<const CredentialStoring> store);

    /// Runs `work` with the store on the credentials queue, after every unit given before
    /// it, and gives its result (errors included) unchanged. Ignores cancellation: the work
    /// always runs to its end and the caller always gets its result.
    template <typename Work>
    auto perform(Work work) const -> QCoro::Task<std::invoke_result_t<Work&, const CredentialStoring&>>
    {
        using R = std::invoke_result_t<Work&, const CredentialStoring&>;
        std::function<R()> job = [store = store_, work = std::move(work)]() mutable { return work(*store); };
        return runOnQueue<R>(queue_, std::move(job));
    }

    /// The store's hints for `email`, read on the hints queue: never waits behind the
    /// credentials queue. Never fails.
    QCoro::Task<LibreLinkUpHints> hints(std::string email) const;

    const CredentialStoring& store() const { return *store_; }

private:
    std::shared_ptr<const CredentialStoring> store_;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<SerialQueue> hintQueue_;
};

} // namespace LibreLinkUp
