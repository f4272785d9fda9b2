#pragma once

#include "CorlaDesign/Views/ErrorBanner.h"
#include "CorlaDesign/Rendering/ViewHost.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QWidget>

#include <cmath>
#include <vector>

namespace corla {

/// A view that draws buttons: it says where they are and what they do.
template <typename V>
concept ViewWithButtons = ReadingView<V> && requires(const V& v, const QRectF& r, const RenderContext& c, double w)
{
    {
        v.buttons(r, c)
        } -> std::convertible_to<std::vector<ViewButton>>;
    {
        v.heightForWidth(w, c)
        } -> std::convertible_to<double>;
};

/// Hosts a view whose drawing holds buttons (the error banner, the empty states): the view
/// is drawn, animated and read by a ViewHost filling the widget, and each drawn button gets
/// a real push button over it, invisible, which takes the clicks, the keyboard focus and
/// the button's accessible name. The width is the container's; the height follows it.
template <ViewWithButtons V> class ButtonHost final : public QWidget {
public:
    explicit ButtonHost(V view, QWidget* parent = nullptr)
        : QWidget(parent)
        , host_(new ViewHost<V>(view, this))
        , view_(std::move(view))
    {
        host_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        rebuildButtons();
    }

    const V& view() const { return view_; }
    ViewHostBase& viewHost() { return *host_; }
    const std::vector<QPushButton*>& pushButtons() const { return buttons_; }

    void setView(V view)
    {
        view_ = std::move(view);
        host_->setView(view_);
        rebuildButtons();
        updateGeometry();
    }
    void setContext(const RenderContext& context)
    {
        host_->setContext(context);
        rebuildButtons();
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        const QSizeF s = view_.sizeThatFits(host_->paintContext());
        return { static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height())) };
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return static_cast<int>(std::ceil(view_.heightForWidth(width, host_->paintContext())));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        host_->setGeometry(rect());
        placeButtons();
    }

private:
    void rebuildButtons()
    {
        for (QPushButton* b : buttons_) {
            // An action may rebuild the view from inside the button's own click.
            b->hide();
            b->deleteLater();
        }
        buttons_.clear();
        for (const ViewButton& spec : view_.buttons(QRectF(rect()), host_->paintContext())) {
            auto* button = new QPushButton(this);
            button->setFlat(true);
            // The view draws the button; this one only takes input and is read by name.
            button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
            button->setAccessibleName(spec.title);
            if (!spec.help.isEmpty()) {
                button->setToolTip(spec.help);
                button->setAccessibleDescription(spec.help);
            }
            button->setCursor(Qt::PointingHandCursor);
            QObject::connect(button, &QPushButton::clicked, this, [action = spec.action] {
                if (action) {
                    action();
                }
            });
            button->show();
            buttons_.push_back(button);
        }
        placeButtons();
    }

    void placeButtons()
    {
        const std::vector<ViewButton> specs = view_.buttons(QRectF(rect()), host_->paintContext());
        for (std::size_t i = 0; i < buttons_.size() && i < specs.size(); ++i) {
            buttons_[i]->setGeometry(specs[i].rect.toAlignedRect());
            buttons_[i]->raise();
        }
    }

    ViewHost<V>* host_;
    V view_;
    std::vector<QPushButton*> buttons_;
};

} // namespace corla
