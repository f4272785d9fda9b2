// What a screen reader finds on a catalogue page: the parts the layout notes while the page is
// drawn, and the readable spots the page's widget lays over them.
#include "DesignCatalogue/Pages/GalleryTokens.h"
#include "DesignCatalogue/View/CataloguePageView.h"

#include "CorlaDesign/Accessibility/ReadableSpot.h"
#include "CorlaDesign/Views/StatusChip.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace corla;
using namespace corla::kit;

namespace {

/// A leaf of a fixed size that reads as `words`.
El block(QSizeF size, QString words)
{
    return readAs(custom([size](QSizeF, const RenderContext&) { return size; },
                      [](QPainter&, const QRectF&, const RenderContext&) {}),
        [words](const RenderContext&) { return words; });
}

std::vector<ReadablePart> partsOf(const El& root, QSizeF size)
{
    return CataloguePageView::readingLayout(AnyView(NodeView{root, QString(), size}), size, RenderContext());
}

QStringList textsOf(const std::vector<ReadablePart>& parts)
{
    QStringList texts;
    for (const ReadablePart& part : parts) {
        texts << part.text;
    }
    return texts;
}

} // namespace

// A small page with one of everything: the headings, texts, a product view, a part read as a
// whole, lone separators (a hairline, a dot), an empty reading and a part drawn at half size.
TEST(ReadingLayout, EachPartSaysItsWordsWhereItWasDrawn)
{
    const StatusChip chip(StatusChipKind::glucose(RangeStatus::low), StatusChip::Size::small);
    const El inner = vstack(HAlign::leading, 0, {text(QStringLiteral("Inner"), font(TextStyle::body)), block({50, 20}, "Deeper")});
    const El content = vstack(HAlign::leading, 10,
        {text(QStringLiteral("Plain"), font(TextStyle::body)), horizontalDivider(),
            text(QStringLiteral(" · "), font(TextStyle::body)), view(chip),
            readAs(inner, [](const RenderContext&) { return QStringLiteral("The whole card"); }),
            readAs(block({40, 10}, "Passed through"), [](const RenderContext&) { return QString(); }),
            fixed(scaled(block({100, 40}, "Half"), 0.5), 100, 40, Alignment::topLeading())});
    const El page = GalleryPage{QStringLiteral("Tokens"), QStringLiteral("A rule."),
        GallerySection{QStringLiteral("Banners"), content}.element()}
                        .element();
    const auto parts = partsOf(page, {800, 600});

    const QString chipWords = chip.accessibility(RenderContext()).sentence();
    ASSERT_FALSE(chipWords.isEmpty());
    EXPECT_EQ(textsOf(parts), (QStringList{"Tokens", "A rule.", "Banners", "Plain", chipWords, "The whole card",
                                  "Passed through", "Half"}));
    using R = ReadingRole;
    const std::vector<R> roles{R::heading, R::text, R::heading, R::text, R::text, R::text, R::text, R::text};
    for (std::size_t i = 0; i < parts.size() && i < roles.size(); ++i) {
        EXPECT_EQ(parts[i].role, roles[i]) << parts[i].text.toStdString();
    }
    // The title at the page's margins, everything below it in page coordinates.
    EXPECT_EQ(parts[0].rect.topLeft(), QPointF(32, 16));
    for (std::size_t i = 1; i < parts.size(); ++i) {
        EXPECT_GT(parts[i].rect.top(), parts[i - 1].rect.top()) << parts[i].text.toStdString();
        if (i + 1 < parts.size()) {
            EXPECT_EQ(parts[i].rect.left(), 32) << parts[i].text.toStdString();
        }
    }
    // Drawn at half its size about its centre: read where it is seen.
    EXPECT_EQ(parts.back().rect.size(), QSizeF(50, 20));
    EXPECT_EQ(parts.back().rect.left(), 32 + 25);
}

TEST(ReadingLayout, NothingIsNotedWithoutARecorderAndRecordersNest)
{
    const El root = vstack(HAlign::leading, 0, {block({10, 10}, "A"), block({10, 10}, "B")});
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    root->draw(painter, QRectF(0, 0, 20, 20), RenderContext());

    ReadingRecorder outer;
    {
        const ReadingRecorder inner;
        root->draw(painter, QRectF(0, 0, 20, 20), RenderContext());
        EXPECT_EQ(textsOf(inner.parts()), (QStringList{"A", "B"}));
    }
    EXPECT_TRUE(outer.parts().empty());
    root->draw(painter, QRectF(0, 0, 20, 20), RenderContext());
    EXPECT_EQ(textsOf(outer.parts()), (QStringList{"A", "B"}));
}

// Each status card is one part that says its status, band, fill and every ratio with the
// verdict its printed mark shows; each chrome swatch says its name and colour.
TEST(ReadingLayout, PaletteCardsReadAsOnePartWithTheirVerdicts)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        RenderContext context;
        context.colorScheme = scheme;
        const auto [normal, increased] = PaletteGallery::variants(context);
        const auto parts = CataloguePageView::readingLayout(AnyView(PaletteGallery{}), {1180, 600}, context);
        ASSERT_GT(parts.size(), 2u);
        QStringList expected{QStringLiteral("Glucose Status Palette")};
        expected << parts[1].text; // the subtitle
        int verdicts = 0;
        for (RangeStatus status : allRangeStatuses) {
            const StatusSwatch swatch(status, normal, increased);
            const QString said = swatch.spokenText(context);
            expected << said;
            EXPECT_TRUE(said.startsWith(StatusSwatch::title(status) + QStringLiteral(", "))) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("mg/dL, fill #"))) << said.toStdString();
            for (const ContrastRow& row : swatch.contrastRows()) {
                const QString verdict = QStringLiteral("%1 %2 to 1, %3")
                                            .arg(row.label, context.locale.toString(row.ratio, 'f', 2),
                                                row.passes() ? QStringLiteral("meets") : QStringLiteral("below"));
                EXPECT_TRUE(said.contains(verdict)) << said.toStdString();
                ++verdicts;
            }
        }
        EXPECT_EQ(verdicts, 15);
        expected << QStringLiteral("Chrome · one restrained accent, everything else neutral");
        for (CorlaColor role : PaletteGallery::shownRoles()) {
            expected << NeutralSwatch(role, normal).spokenText();
        }
        EXPECT_EQ(textsOf(parts), expected);
        EXPECT_EQ(parts.front().role, ReadingRole::heading);
    }
}

// The widget lays one spot over each part, headings as headings, and paints the window
// colour behind a window page only.
TEST(CataloguePageView, SpotsOverEveryPartAndTheWindowColourBehindAWindowPage)
{
    const El root = vstack(HAlign::leading, 10,
        {heading(block({200, 30}, "ignored"), "Title"), block({120, 20}, "Body"), block({60, 20}, "Cut"), block({10, 10}, "")});
    RenderContext context;
    context.colorScheme = ColorScheme::dark;
    const AnyView page(NodeView{root, QString(), {300, 80}});
    CataloguePageView view(page, {300, 80}, true, context);
    EXPECT_EQ(view.size(), QSize(300, 80));
    const auto spots = view.findChildren<ReadableSpot*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(spots.size(), 3);
    EXPECT_EQ(spots[0]->text(), QStringLiteral("Title"));
    EXPECT_EQ(spots[0]->geometry(), QRect(0, 0, 200, 30));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(spots[0])->role(), QAccessible::Heading);
    EXPECT_EQ(spots[1]->text(), QStringLiteral("Body"));
    EXPECT_EQ(spots[1]->geometry(), QRect(0, 40, 120, 20));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(spots[1])->role(), QAccessible::StaticText);
    // A part across the page's bottom edge is cut to what is seen of it.
    EXPECT_EQ(spots[2]->geometry(), QRect(0, 70, 60, 10));

    const auto corner = [](QWidget& w) {
        QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        w.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        return image.pixelColor(w.width() - 1, w.height() - 1);
    };
    EXPECT_EQ(corner(view).rgb(), color(CorlaColor::window, PaletteVariant::dark).rgb());
    CataloguePageView floating(page, {300, 80}, false, context);
    EXPECT_EQ(corner(floating).alpha(), 0);
}

// A page in a window that opens keeps the focus itself: a spot given it on opening would draw
// its focus ring on the picture.
TEST(CataloguePageView, TheOpeningWindowGivesThePageTheFocusNotASpot)
{
    const El root = vstack(HAlign::leading, 10, {heading(block({200, 30}, "ignored"), "Title"), block({120, 20}, "Body")});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new CataloguePageView(AnyView(NodeView{root, QString(), {300, 80}}), {300, 80}, true, RenderContext());
    layout->addWidget(view);
    window.show();
    window.activateWindow();
    for (int i = 0; i < 20 && QApplication::focusWidget() == nullptr; ++i) {
        QApplication::processEvents();
    }
    EXPECT_EQ(QApplication::focusWidget(), view);
}
