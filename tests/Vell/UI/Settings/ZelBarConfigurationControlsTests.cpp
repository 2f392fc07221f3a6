/*
 * Checks the Zel bar option controls against a plain struct that records what they write. Each
 * test fills the struct, builds the controls over bindings to it, works them by clicks, keys or
 * menu choices, and compares the struct with what is shown. The struct is filled before the
 * controls are made, because assigning to it tells the controls nothing. Only one set of controls
 * is meant to stand in the window at a time, so a test that makes another deletes the earlier one
 * first.
 */
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Kit/ZelSlider.h"
#include "Vell/UI/Settings/ZelBarConfigurationControls.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/MenuDriver.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/ResourceBundle.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using Context = ZelBarConfigurationControls::Context;
using ::testing::ElementsAre;

// One configuration's Zel bar options as the pane keeps them, counting every write.
struct StoredZelBarOptions {
    // Tests that name only some fields get these values for the rest, so 7 columns and the
    // right-aligned location are what they start from.
    bool alwaysShowHiddenItems = true;
    bool useZelBar = false;
    bool useVellBarForAlwaysHidden = false;
    ZelBarLocation location = ZelBarLocation::rightAligned;
    ZelBarLayout layout = ZelBarLayout::horizontal;
    std::int64_t gridColumns = 7;
    // Goes back to 0 whenever a test assigns a new set of options, as the whole struct is
    // replaced.
    int writes = 0;

    template <class Value>
    ViewBinding<Value> bound(Value StoredZelBarOptions::* field) {
        // Both functions keep the struct's address and the field, not a copy of the value.
        // Assigning new options to the same struct therefore leaves the bindings working, while
        // moving the struct elsewhere would break them. Every set counts as a write, even one that
        // stores the value already there.
        return {[this, field] { return this->*field; },
                [this, field](Value value) {
                    this->*field = value;
                    ++writes;
                }};
    }
    ZelBarOptionBindings bindings() {
        // The order has to follow the fields of ZelBarOptionBindings. The first three are all
        // bool, so swapping two of them would still compile and tie a switch to the wrong option.
        return {bound(&StoredZelBarOptions::alwaysShowHiddenItems), bound(&StoredZelBarOptions::useZelBar),
                bound(&StoredZelBarOptions::useVellBarForAlwaysHidden), bound(&StoredZelBarOptions::location),
                bound(&StoredZelBarOptions::layout), bound(&StoredZelBarOptions::gridColumns)};
    }
};

// The controls in a window of their own on the simulated MacBook, which tells the slider the reduce-motion option,
// under a bundle that names the application otherwise than the product.
class ZelBarConfigurationControlsTest : public sim::test::SimulatedMacTest {
protected:
    ZelBarConfigurationControls& make(Context context, std::function<QWidget*()> extraControls = {}) {
        // Takes the place of the pointer to any earlier controls without deleting them. They would
        // stay in the column and still be laid out, so the caller deletes them beforehand.
        controls = new ZelBarConfigurationControls(stored.bindings(), context, extraControls, platform.host(), bundle);
        column->addWidget(controls);
        window.resize(480, 640);
        window.show();
        settle();
        return *controls;
    }
    void settle() {
        // Handling one event can post others, such as a new layout after a widget shows or hides,
        // so a few rounds run before anything is measured.
        for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
    }
    bool shows(const char* name) const {
        // A part that does not exist and a part that is hidden both give false. Visibility is
        // asked relative to the window, so hiding any widget between the part and the window
        // counts as well.
        const auto* part = controls->findChild<QWidget*>(name);
        return part && part->isVisibleTo(&window);
    }
    QCheckBox& toggle(const char* name) const { return *controls->findChild<QCheckBox*>(name); }
    // The annotation under the control of that name.
    std::string annotation(const char* name) const {
        // Works only for a control that sits directly inside its AnnotationView, because the
        // parent is cast without a check.
        auto* control = controls->findChild<QWidget*>(name);
        return static_cast<AnnotationView*>(control->parentWidget())->description()->text().toStdString();
    }
    ZelPicker& picker(const char* name) const { return *controls->findChild<ZelPicker*>(name); }
    ZelSlider& columns() const { return *controls->findChild<ZelSlider*>("gridColumns"); }
    QLabel& columnsLabel() const { return *controls->findChild<QLabel*>("gridColumnsLabel"); }
    // The person picks the option of that title from the picker's menu.
    void choose(const char* name, const std::string& title) {
        // The choice is handed over before the menu opens, so that it is ready when the menu asks
        // for one.
        menus.choose({title});
        picker(name).openMenu();
        settle();
    }
    // Measured in the window's coordinates, so parts with different parents can be compared. A
    // larger value is further down.
    int top(const QWidget& part) const { return part.mapTo(&window, QPoint(0, 0)).y(); }

    // Comes before the window below because Qt needs the application object before the first
    // widget is made, and members are built in the order they are declared.
    QApplication& application = offscreenApplication();
    // The two names differ on purpose of the checks: the expected texts all say "Vell Nightly", so
    // a text built from CFBundleName would fail.
    const ResourceBundle nightly{{{"CFBundleDisplayName", ResourceBundle::string("Vell Nightly")},
                                  {"CFBundleName", ResourceBundle::string("Vell")}}};
    const Bundle bundle = nightly.bundle();
    StoredZelBarOptions stored;
    MenuDriver menus;
    // Declared after the stored options, so it is destroyed before them. The controls go with the
    // window as its children, while the struct their bindings point to still exists.
    QWidget window;
    QVBoxLayout* column = new QVBoxLayout(&window);
    ZelBarConfigurationControls* controls = nullptr;
};

TEST_F(ZelBarConfigurationControlsTest, RowsDisabledSwitchesAndAnnotationsFollowTheContextAndTheBarSwitches) {
    constexpr char kNotForThisDisplay[] = "Not available because the Vell Nightly Bar is enabled for this display.";
    constexpr char kNotInTheTemplate[] = "Not available because the Vell Nightly Bar is enabled in the global template.";
    constexpr char kOnThisDisplay[] = "Always show hidden menu bar items in the menu bar on this display.";
    constexpr char kInTheMenuBar[] = "Always show hidden menu bar items in the menu bar.";
    constexpr char kSeparateBar[] = "Show hidden menu bar items in a separate bar below the menu bar.";
    constexpr char kTemplateSeparateBar[] =
        "Show hidden menu bar items in a separate bar below the menu bar. This edits the global template, which "
        "displays with no custom settings follow; apply it with \"Apply to All Displays\" below, since displays "
        "with custom settings keep theirs until then.";
    constexpr char kEverySection[] = "Not available because every section already opens in the Vell Nightly Bar.";
    constexpr char kAlwaysHiddenOnly[] =
        "Show always-hidden menu bar items in the Vell Nightly Bar, while hidden items keep expanding in the menu bar.";
    // The expected columns follow simple rules. The location and layout pickers show when either
    // bar switch is on, and the column slider needs the grid layout as well. The first annotation
    // depends on the bar switch and the context, the second on the context alone and the third on
    // the bar switch alone. For example, the fifth case has only the always-hidden switch on with
    // a vertical layout, so the pickers show, the slider does not, and the first two switches stay
    // enabled.
    const struct {
        Context context;
        bool useZelBar;
        bool alwaysHiddenOnly;
        ZelBarLayout layout;
        bool barGroup;
        bool columns;
        const char* firstAnnotation;
        const char* secondAnnotation;
        const char* thirdAnnotation;
    } cases[] = {
        {Context::display, false, false, ZelBarLayout::grid, false, false, kOnThisDisplay, kSeparateBar,
         kAlwaysHiddenOnly},
        {Context::globalTemplate, false, false, ZelBarLayout::grid, false, false, kInTheMenuBar, kTemplateSeparateBar,
         kAlwaysHiddenOnly},
        {Context::display, true, false, ZelBarLayout::grid, true, true, kNotForThisDisplay, kSeparateBar,
         kEverySection},
        {Context::globalTemplate, true, false, ZelBarLayout::horizontal, true, false, kNotInTheTemplate,
         kTemplateSeparateBar, kEverySection},
        {Context::display, false, true, ZelBarLayout::vertical, true, false, kOnThisDisplay, kSeparateBar,
         kAlwaysHiddenOnly},
        {Context::globalTemplate, false, true, ZelBarLayout::grid, true, true, kInTheMenuBar, kTemplateSeparateBar,
         kAlwaysHiddenOnly},
        {Context::display, true, true, ZelBarLayout::vertical, true, false, kNotForThisDisplay, kSeparateBar,
         kEverySection},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(testing::Message() << (entry.context == Context::display ? "display" : "template") << " bar "
                                        << entry.useZelBar << " always-hidden only " << entry.alwaysHiddenOnly
                                        << " layout " << static_cast<int>(entry.layout));
        // Null in the first round, where delete does nothing. Later it takes the old controls out
        // of the window before the options under them change.
        delete controls;
        stored = {.useZelBar = entry.useZelBar, .useVellBarForAlwaysHidden = entry.alwaysHiddenOnly,
                  .layout = entry.layout};
        make(entry.context);
        EXPECT_EQ(toggle("useZelBar").text(), "Use Vell Nightly Bar");
        // The stored value is true in every case, so the switch must stay checked even where the
        // bar disables it.
        EXPECT_TRUE(toggle("alwaysShowHiddenItems").isChecked());
        EXPECT_EQ(toggle("useZelBar").isChecked(), entry.useZelBar);
        EXPECT_EQ(toggle("useVellBarForAlwaysHidden").isChecked(), entry.alwaysHiddenOnly);
        EXPECT_EQ(toggle("alwaysShowHiddenItems").isEnabled(), !entry.useZelBar);
        EXPECT_TRUE(toggle("useZelBar").isEnabled());
        EXPECT_EQ(toggle("useVellBarForAlwaysHidden").isEnabled(), !entry.useZelBar);
        // Disabling a widget in Qt disables its children too, so an enabled row shows that the
        // switch was disabled by itself and its annotation was not.
        EXPECT_TRUE(controls->findChild<QWidget*>("alwaysShowHiddenItemsRow")->isEnabled()) << "the switch only";
        EXPECT_EQ(annotation("alwaysShowHiddenItems"), entry.firstAnnotation);
        EXPECT_EQ(annotation("useZelBar"), entry.secondAnnotation);
        EXPECT_EQ(annotation("useVellBarForAlwaysHidden"), entry.thirdAnnotation);
        EXPECT_EQ(shows("zelBarLocation"), entry.barGroup);
        EXPECT_EQ(shows("zelBarLayout"), entry.barGroup);
        EXPECT_EQ(shows("gridColumns"), entry.columns);
        // Setting up the switches from stored values must not come back through the bindings as a
        // change.
        EXPECT_EQ(stored.writes, 0) << "showing writes nothing, disabled or not";
        EXPECT_TRUE(stored.alwaysShowHiddenItems);
    }
}

TEST_F(ZelBarConfigurationControlsTest, TheExtraControlsStandAfterTheThirdSwitchAndBeforeTheLocationEvenWithoutTheBar) {
    make(Context::globalTemplate, [] {
        auto* extra = new QCheckBox("Hotkey location");
        extra->setObjectName("extra");
        return extra;
    });
    // Both bar switches are off here, so the extra control does not depend on the pickers below
    // it.
    ASSERT_TRUE(shows("extra"));
    EXPECT_GT(top(*controls->findChild<QWidget*>("extra")), top(toggle("useVellBarForAlwaysHidden")));
    // The location picker has to be brought up before its position can be compared. This switch
    // does that while useZelBar stays off.
    toggle("useVellBarForAlwaysHidden").click();
    settle();
    ASSERT_TRUE(shows("zelBarLocation"));
    EXPECT_LT(top(*controls->findChild<QWidget*>("extra")), top(picker("zelBarLocation")));
}

// The person works every control: each change is written at once through its own binding, and what hides keeps
// its value and shows it again.
TEST_F(ZelBarConfigurationControlsTest, EachChangeIsWrittenAtOnceAndHiddenValuesStayAndShowAgainUnchanged) {
    make(Context::display);
    // Starts from the struct's defaults: bar off, right aligned, horizontal, 7 columns.
    toggle("useZelBar").click();
    EXPECT_TRUE(stored.useZelBar);
    EXPECT_EQ(stored.writes, 1);
    EXPECT_FALSE(toggle("alwaysShowHiddenItems").isEnabled());
    EXPECT_TRUE(shows("zelBarLocation"));
    EXPECT_EQ(annotation("zelBarLocation"), "The Vell Nightly Bar is aligned to the right edge of the display.");

    choose("zelBarLocation", "Vell Nightly icon");
    EXPECT_THAT(MenuDriver::titlesShown(menus.shownMenus().back()),
                ElementsAre("Dynamic", "Mouse pointer", "Vell Nightly icon", "Left aligned", "Right aligned"));
    EXPECT_EQ(stored.location, ZelBarLocation::zelIcon);
    EXPECT_EQ(annotation("zelBarLocation"), "The Vell Nightly Bar is centered below the Vell Nightly icon.");
    // The button's text is compared by its start only, so anything the picker adds after the title
    // does not matter.
    EXPECT_TRUE(picker("zelBarLocation").button()->text().startsWith("Vell Nightly icon"));

    choose("zelBarLayout", "Grid");
    EXPECT_THAT(MenuDriver::titlesShown(menus.shownMenus().back()), ElementsAre("Horizontal", "Vertical", "Grid"));
    EXPECT_EQ(stored.layout, ZelBarLayout::grid);
    EXPECT_EQ(annotation("zelBarLayout"), "Items are arranged in a grid with multiple columns.");
    ASSERT_TRUE(shows("gridColumns"));
    EXPECT_EQ(columns().valueLabel()->text(), "7");
    // Leaving the grid hides the slider and coming back shows it with 7 again, so hiding must
    // neither reset nor write the column count.
    choose("zelBarLayout", "Vertical");
    EXPECT_EQ(annotation("zelBarLayout"), "Items are stacked vertically in a single column.");
    EXPECT_FALSE(shows("gridColumns"));
    choose("zelBarLayout", "Grid");
    EXPECT_EQ(columns().valueLabel()->text(), "7");
    EXPECT_EQ(stored.gridColumns, 7);

    // With the always-hidden switch off as well, this hides the whole bar group. It also enables
    // the first switch again, which must happen before the click on it below, since a disabled Qt
    // button ignores click().
    toggle("useZelBar").click();
    EXPECT_FALSE(shows("zelBarLocation"));
    EXPECT_FALSE(shows("gridColumns"));
    EXPECT_TRUE(toggle("alwaysShowHiddenItems").isEnabled());
    toggle("alwaysShowHiddenItems").click();
    EXPECT_FALSE(stored.alwaysShowHiddenItems);
    toggle("useVellBarForAlwaysHidden").click();
    EXPECT_TRUE(stored.useVellBarForAlwaysHidden);
    // The layout was left at grid, so the always-hidden switch alone brings back the slider along
    // with the pickers.
    EXPECT_TRUE(shows("gridColumns"));
    EXPECT_EQ(stored.location, ZelBarLocation::zelIcon);
    EXPECT_TRUE(picker("zelBarLocation").button()->text().startsWith("Vell Nightly icon"));
    EXPECT_EQ(columns().valueLabel()->text(), "7");
    // One write for each action: bar on, location, grid, vertical, grid, bar off, first switch
    // off, always-hidden on.
    EXPECT_EQ(stored.writes, 8);
}

TEST_F(ZelBarConfigurationControlsTest, TheColumnSliderWritesWholeColumnsCutTowardZeroFrom2To10) {
    std::vector<std::int64_t> written;
    // Turns a binding of whole columns into one of doubles, as the slider needs. This one writes
    // to a local list, apart from the stored options.
    const ViewBinding<double> slider = gridColumnsSliderValue(
        {[] { return std::int64_t{4}; }, [&written](std::int64_t columns) { written.push_back(columns); }});
    EXPECT_EQ(slider.get(), 4.0);
    // Rounding to the nearest would give 4 for 3.9 and 10 for 9.999. Cutting gives 3 and 9.
    for (const double value : {3.9, 2.0, 9.999}) slider.set(value);
    EXPECT_THAT(written, ElementsAre(3, 2, 9));

    // Bar and grid must both be set, or the slider would not show and its width could not be used
    // for the clicks below.
    stored = {.useZelBar = true, .layout = ZelBarLayout::grid};
    make(Context::display);
    ZelSlider& bar = columns();
    QTest::keyClick(&bar, Qt::Key_End);
    EXPECT_EQ(stored.gridColumns, 10);
    EXPECT_EQ(bar.valueLabel()->text(), "10");
    QTest::keyClick(&bar, Qt::Key_Right);
    EXPECT_EQ(stored.gridColumns, 10) << "never past the upper end";
    QTest::keyClick(&bar, Qt::Key_Home);
    EXPECT_EQ(stored.gridColumns, 2);
    EXPECT_EQ(bar.valueLabel()->text(), "2");
    QTest::keyClick(&bar, Qt::Key_Left);
    EXPECT_EQ(stored.gridColumns, 2) << "never past the lower end";
    // width() - 1 is the last pixel column inside the slider, so a click there must give the upper
    // end.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() - 1, bar.height() / 2));
    EXPECT_EQ(stored.gridColumns, 10);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() * 43 / 100, bar.height() / 2));
    // Which column lies at 43 percent depends on how the slider lays out its track, so only the
    // range and the match between label and stored value are checked.
    EXPECT_GE(stored.gridColumns, 2);
    EXPECT_LE(stored.gridColumns, 10);
    EXPECT_EQ(bar.valueLabel()->text(), QString::number(stored.gridColumns));
}

// The label column grows with the label while the row shows and starts from the label's own width each time the
// row comes back.
TEST_F(ZelBarConfigurationControlsTest, TheColumnsLabelWidthStartsAfreshEachTimeItShowsAndOnlyGrowsMeanwhile) {
    stored = {.useZelBar = true, .layout = ZelBarLayout::grid};
    make(Context::display);
    const QWidget& labelColumn = *columnsLabel().parentWidget();
    // Taken while the label has its first font, as the mark that both later widths are compared
    // with.
    const int natural = columnsLabel().sizeHint().width();
    EXPECT_EQ(controls->maxSliderLabelWidth(), natural);
    EXPECT_EQ(labelColumn.width(), natural);

    QFont larger = columnsLabel().font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    columnsLabel().setFont(larger);
    settle();
    const int grown = controls->maxSliderLabelWidth();
    EXPECT_GT(grown, natural);
    QFont smaller = larger;
    // A quarter of the doubled size is half of the first one: 12 points would become 24 and then
    // 6. The label now needs less than its natural width, which makes the last checks meaningful.
    smaller.setPointSizeF(larger.pointSizeF() / 4);
    columnsLabel().setFont(smaller);
    settle();
    EXPECT_EQ(controls->maxSliderLabelWidth(), grown) << "never shrinks while shown";
    EXPECT_EQ(labelColumn.width(), grown);

    // Leaving the grid hides the slider row and returning shows it again. The label still has the
    // small font, so a width measured afresh is below even the natural one, while a remembered
    // width would still be the grown one.
    choose("zelBarLayout", "Horizontal");
    choose("zelBarLayout", "Grid");
    EXPECT_EQ(controls->maxSliderLabelWidth(), columnsLabel().sizeHint().width()) << "afresh";
    EXPECT_LT(controls->maxSliderLabelWidth(), natural);
    EXPECT_EQ(labelColumn.width(), controls->maxSliderLabelWidth());
}

}  // namespace
}  // namespace vell::test
