/*
 * Defines the category object that the header's macro only declares.
 */
#include "LibreLinkUp/Log.h"

Q_LOGGING_CATEGORY(lcLibreLinkUp, "app.quarnel.brenlowe.LibreLinkUp")
