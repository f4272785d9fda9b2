/*
 * Builds a small window of heading, explanation and two buttons, each of which calls a function
 * the caller supplies. The caller can turn a window identifier into the title for the explanation
 * with titleFor(). Neither button closes the window itself.
 */
#include "QuarnelBrenlowe/Shell/UnavailableWindowNotice.h"

#include "QuarnelBrenlowe/Shell/SceneRouter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace QuarnelBrenlowe {

QString UnavailableWindowNotice::titleFor(const QString& windowID)
{
    if (windowID == SceneRouter::onboarding) {
        return QStringLiteral("Welcome to Quarnel Brenlowe");
    }
    if (windowID == SceneRouter::settings) {
        return QStringLiteral("Settings");
    }
    // The dashboard and unknown identifiers fall back to the application's name.
    return QStringLiteral("Quarnel Brenlowe");
}

UnavailableWindowNotice::UnavailableWindowNotice(const QString& windowTitle, std::function<void()> showAbout,
                                                 std::function<void()> quit, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Quarnel Brenlowe"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);

    auto* heading = new QLabel(QStringLiteral("Quarnel Brenlowe is running"), this);
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    // Scaled from the font in use: 10 pt becomes 12 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    layout->addWidget(heading);

    auto* body = new QLabel(QStringLiteral("“%1” isn’t part of this version yet. It opens here as soon as it is.")
                                .arg(windowTitle),
                            this);
    // Shows the caller's title literally, even when it contains something that looks like markup.
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setMinimumWidth(340);
    layout->addWidget(body);

    auto* buttons = new QHBoxLayout;
    // The stretch takes the spare width, which keeps both buttons at the trailing edge.
    buttons->addStretch();
    auto* about = new QPushButton(QStringLiteral("About Quarnel Brenlowe"), this);
    auto* quitButton = new QPushButton(QStringLiteral("Quit"), this);
    buttons->addWidget(about);
    buttons->addWidget(quitButton);
    layout->addLayout(buttons);
    connect(about, &QPushButton::clicked, this, [showAbout = std::move(showAbout)] {
        // An empty function can't be called without throwing, so the click then does nothing.
        if (showAbout) {
            showAbout();
        }
    });
    connect(quitButton, &QPushButton::clicked, this, [quit = std::move(quit)] {
        if (quit) {
            quit();
        }
    });
}

} // namespace QuarnelBrenlowe
