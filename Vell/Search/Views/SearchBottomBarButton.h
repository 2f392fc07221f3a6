#pragma once

#include <QPushButton>

#include <functional>
#include <string_view>

class QHBoxLayout;

namespace vell {

// A button of the search panel's bottom bar: 22 points high, at least 22 wide, padded 3 points, drawn at opacity
// 0.7 while pressed and without a background or highlight of its own; its label is the row of texts and key caps
// added to it. The caps are pictures only and handle no keys. Main thread only.
class SearchBottomBarButton final : public QPushButton {
public:
    static constexpr int kHeight = 22;
    static constexpr double kPressedOpacity = 0.7;

    SearchBottomBarButton(const char* objectName, std::function<void()> action, int spacing, QWidget* parent);

    // The translated text, padded 5 points on the leading side.
    SearchBottomBarButton& text(std::string_view english);
    // A plain character, untranslated and without a cap.
    SearchBottomBarButton& plain(std::string_view character);
    // A character on a small glass key.
    SearchBottomBarButton& characterCap(std::string_view character);
    SearchBottomBarButton& returnCap();
    SearchBottomBarButton& escapeCap();
    // A picture of the application's, fitted and padded 2 points.
    SearchBottomBarButton& image(const char* resourceName);

    double opacity() const { return opacity_; }

    // The label's size, at least 22 points wide, 22 high.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setOpacity(double opacity);

    QHBoxLayout* label_;
    double opacity_ = 1;
};

}  // namespace vell
