#pragma once

#include <QLoggingCategory>

// The one log category of the LibreLinkUp code: the client, the data source and the feed
// mapping all write here. Service texts, person ids, names and e-mail addresses never reach it.
Q_DECLARE_LOGGING_CATEGORY(lcLibreLinkUp)
