#pragma once

#include "Platform/Bundle/Bundle.h"
#include "Vell/Foundation/ViewBinding.h"
#include "Vell/UI/Settings/ZelBarOptionBindings.h"
#include "Vell/Vocabulary/ZelBarLayout.h"
#include "Vell/Vocabulary/ZelBarLocation.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;

namespace vell {

class AnnotationView;
class Host;
class ZelPicker;
class ZelSlider;
class ZelSliderModel;

// The grid's column count as the column slider moves it: read as a real number, written cut toward zero.
ViewBinding<double> gridColumnsSliderValue(ViewBinding<std::int64_t> gridColumns);

// The Zel bar options of one display's configuration or of the global template, edited through the bindings its
// owner gives it, each change written at once: "Always show hidden items", "Use <name> Bar", "Always-hidden items
// only", the owner's extra controls, then, while either bar switch is on, the bar's location, its arrangement and,
// for a grid, its columns. The two options the bar overrides stay stored but cannot be switched while it is on.
// The view keeps no value of its own but the width of the "Columns" label, which starts afresh each time the label
// comes on screen and only grows while it stays. It shows the bindings again after each of its writes; a change
// made elsewhere shows after `refresh`. The bindings' owners and the host must outlive it. Main thread only.
class ZelBarConfigurationControls : public QWidget {
public:
    enum class Context { display, globalTemplate };

    static constexpr double kMinimumGridColumns = 2;
    static constexpr double kMaximumGridColumns = 10;

    // `extraControls`, when given, makes the owner's rows drawn after the third switch. The host tells the column
    // slider the reduce-motion option; the bundle's display name names the application in the texts.
    ZelBarConfigurationControls(ZelBarOptionBindings bindings, Context context, const std::function<QWidget*()>& extraControls,
                                Host& host, const Bundle& bundle = Bundle::main(), QWidget* parent = nullptr);
    ~ZelBarConfigurationControls() override;

    // Shows the bindings' values now.
    void refresh();
    // The width the "Columns" label's column takes at least.
    int maxSliderLabelWidth() const { return maxSliderLabelWidth_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AnnotationView* makeToggle(const char* name, const QString& label, const ViewBinding<bool>& value,
                               QCheckBox*& toggle);
    QWidget* makeBarGroup(const Bundle& bundle);
    QWidget* makeColumnsRow();
    void measureColumnsLabel(int width);
    QString named(std::string_view format) const;

    ZelBarOptionBindings bindings_;
    const Context context_;
    const std::string name_;
    Host& host_;
    std::unique_ptr<ZelSliderModel> columnsModel_;
    int maxSliderLabelWidth_ = 0;
    QCheckBox* alwaysShowHiddenItems_ = nullptr;
    QCheckBox* useZelBar_ = nullptr;
    QCheckBox* useVellBarForAlwaysHidden_ = nullptr;
    AnnotationView* alwaysShowHiddenItemsRow_ = nullptr;
    AnnotationView* useZelBarRow_ = nullptr;
    AnnotationView* useVellBarForAlwaysHiddenRow_ = nullptr;
    QWidget* barGroup_ = nullptr;
    ZelPicker* location_ = nullptr;
    AnnotationView* locationRow_ = nullptr;
    ZelPicker* layout_ = nullptr;
    AnnotationView* layoutRow_ = nullptr;
    QWidget* columnsRow_ = nullptr;
    QWidget* columnsLabelColumn_ = nullptr;
    QLabel* columnsLabel_ = nullptr;
    ZelSlider* columns_ = nullptr;
};

}  // namespace vell
