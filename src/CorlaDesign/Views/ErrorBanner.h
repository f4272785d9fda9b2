#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QString>

#include <functional>
#include <optional>
#include <string_view>

namespace corla {

/// How an error is presented wherever it is shown: a symbol, a headline in title case and
/// the title of the button that recovers from it (none where the program recovers alone).
/// They depend on the case alone.
std::string_view symbolName(const CorlaError& error);
std::string_view headline(const CorlaError& error);
std::optional<std::string_view> recoveryActionTitle(const CorlaError& error);

/// A symbol in a filled circle: the face of the banner and of the prominent empty state.
struct ErrorSymbol {
    std::string name;
    double diameter = 36;

    double symbolPointSize() const { return 0.44 * diameter; }

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

/// A button a view draws and a host makes pressable.
struct ViewButton {
    QRectF rect;
    QString title;
    std::function<void()> action;
    /// What the button does, shown as its tooltip; none when the title says it all.
    QString help;
};

/// One look and one wording for every failure and notice: a full-width banner or a smaller
/// card, with the recovery button where there is one.
struct ErrorBanner {
    enum class Style { banner, compact };

    /// The error shown; kept for the caller, never read when drawing.
    std::optional<CorlaError> error;
    Style style = Style::banner;
    std::optional<QString> actionTitle;
    std::function<void()> action;
    /// The width the banner lays out in (its text wraps inside it).
    double width = 0;

    /// A banner for an error: its symbol, headline and recovery suggestion; the given title,
    /// or else the error's own, on the button; prominent when the user has to act.
    static ErrorBanner forError(const CorlaError& error, Style style, std::optional<QString> actionTitle = std::nullopt,
        std::function<void()> action = {});
    /// A notice that is not an error.
    static ErrorBanner notice(QString symbol, QString headline, std::optional<QString> message, Style style,
        std::optional<QString> actionTitle, bool isActionProminent, std::function<void()> action);

    const QString& symbol() const { return symbol_; }
    const QString& headline() const { return headline_; }
    const std::optional<QString>& message() const { return message_; }
    bool isActionProminent() const { return isActionProminent_; }

    /// A button is drawn only with both a title and an action.
    bool hasButton() const { return actionTitle.has_value() && static_cast<bool>(action); }
    std::optional<PushButtonLook> button(const RenderContext& context) const;
    double cornerRadius(const RenderContext& context) const;
    double layoutWidth() const;

    struct Layout {
        QSizeF size;
        QRectF symbol;
        QRectF headline;
        QRectF message;
        QRectF button;
    };
    Layout layout(double width, const RenderContext& context) const;
    std::vector<ViewButton> buttons(const QRectF& rect, const RenderContext& context) const;
    double heightForWidth(double width, const RenderContext& context) const
    {
        return layout(width, context).size.height();
    }

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;

private:
    QString symbol_;
    QString headline_;
    std::optional<QString> message_;
    bool isActionProminent_ = false;
};

} // namespace corla
