#pragma once

#include "CorlaCore/Date.h"
#include "CorlaDesign/Accessibility/SpokenText.h"
#include "CorlaDesign/Rendering/RenderContext.h"
#include "CorlaDesign/Foundation/Tokens.h"

#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// How every view of the interface is built.
//
// A view is a small value type: its inputs as fields, and four members that take the
// RenderContext (the surroundings: appearance, glass, locale, the moment drawn for):
//
//   QSizeF sizeThatFits(const RenderContext&) const;           // its ideal size, points
//   void paint(QPainter&, const QRectF&, const RenderContext&) const;
//   AccessibleText accessibility(const RenderContext&) const;  // one element, one sentence
//
// and, where it applies,
//
//   std::optional<Date> nextRedraw(const RenderContext&) const;          // when it ages
//   std::vector<AnimationChannel> animationChannels(const RenderContext&) const;
//   bool stretchesVertically(const RenderContext&) const;                // fills a card row
//   QString helpText(const RenderContext&) const;                        // its tooltip
//
// It draws with QPainter only and owns no widget, timer or global state. A ViewHost embeds
// one in a widget; OffscreenRenderer draws one into an image.
namespace corla {

/// `heading`: a section title, which screen readers list and jump to.
enum class AccessibleRole { staticText, image, group, heading };

/// What assistive technologies read for a view: one element with a label and a value.
struct AccessibleText {
    QString label;
    QString value;
    AccessibleRole role = AccessibleRole::staticText;
    /// The sentence without what changes with time alone (an age), for a view that says one;
    /// empty: the sentence has no such part. A change that leaves it as it was renames the
    /// element without making a screen reader say it again while it has the focus.
    QString withoutAge = QString();
    /// Texts in the label or value that are not the system's own wording (a person's name):
    /// said as they are written, never lower-cased where they go on a sentence.
    QStringList asWritten = {};

    /// Label and value as the one sentence a screen reader says (Qt's Linux bridge reads no
    /// value of a label, image or panel, so both go into the name).
    /// The value goes on the label's sentence ("Glucose, no current reading"), and nothing
    /// invisible that only steers line breaks reaches the voice.
    QString sentence() const { return SpokenText::join({label, value}, asWritten); }

    /// What must change for the sentence to be said again while it has the focus.
    QString heardPart() const { return withoutAge.isEmpty() ? sentence() : withoutAge; }

    friend bool operator==(const AccessibleText&, const AccessibleText&) = default;
};

/// A number a view animates: when `target` changes, the host moves the channel's value to
/// it along `animation` (the reduced ease under Reduce Motion) and hands the moving value to
/// `paint` through RenderContext::animated(key, target). A `repeatsForever` channel runs
/// from 0 to 1 over and over (a breathing dot) unless motion is reduced or a snapshot is
/// drawn, when it rests at its target.
struct AnimationChannel {
    QString key;
    double target = 0;
    Corla::Animation animation = Corla::Motion::smooth();
    bool repeatsForever = false;
    /// Changes of this channel jump without any animation under Reduce Motion (the trend
    /// arrow's turn) instead of taking the reduced ease.
    bool instantUnderReduceMotion = false;
    /// Changes of this channel keep their own curve under Reduce Motion (a short blend of
    /// colours that moves nothing) instead of taking the reduced ease.
    bool keepsCurveUnderReduceMotion = false;
    /// For a `repeatsForever` channel, what its drawing shows at each point of the loop on a
    /// scale of 0 to 1 (a dot's opacity): its frames then come as the drawing changes, fewer
    /// where it changes slowly. None: a frame at every tick of the loop.
    std::function<double(double phase)> drawnLevel = {};
};

template <typename V>
concept ReadingView = std::copy_constructible<V> &&
    requires(const V& view, QPainter& painter, const QRectF& rect, const RenderContext& context) {
        { view.sizeThatFits(context) } -> std::convertible_to<QSizeF>;
        view.paint(painter, rect, context);
        { view.accessibility(context) } -> std::convertible_to<AccessibleText>;
    };

namespace detail {

template <typename V>
std::optional<Date> nextRedraw(const V& view, const RenderContext& context)
{
    if constexpr (requires { { view.nextRedraw(context) } -> std::convertible_to<std::optional<Date>>; }) {
        return view.nextRedraw(context);
    } else {
        return std::nullopt;
    }
}

template <typename V>
std::vector<AnimationChannel> animationChannels(const V& view, const RenderContext& context)
{
    if constexpr (requires { { view.animationChannels(context) } -> std::convertible_to<std::vector<AnimationChannel>>; }) {
        return view.animationChannels(context);
    } else {
        return {};
    }
}

template <typename V>
QString helpText(const V& view, const RenderContext& context)
{
    if constexpr (requires { { view.helpText(context) } -> std::convertible_to<QString>; }) {
        return view.helpText(context);
    } else {
        return {};
    }
}

template <typename V>
bool stretchesVertically(const V& view, const RenderContext& context)
{
    if constexpr (requires { { view.stretchesVertically(context) } -> std::convertible_to<bool>; }) {
        return view.stretchesVertically(context);
    } else {
        return false;
    }
}

} // namespace detail

/// Any view behind one type, for containers that hold views of several kinds.
class AnyView {
public:
    template <ReadingView V>
        requires(!std::same_as<std::remove_cvref_t<V>, AnyView>)
    AnyView(V view) : model_(std::make_shared<Model<V>>(std::move(view)))
    {
    }

    QSizeF sizeThatFits(const RenderContext& c) const { return model_->sizeThatFits(c); }
    void paint(QPainter& p, const QRectF& r, const RenderContext& c) const { model_->paint(p, r, c); }
    AccessibleText accessibility(const RenderContext& c) const { return model_->accessibility(c); }
    std::optional<Date> nextRedraw(const RenderContext& c) const { return model_->nextRedraw(c); }
    std::vector<AnimationChannel> animationChannels(const RenderContext& c) const
    {
        return model_->animationChannels(c);
    }
    bool stretchesVertically(const RenderContext& c) const { return model_->stretchesVertically(c); }
    QString helpText(const RenderContext& c) const { return model_->helpText(c); }

private:
    struct Concept {
        virtual ~Concept() = default;
        virtual QSizeF sizeThatFits(const RenderContext&) const = 0;
        virtual void paint(QPainter&, const QRectF&, const RenderContext&) const = 0;
        virtual AccessibleText accessibility(const RenderContext&) const = 0;
        virtual std::optional<Date> nextRedraw(const RenderContext&) const = 0;
        virtual std::vector<AnimationChannel> animationChannels(const RenderContext&) const = 0;
        virtual bool stretchesVertically(const RenderContext&) const = 0;
        virtual QString helpText(const RenderContext&) const = 0;
    };
    template <typename V>
    struct Model final : Concept {
        explicit Model(V v) : view(std::move(v)) {}
        QSizeF sizeThatFits(const RenderContext& c) const override { return view.sizeThatFits(c); }
        void paint(QPainter& p, const QRectF& r, const RenderContext& c) const override { view.paint(p, r, c); }
        AccessibleText accessibility(const RenderContext& c) const override { return view.accessibility(c); }
        std::optional<Date> nextRedraw(const RenderContext& c) const override { return detail::nextRedraw(view, c); }
        std::vector<AnimationChannel> animationChannels(const RenderContext& c) const override
        {
            return detail::animationChannels(view, c);
        }
        bool stretchesVertically(const RenderContext& c) const override
        {
            return detail::stretchesVertically(view, c);
        }
        QString helpText(const RenderContext& c) const override { return detail::helpText(view, c); }
        V view;
    };

    std::shared_ptr<const Concept> model_;
};

/// The current time of the wall clock, for drawing a live view outside a host.
Date systemNow();

/// The context a live drawing uses: `context` with `now` filled from `clock` when unset.
RenderContext resolvedForDrawing(RenderContext context, Date clockNow);

} // namespace corla
