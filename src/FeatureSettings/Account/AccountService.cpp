/*
 * Gives the account interface its defaulted destructor, defined out of line.
 */
#include "FeatureSettings/Account/AccountService.h"

namespace FeatureSettings {

AccountService::~AccountService() = default;

} // namespace FeatureSettings
