/*
 * Checks which Qt platform is picked for a desktop session, and the reason given for it. A session
 * is plain data here, so the real environment of the test run plays no part. "xcb" is picked only
 * if the session looks like Wayland, an X display exists and nobody named a platform; otherwise
 * the result is empty.
 */
#include "QuarnelBrenlowe/Shell/PlatformChoice.h"

#include <gtest/gtest.h>

#include <optional>

using namespace QuarnelBrenlowe::PlatformChoice;

TEST(PlatformChoice, XWaylandUnlessThePersonChose)
{
    struct Case {
        const char* what;
        Session session;
        std::optional<QString> platform;
        // Only a part of the reason is compared, so the wording around it may change.
        const char* reasonHas;
    };
    const QString exe = QStringLiteral("/usr/bin/quarnel-brenlowe");
    // A session lists its type, Wayland socket, X display, QT_QPA_PLATFORM and arguments. Type or
    // socket alone is enough to count as Wayland. The first argument is the program's name and is
    // never read as an option.
    const std::vector<Case> cases = {
        { "GNOME or Plasma on Wayland, XWayland running", { "wayland", "wayland-0", ":0", "", { exe } }, "xcb",
            "XWayland" },
        { "only the socket says Wayland", { "", "wayland-1", ":1", "", { exe } }, "xcb", "XWayland" },
        { "only the session type says Wayland", { "wayland", "", ":0", "", { exe } }, "xcb", "XWayland" },
        { "Wayland without an X server", { "wayland", "wayland-0", "", "", { exe } }, std::nullopt,
            "without an X server" },
        { "an X11 session", { "x11", "", ":0", "", { exe } }, std::nullopt, "not a Wayland session" },
        { "a tty", { "tty", "", "", "", { exe } }, std::nullopt, "not a Wayland session" },
        { "the person asked for Wayland", { "wayland", "wayland-0", ":0", "wayland", { exe } }, std::nullopt,
            "\"wayland\" chosen with QT_QPA_PLATFORM" },
        { "the person asked for X11", { "wayland", "wayland-0", ":0", "xcb", { exe } }, std::nullopt,
            "QT_QPA_PLATFORM" },
        { "a list of platforms", { "wayland", "wayland-0", ":0", "wayland;xcb", { exe } }, std::nullopt,
            "QT_QPA_PLATFORM" },
        { "on the command line", { "wayland", "wayland-0", ":0", "", { exe, "-platform", "wayland" } }, std::nullopt,
            "\"wayland\" chosen with -platform" },
        { "-platform with no name is no choice", { "wayland", "wayland-0", ":0", "", { exe, "-platform" } }, "xcb",
            "XWayland" },
        { "a program called -platform is no choice", { "wayland", "wayland-0", ":0", "", { "-platform", "x" } }, "xcb",
            "XWayland" },
    };
    for (const Case& c : cases) {
        const Choice choice = choose(c.session);
        EXPECT_EQ(choice.platform, c.platform) << c.what;
        EXPECT_TRUE(choice.reason.contains(QString::fromUtf8(c.reasonHas)))
            << c.what << ": " << choice.reason.toStdString();
    }
}
