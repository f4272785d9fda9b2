/*
 * Builds the popover's top row once and refills it on each update. The constructor creates the
 * children, fixes the row's height and ties the refresh button's click to the command callback;
 * update then copies the store's state into them. The title reports its full width as its wish and
 * is cut at paint time to the width it really got, so a narrower row needs no new text.
 */
#include "FeatureMenuBar/Popover/PopoverHeader.h"

#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaEngine/GlucoseStore.h"
#include "FeatureMenuBar/Popover/PopoverTexts.h"

#include <QHBoxLayout>

#include <algorithm>

namespace FeatureMenuBar {

namespace {

corla::CorlaFont titleFont()
{
    return corla::font(corla::TextStyle::headline);
}

// A width of 0 or less means no limit and returns the text whole. If not even the ellipsis fits,
// the loop ends at an empty string and the ellipsis comes back alone.
QString elided(const QString& text, double width)
{
    const corla::CorlaFont f = titleFont();
    if (width <= 0 || corla::TextLine::width(text, f) <= width) {
        return text;
    }
    const QString ellipsis = QStringLiteral("\u2026");
    QString cut = text;
    while (!cut.isEmpty() && corla::TextLine::width(cut + ellipsis, f) > width) {
        cut.chop(1);
    }
    // Trimmed so that a cut right after a space gives "One…" and not "One …".
    return cut.trimmed() + ellipsis;
}

} // namespace

QSizeF TitleText::sizeThatFits(const corla::RenderContext&) const
{
    const corla::CorlaFont f = titleFont();
    const double w = corla::TextLine::width(text, f);
    return {maxWidth > 0 ? std::min(w, maxWidth) : w, corla::TextLine::ascent(f) + corla::TextLine::descent(f)};
}

void TitleText::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
{
    const corla::CorlaFont f = titleFont();
    const double h = corla::TextLine::ascent(f) + corla::TextLine::descent(f);
    corla::drawTextLine(painter, QRectF(rect.left(), rect.center().y() - h / 2, rect.width(), h),
                        elided(text, rect.width()), f, corla::foregroundColor(corla::ForegroundStyle::primary, context));
}

corla::AccessibleText TitleText::accessibility(const corla::RenderContext&) const
{
    return {text, {}, corla::AccessibleRole::staticText};
}

PopoverHeader::PopoverHeader(std::function<void(PopoverCommand)> perform, QWidget* parent)
    : QWidget(parent)
    , title_(new corla::ViewHost<TitleText>(TitleText{}, this))
    , demo_(new corla::ViewHost<corla::StatusChip>(
          corla::StatusChip(corla::StatusChipKind::demo(), corla::StatusChip::Size::small), this))
    , refresh_(new RefreshButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 8);
    row->setSpacing(8);
    // The name takes its own width; a long one yields (cut with an ellipsis) before the chip
    // and the button do.
    title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // An explicit minimum replaces the one from the size hint, which lets the row squeeze the
    // title below its full width.
    title_->setMinimumWidth(1);
    title_->setFixedHeight(height);
    row->addWidget(title_);
    row->addWidget(demo_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(refresh_, 0, Qt::AlignVCenter);
    // The row's top and bottom margins around the title: 12 + 28 + 8 = 48.
    setFixedHeight(12 + height + 8);
    connect(refresh_, &QAbstractButton::clicked, this, [perform] {
        if (perform) {
            perform(PopoverCommand::refresh);
        }
    });
}

void PopoverHeader::update(const CorlaEngine::GlucoseStore& store, corla::Date now,
                           const corla::RenderContext& context)
{
    title_->setContext(context);
    title_->setView(TitleText{PopoverTexts::title(store.patient()), 0});
    demo_->setContext(context);
    demo_->setVisible(store.isDemo());
    const bool hasReading = store.latest().has_value();
    refresh_->setVisible(hasReading);
    if (hasReading) {
        // The pause is over at the very moment it names: a limit equal to now no longer counts.
        const bool paused = store.rateLimitedUntil() && *store.rateLimitedUntil() > now;
        refresh_->setState(store.isRefreshing(), paused, store.lastSuccessfulFetch(), context);
    }
}

} // namespace FeatureMenuBar
