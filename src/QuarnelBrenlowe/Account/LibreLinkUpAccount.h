#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/Patient.h"
#include "FeatureSettings/Account/AccountService.h"
#include "LibreLinkUp/Credentials/KeychainCredentialStore.h"
#include "LibreLinkUp/LibreLinkUpDataSource.h"
#include "LibreLinkUp/Protocol/LibreLinkUpAccountAction.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QuarnelBrenlowe {

// The application's LibreLinkUp account, between the sign-in views and the one LibreLinkUp
// data source: it keeps the signed-in e-mail, the people who share with the account and the
// step LibreLinkUp last asked for, reads at launch whether a sign-in is saved (never the
// password, never on the main thread), and tells the app model when the saved sign-in has
// been read, when the account or the followed person changed, and when the user signed out.
// Main thread only.
class LibreLinkUpAccount final : public FeatureSettings::AccountService {
    Q_OBJECT
public:
    enum class Change { savedSignInRead, followAccount, signedOut };
    using SavedSignIn = LibreLinkUp::KeychainCredentialStore::SavedSignIn;
    template <typename T>
    using Result = FeatureSettings::AccountResult<T>;

    // A data source failure as the sign-in views take it.
    static FeatureSettings::AccountError accountError(const LibreLinkUp::LibreLinkUpDataSource::Error& error);

    // Starts the saved sign-in look-up.
    LibreLinkUpAccount(std::shared_ptr<LibreLinkUp::LibreLinkUpDataSource> source,
                       std::function<SavedSignIn()> lookUpSavedSignIn, QObject* parent = nullptr);
    ~LibreLinkUpAccount() override;

    // Set once by the app model.
    std::function<void(Change)> onChange;

    // --- what the sign-in views use ---

    // The saved e-mail. (Once the glucose store exists: none while it is signed out outside
    // demo mode.)
    std::optional<std::string> email() const override { return savedEmail_; }
    std::vector<corla::Patient> patients() const override { return patients_; }
    // The three servers in their order, ids "global", "russia", "china".
    std::vector<FeatureSettings::AccountServer> servers() const override;
    // The e-mail goes to the data source as typed; it trims it itself. A server id other than
    // "russia" or "china" (or none) signs in worldwide.
    QCoro::Task<Result<std::vector<corla::Patient>>> signIn(std::string email, std::string password,
                                                            std::optional<std::string> server,
                                                            std::stop_token stop = {}) override;
    QCoro::Task<void> loadPatients() override;
    // Returns at once; the data source gets the selections in the order they were made, each
    // followed by its own `followAccount`.
    void selectPatient(std::optional<std::string> id) override;
    QCoro::Task<Result<void>> signOut() override;
    // For `termsAcceptanceRequired` with a known step: the step's own advice.
    std::optional<std::string> recoverySuggestion(const corla::CorlaError& error) const override;

    // --- state ---

    const std::optional<std::string>& savedEmail() const { return savedEmail_; }
    bool mayHaveSavedSignIn() const { return mayHaveSavedSignIn_; }
    const std::optional<LibreLinkUp::LibreLinkUpAccountAction>& requiredAction() const { return requiredAction_; }
    std::int64_t revision() const { return revision_; }
    bool isLookingUp() const { return lookingUp_; }

    // Reads the saved sign-in again unless a look-up runs.
    void startSavedSignInLookup();
    // The store's phase or last error changed: takes what LibreLinkUp now asks of the account
    // holder, and, once the store is live outside demo mode, fills in the e-mail if the first
    // look-up could not read the keyring. (Called by the store watch.)
    void storeDidChange(bool isLive, bool isDemo);

signals:
    void mayHaveSavedSignInChanged();
    void requiredActionChanged();

private:
    void setSavedEmail(std::optional<std::string> email);
    void setPatients(std::vector<corla::Patient> patients);
    void setMayHaveSavedSignIn(bool value);
    void setRequiredAction(std::optional<LibreLinkUp::LibreLinkUpAccountAction> action);
    void finishLookup(std::int64_t revision, const SavedSignIn& result);
    void send(Change change);

    std::shared_ptr<LibreLinkUp::LibreLinkUpDataSource> source_;
    std::function<SavedSignIn()> lookUpSavedSignIn_;
    std::optional<std::string> savedEmail_;
    std::vector<corla::Patient> patients_;
    bool mayHaveSavedSignIn_ = true;
    std::optional<LibreLinkUp::LibreLinkUpAccountAction> requiredAction_;
    std::int64_t revision_ = 0;
    bool lookingUp_ = false;
    // The keyring is read on this serial queue, never on the main thread.
    QThreadPool lookupQueue_;
    std::shared_ptr<LibreLinkUpAccount*> life_;
};

} // namespace QuarnelBrenlowe
