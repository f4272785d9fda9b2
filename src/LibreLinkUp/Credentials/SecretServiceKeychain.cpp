// The keyring functions over the Secret Service (libsecret). GLib headers come first: Qt's
// "signals" keyword would clash with a field of GDBus.
#include <gio/gio.h>
#include <libsecret/secret.h>

#include "LibreLinkUp/Credentials/CredentialStoreError.h"
#include "LibreLinkUp/Credentials/KeychainFunctions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace LibreLinkUp {

namespace {

// Items are stored under this schema so that keyring managers show what they are. Searches
// name no schema and match on the attributes alone.
const SecretSchema itemSchema = {
    "app.quarnel.brenlowe.LibreLinkUp",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"hints", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// These names have to equal the ones in itemSchema, because libsecret checks the attributes of a
// new item against the schema before it stores them.
constexpr const char* attributeService = "service";
constexpr const char* attributeAccount = "account";
constexpr const char* attributeHints = "hints";
constexpr const char* secretContentType = "text/plain";

// Owns the GError that one GLib call may set. GLib expects the slot it is given to be null, so
// out() frees and clears an earlier error before handing out the address.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder()
    {
        if (error != nullptr) {
            g_error_free(error);
        }
    }
    GError** out()
    {
        if (error != nullptr) {
            g_error_free(error);
            error = nullptr;
        }
        return &error;
    }
};

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ServicePtr = std::unique_ptr<SecretService, ObjectUnref>;
using TablePtr = std::unique_ptr<GHashTable, HashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// The Secret Service's outcomes, mapped onto the statuses the store understands.
std::int32_t statusFor(const GError* error)
{
    if (error == nullptr) {
        // A prompt that was dismissed ends a call with no result and no error.
        return KeychainStatus::userCanceled;
    }
    // Error codes are small numbers that repeat from one domain to another, so the domain is
    // settled before a code is compared.
    if (error->domain == SECRET_ERROR) {
        switch (error->code) {
        case SECRET_ERROR_IS_LOCKED:
            return KeychainStatus::interactionNotAllowed;
        case SECRET_ERROR_NO_SUCH_OBJECT:
            return KeychainStatus::itemNotFound;
        case SECRET_ERROR_ALREADY_EXISTS:
            return KeychainStatus::duplicateItem;
        default:
            return KeychainStatus::internalComponent;
        }
    }
    // Cancellation is a G_IO_ERROR too, but it is not in the list of the G_IO_ERROR branch below;
    // without this test it would end up as internalComponent.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return KeychainStatus::userCanceled;
    }
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_ACCESS_DENIED:
        case G_DBUS_ERROR_AUTH_FAILED:
            return KeychainStatus::authorizationFailed;
        // In these cases no keyring service answers on the bus or none could be started, which is
        // reported as notAvailable rather than as a fault of the item.
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_DISCONNECTED:
            return KeychainStatus::notAvailable;
        default:
            return KeychainStatus::internalComponent;
        }
    }
    if (error->domain == G_IO_ERROR) {
        // No session bus at all, or it went away.
        if (error->code == G_IO_ERROR_NOT_FOUND || error->code == G_IO_ERROR_CLOSED
            || error->code == G_IO_ERROR_CONNECTION_REFUSED || error->code == G_IO_ERROR_FAILED) {
            return KeychainStatus::notAvailable;
        }
    }
    return KeychainStatus::internalComponent;
}

// Either service is set and status is success, or service is null and status tells why.
struct Connection {
    ServicePtr service;
    std::int32_t status = KeychainStatus::success;
};

Connection connect()
{
    ErrorHolder error;
    // The call returns a new reference, which ServicePtr takes over. The session opened here is
    // what secrets are later transferred through.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out());
    if (service == nullptr) {
        return {nullptr, error.error != nullptr ? statusFor(error.error) : KeychainStatus::notAvailable};
    }
    return {ServicePtr(service), KeychainStatus::success};
}

// D-Bus strings must be UTF-8; libsecret does not survive anything else.
bool isValidText(const std::string& text)
{
    // The length is passed so that the whole string is checked. A NUL inside must be refused
    // because the values are later handed on through c_str(): "a\0b" would be stored and searched
    // as "a".
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) != FALSE
        && text.find('\0') == std::string::npos;
}

bool isValidQuery(const KeychainQuery& query)
{
    return isValidText(query.service) && (!query.account || isValidText(*query.account));
}

// Builds the attributes that a search must match. Without an account in the query the table holds
// just the service, so items of every account of that service match.
TablePtr attributesOf(const KeychainQuery& query)
{
    // Keys and values are copied: the table owns them.
    TablePtr table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    g_hash_table_insert(table.get(), g_strdup(attributeService), g_strdup(query.service.c_str()));
    if (query.account) {
        g_hash_table_insert(table.get(), g_strdup(attributeAccount), g_strdup(query.account->c_str()));
    }
    return table;
}

std::int64_t pathNumber(SecretItem* item)
{
    // Item object paths end in a number that grows with each new item: it orders items
    // created within the same second.
    const char* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
    if (path == nullptr) {
        return 0;
    }
    // A path ending in "/12" gives 12. strtoll yields 0 when no digits follow the slash, so such
    // items count as the oldest within their second.
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? std::strtoll(slash + 1, nullptr, 10) : 0;
}

// Result of search(). The items are raw owned references, so copying is forbidden: two copies
// would release the same items twice. A move empties the source's vector, which leaves its
// destructor nothing to release.
struct Found {
    std::int32_t status = KeychainStatus::success;
    // Owned references, newest first.
    std::vector<SecretItem*> items;
    ServicePtr service;

    Found() = default;
    Found(const Found&) = delete;
    Found& operator=(const Found&) = delete;
    Found(Found&&) = default;
    ~Found()
    {
        for (SecretItem* item : items) {
            g_object_unref(item);
        }
    }
};

// Shared first step of the four operations. The status does not tell the whole result: with
// interactionNotAllowed the items are still filled in, which secretRemove() relies on, and after
// an empty search the service stays set, which secretAdd() uses to store the new item.
Found search(const KeychainQuery& query)
{
    Found found;
    if (!isValidQuery(query)) {
        found.status = KeychainStatus::invalidParameter;
        return found;
    }
    Connection connection = connect();
    if (connection.status != KeychainStatus::success) {
        found.status = connection.status;
        return found;
    }
    found.service = std::move(connection.service);
    TablePtr attributes = attributesOf(query);
    ErrorHolder error;
    // SECRET_SEARCH_ALL is needed because libsecret otherwise returns one match at most. The flags
    // for unlocking and for loading secrets are left out, so the search neither prompts nor reads
    // a password.
    GList* list = secret_service_search_sync(found.service.get(), nullptr, attributes.get(), SECRET_SEARCH_ALL,
                                             nullptr, error.out());
    // The error decides here, not the list, because a null list is also the normal answer when
    // nothing matches.
    if (error.error != nullptr) {
        g_list_free_full(list, g_object_unref);
        found.status = statusFor(error.error);
        return found;
    }
    // The references held by the list pass to found.items, so afterwards just the list's nodes are
    // freed, not the items.
    for (GList* l = list; l != nullptr; l = l->next) {
        found.items.push_back(SECRET_ITEM(l->data));
    }
    g_list_free(list);
    // Newest first, as KeychainMatch promises. Of two items created at second 100 with paths
    // ending in 7 and 9, the one ending in 9 leads.
    std::stable_sort(found.items.begin(), found.items.end(), [](SecretItem* a, SecretItem* b) {
        const auto ca = secret_item_get_created(a);
        const auto cb = secret_item_get_created(b);
        if (ca != cb) {
            return ca > cb;
        }
        return pathNumber(a) > pathNumber(b);
    });
    // One locked item among several is enough to give the whole result the locked status.
    if (found.items.empty()) {
        found.status = KeychainStatus::itemNotFound;
    } else if (std::any_of(found.items.begin(), found.items.end(),
                           [](SecretItem* item) { return secret_item_get_locked(item) != FALSE; })) {
        // Never prompt: the saved sign-in is read by background polls.
        found.status = KeychainStatus::interactionNotAllowed;
    }
    return found;
}

std::optional<std::string> attribute(GHashTable* attributes, const char* key)
{
    // The string belongs to the table, so a copy is returned that outlives it.
    const auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, key));
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

KeychainMatch secretCopyMatching(const KeychainQuery& query)
{
    // Secrets are loaded only for the items that are returned, not for every match.
    Found found = search(query);
    KeychainMatch match;
    match.status = found.status;
    if (found.status != KeychainStatus::success) {
        return match;
    }
    for (SecretItem* item : found.items) {
        KeychainItem result;
        TablePtr attributes(secret_item_get_attributes(item));
        result.account = attribute(attributes.get(), attributeAccount);
        result.hints = attribute(attributes.get(), attributeHints);
        if (gchar* label = secret_item_get_label(item)) {
            result.label = label;
            g_free(label);
        }
        result.created = static_cast<std::int64_t>(secret_item_get_created(item));
        result.modified = static_cast<std::int64_t>(secret_item_get_modified(item));
        if (query.returnData) {
            ErrorHolder error;
            // The answer is all or nothing: when one secret cannot be loaded, the items gathered
            // so far are dropped, so that a caller does not take a partial list for the full one.
            if (!secret_item_load_secret_sync(item, nullptr, error.out())) {
                match.status = statusFor(error.error);
                match.items.clear();
                return match;
            }
            // If the item yields no secret value, data stays absent while the status remains
            // success.
            if (ValuePtr value{secret_item_get_secret(item)}) {
                gsize length = 0;
                const gchar* bytes = secret_value_get(value.get(), &length);
                result.data = std::string(bytes, length);
            }
        }
        match.items.push_back(std::move(result));
        // Since found.items is sorted, stopping after the first one returns the newest. The limit
        // cannot be left to the search, because the order is known only once all matches are
        // there.
        if (query.limit == KeychainQuery::Limit::one) {
            break;
        }
    }
    return match;
}

std::int32_t secretAdd(const KeychainNewItem& item)
{
    // Only the label needs checking here; search() checks the service and the account.
    if (!isValidText(item.label)) {
        return KeychainStatus::invalidParameter;
    }
    // libsecret's store call replaces an item with the same attributes instead of failing. This
    // search is what turns a second add into duplicateItem, and a locked item counts as existing
    // too.
    KeychainQuery existing{item.service, item.account, KeychainQuery::Limit::one, false};
    Found found = search(existing);
    if (found.status == KeychainStatus::success || found.status == KeychainStatus::interactionNotAllowed) {
        return KeychainStatus::duplicateItem;
    }
    if (found.status != KeychainStatus::itemNotFound) {
        return found.status;
    }
    TablePtr attributes = attributesOf(existing);
    // The secret is passed with its length and copied by libsecret. It is not subject to the text
    // check, as it travels as bytes and not as a D-Bus string.
    ValuePtr value(secret_value_new(item.data.data(), static_cast<gssize>(item.data.size()), secretContentType));
    ErrorHolder error;
    const gboolean stored = secret_service_store_sync(found.service.get(), &itemSchema, attributes.get(),
                                                      SECRET_COLLECTION_DEFAULT, item.label.c_str(), value.get(),
                                                      nullptr, error.out());
    return stored ? KeychainStatus::success : statusFor(error.error);
}

// Applies the changes to the matching items in turn, newest first, with the secret before the
// hints. The first failure ends the call, and what was changed before it stays changed.
std::int32_t secretUpdate(const KeychainQuery& query, const KeychainChanges& changes)
{
    if (changes.hints && !isValidText(*changes.hints)) {
        return KeychainStatus::invalidParameter;
    }
    Found found = search(query);
    if (found.status != KeychainStatus::success) {
        return found.status;
    }
    for (SecretItem* item : found.items) {
        ErrorHolder error;
        if (changes.data) {
            ValuePtr value(secret_value_new(changes.data->data(), static_cast<gssize>(changes.data->size()),
                                            secretContentType));
            if (!secret_item_set_secret_sync(item, value.get(), nullptr, error.out())) {
                return statusFor(error.error);
            }
        }
        if (changes.hints) {
            // Setting attributes replaces the item's whole set. The present ones are therefore
            // copied first; with the hints alone the item would lose its service and account, and
            // no search here would find it again.
            TablePtr current(secret_item_get_attributes(item));
            TablePtr attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
            GHashTableIter iterator;
            gpointer key = nullptr;
            gpointer value = nullptr;
            g_hash_table_iter_init(&iterator, current.get());
            while (g_hash_table_iter_next(&iterator, &key, &value)) {
                g_hash_table_insert(attributes.get(), g_strdup(static_cast<const char*>(key)),
                                    g_strdup(static_cast<const char*>(value)));
            }
            // Inserting under a key that is already there replaces its value, so old hints do not
            // remain beside the new ones.
            g_hash_table_insert(attributes.get(), g_strdup(attributeHints), g_strdup(changes.hints->c_str()));
            if (!secret_item_set_attributes_sync(item, nullptr, attributes.get(), nullptr, error.out())) {
                return statusFor(error.error);
            }
        }
    }
    return KeychainStatus::success;
}

std::int32_t secretRemove(const KeychainQuery& query)
{
    Found found = search(query);
    // A locked result is let through because search() fills in the items in that case as well, and
    // deleting does not need the secret.
    if (found.status != KeychainStatus::success && found.status != KeychainStatus::interactionNotAllowed) {
        return found.status;
    }
    for (SecretItem* item : found.items) {
        ErrorHolder error;
        if (!secret_item_delete_sync(item, nullptr, error.out())) {
            return statusFor(error.error);
        }
    }
    return KeychainStatus::success;
}

} // namespace

KeychainFunctions KeychainFunctions::secretService()
{
    // The order follows the fields of KeychainFunctions. The functions keep no state between
    // calls; each reaches the service through its own search().
    return KeychainFunctions{&secretCopyMatching, &secretAdd, &secretUpdate, &secretRemove};
}

} // namespace LibreLinkUp
