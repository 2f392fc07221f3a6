#include "Vell/App/AppWindows.h"
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "Vell/Foundation/SettingsNavigationIdentifier.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Kit/ZelSlider.h"
#include "Vell/UI/Triggers/TriggersPaneModel.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Vell/App/AppStateFixture.h"

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOption>
#include <QSlider>
#include <QCoreApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QRect>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace vell {
namespace {

using Pane = SettingsNavigationIdentifier;

// Each pane of the real settings window as a person sees it laid out: the sizes and weights its texts are drawn
// in, the sliders it shows and the room between its sections. The Triggers pane shows a battery trigger, so that
// its slider is seen too.
class SettingsFormLookTest : public test::AppStateTest, public ::testing::WithParamInterface<Pane> {
protected:
    SettingsFormLookTest() {
        MenuBarItemTrigger trigger = TriggersPaneModel::freshTrigger(UUID::random());
        trigger.condition = TriggerCondition{conditions::BatteryBelow{35}};
        appState->settings().triggers().addTrigger(trigger);
        appState->navigationState().settingsNavigationIdentifier.set(GetParam());
        appState->openWindow(ZelWindowIdentifier::settings);
        settle();
        // Qt shows a widget joining a shown one, a trigger's rebuilt row say, on a later turn of its own.
        QCoreApplication::processEvents();
        settle();
        window = windows.window(ZelWindowIdentifier::settings);
    }

    template <class Widget>
    std::vector<Widget*> shown() const {
        std::vector<Widget*> found;
        for (Widget* widget : window->findChildren<Widget*>()) {
            if (widget->isVisibleTo(window)) found.push_back(widget);
        }
        return found;
    }
    // The kit's views carry no meta-object of their own, and the panes name them as they like.
    template <class View>
    static std::vector<View*> shownViews(const QWidget& within) {
        std::vector<View*> found;
        for (QWidget* widget : within.findChildren<QWidget*>()) {
            if (auto* view = dynamic_cast<View*>(widget); view && widget->isVisibleTo(&within)) found.push_back(view);
        }
        return found;
    }

    // The text a person reads as the row's title: the control's own, or the first label in it.
    static const QWidget* titleOf(const QWidget& control) {
        if (const auto* button = qobject_cast<const QAbstractButton*>(&control); button && !button->text().isEmpty())
            return button;
        for (const QLabel* label : control.findChildren<QLabel*>()) {
            if (!label->text().isEmpty() && label->isVisibleTo(&control)) return label;
        }
        return nullptr;
    }

    WindowLayer layer{platform, loop};
    AppWindows windows{*appState, platform.windowServer(), platform.workspace(), platform.host(), platform.events(),
                       platform.keyboard(), platform.systemSound(), platform.pasteboard(), defaults,
                       platform.screens(), platform.accessibility()};
    QWidget* window = nullptr;
};

// Every described row reads as a Mac's: its title set larger than the description under it, and no lighter.
TEST_P(SettingsFormLookTest, ARowsTitleStandsAboveItsDescriptionInSizeAndWeight) {
    ASSERT_NE(window, nullptr);
    for (const AnnotationView* row : shownViews<AnnotationView>(*window)) {
        if (!row->isDescriptionShown() || row->description()->text().isEmpty()) continue;
        const QWidget* annotated = row->layout()->itemAt(0)->widget();
        const QWidget* title = annotated ? titleOf(*annotated) : nullptr;
        if (!title) continue;
        const QFontInfo titleFont(title->font());
        const QFontInfo descriptionFont(row->description()->font());
        const std::string where = "\"" + row->description()->text().left(40).toStdString() + "\"";
        EXPECT_GT(titleFont.pointSizeF(), descriptionFont.pointSizeF()) << where;
        EXPECT_GE(titleFont.weight(), descriptionFont.weight()) << where;
    }
}

// Every pane's texts take the kit's font for their role: a section's header, a row's title and the description
// under it are set alike in every pane.
TEST_P(SettingsFormLookTest, EveryPanesRowsTakeTheKitsFontForTheirRole) {
    ASSERT_NE(window, nullptr);
    const auto expectFont = [](const QWidget& text, const QFont& kits, const char* role) {
        const QFontInfo shown(text.font());
        const QFontInfo expected(kits);
        const QLabel* label = qobject_cast<const QLabel*>(&text);
        const auto* button = qobject_cast<const QAbstractButton*>(&text);
        const QString words = label ? label->text() : button ? button->text() : text.objectName();
        const std::string where = std::string(role) + " \"" + words.left(40).toStdString() + "\"";
        EXPECT_EQ(shown.pointSizeF(), expected.pointSizeF()) << where;
        EXPECT_EQ(shown.weight(), expected.weight()) << where;
    };
    for (const ZelSection* section : shownViews<ZelSection>(*window)) {
        if (const auto* header = qobject_cast<const QLabel*>(section->header()))
            expectFont(*header, sharedFonts::sectionHeader(), "header");
    }
    for (const AnnotationView* row : shownViews<AnnotationView>(*window)) {
        if (!row->isDescriptionShown() || row->description()->text().isEmpty()) continue;
        expectFont(*row->description(), sharedFonts::rowDescription(), "description");
        const QWidget* annotated = row->layout()->itemAt(0)->widget();
        if (const QWidget* title = annotated ? titleOf(*annotated) : nullptr)
            expectFont(*title, sharedFonts::rowLabel(), "title");
    }
}

// A text's colour as it is drawn: its foreground role in its palette, style sheet applied.
QColor drawnColour(const QWidget& text) {
    text.ensurePolished();
    return text.palette().color(text.isEnabled() ? QPalette::Active : QPalette::Disabled, text.foregroundRole());
}

// In the dark appearance every text of every pane takes the dark value of its role, whether it shows now or only
// in some state: a text given the kit's light label colour by hand stays near black on the dark window. A row's
// description is the window's secondary text and its title the primary one, in either appearance.
TEST_P(SettingsFormLookTest, EveryPanesTextsTakeTheKitsColourForTheirRoleInEitherAppearance) {
    ASSERT_NE(window, nullptr);
    const auto hex = [](const QColor& colour) { return colour.name(QColor::HexArgb).toStdString(); };
    const auto describe = [](const QWidget& text) {
        const auto* label = qobject_cast<const QLabel*>(&text);
        const auto* button = qobject_cast<const QAbstractButton*>(&text);
        const QString words = label ? label->text() : button ? button->text() : QString();
        return text.objectName().toStdString() + " \"" + words.left(40).toStdString() + "\"";
    };
    const auto expectRoles = [&](const char* appearance) {
        const QPalette& palette = window->palette();
        for (const AnnotationView* row : shownViews<AnnotationView>(*window)) {
            if (!row->isDescriptionShown() || row->description()->text().isEmpty()) continue;
            EXPECT_EQ(hex(drawnColour(*row->description())), hex(palette.color(QPalette::PlaceholderText)))
                << appearance << " description " << describe(*row->description());
            const QWidget* annotated = row->layout()->itemAt(0)->widget();
            // A title reads in the window's primary text of its own kind and state: a button's, a disabled one's.
            if (const QWidget* title = annotated ? titleOf(*annotated) : nullptr) {
                const QPalette::ColorGroup group = title->isEnabled() ? QPalette::Active : QPalette::Disabled;
                const QPalette::ColorRole role =
                    qobject_cast<const QAbstractButton*>(title) ? QPalette::ButtonText : QPalette::WindowText;
                EXPECT_EQ(hex(drawnColour(*title)), hex(palette.color(group, role)))
                    << appearance << " title " << describe(*title);
            }
        }
    };
    expectRoles("light");
    world.setAppearance("dark");
    settle();
    QCoreApplication::processEvents();
    expectRoles("dark");
    const std::vector<QColor> lightOnly{labelColors::primary, labelColors::secondary, labelColors::tertiary,
                                        labelColors::vibrantSecondary};
    for (const QLabel* text : window->findChildren<QLabel*>()) {
        if (text->text().isEmpty()) continue;
        const QColor drawn = drawnColour(*text);
        EXPECT_EQ(std::ranges::find(lightOnly, drawn), lightOnly.end())
            << "a light text in the dark window, " << hex(drawn) << ": " << describe(*text);
    }
}

// Every text of every pane is set in one of the kit's text styles' sizes: a font made by hand at a size of its
// own is caught wherever it shows. The About pane's name alone has a size of its own, the large one its design gives
// it.
TEST_P(SettingsFormLookTest, EveryPanesTextsAreSetAtTheSizeOfOneOfTheKitsStyles) {
    ASSERT_NE(window, nullptr);
    std::vector<double> kitSizes;
    for (const QFont* style : {&sharedFonts::title(), &sharedFonts::title2(), &sharedFonts::title3(),
                               &sharedFonts::semiboldHeadline(), &sharedFonts::body(), &sharedFonts::callout(),
                               &sharedFonts::subheadline(), &sharedFonts::caption(), &sharedFonts::miniControl()}) {
        kitSizes.push_back(QFontInfo(*style).pointSizeF());
    }
    for (const QLabel* text : shown<QLabel>()) {
        if (text->text().isEmpty() || text->objectName() == "aboutAppName") continue;
        const double size = QFontInfo(text->font()).pointSizeF();
        EXPECT_NE(std::ranges::find(kitSizes, size), kitSizes.end())
            << "a text at " << size << " points: " << text->objectName().toStdString() << " \""
            << text->text().left(40).toStdString() << "\"";
    }
}

// Checkboxes and switches stand on one side throughout: every box at its row's trailing end, its title and whatever
// text its row sets beside it before the box. A box with texts after it, however its row was built, is caught.
TEST_P(SettingsFormLookTest, EveryPanesSwitchesStandAtTheirRowsTrailingEnd) {
    ASSERT_NE(window, nullptr);
    for (const QCheckBox* toggle : shown<QCheckBox>()) {
        QStyleOptionButton option;
        option.initFrom(toggle);
        option.text = toggle->text();
        const QRect box = toggle->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, toggle);
        const std::string where = toggle->objectName().toStdString() + " \"" + toggle->text().left(40).toStdString() +
                                  "\"";
        if (!toggle->text().isEmpty()) {
            const QRect title = toggle->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, toggle);
            EXPECT_LT(title.left(), box.left()) << where;
        }
        const QWidget* row = toggle->parentWidget();
        const QRect boxInRow(toggle->mapTo(row, box.topLeft()), box.size());
        for (const QLabel* text : row->findChildren<QLabel*>()) {
            if (text->text().isEmpty() || !text->isVisibleTo(row)) continue;
            const QRect textInRow(text->mapTo(row, QPoint(0, 0)), text->size());
            if (textInRow.bottom() < boxInRow.top() || textInRow.top() > boxInRow.bottom()) continue;
            EXPECT_LE(textInRow.right(), boxInRow.left())
                << where << " before \"" << text->text().left(40).toStdString() << "\"";
        }
    }
}

// One slider style throughout: every slider shown is the kit's glass bar.
TEST_P(SettingsFormLookTest, EverySliderIsTheKitsSlider) {
    ASSERT_NE(window, nullptr);
    for (const QSlider* slider : shown<QSlider>()) {
        ADD_FAILURE() << "a slider of another style: " << slider->objectName().toStdString();
    }
}

// The sections of every pane stand one kit gap apart, the same in all of them: from the bottom of one section, its
// footer included, to the top of the next, its header included, wherever in the form each section was put. What
// the form holds outside any section, a notice say, stands as a section of its own.
TEST_P(SettingsFormLookTest, ThePanesSectionsStandTheFormsOneGapApart) {
    ASSERT_NE(window, nullptr);
    for (const ZelForm* form : shownViews<ZelForm>(*window)) {
        const QWidget& content = *form->widget();
        const auto isSection = [](const QWidget* widget) { return dynamic_cast<const ZelSection*>(widget) != nullptr; };
        // A section inside another belongs to its rows.
        const auto isNested = [&](const QWidget* section) {
            for (const QWidget* up = section->parentWidget(); up && up != &content; up = up->parentWidget()) {
                if (isSection(up)) return true;
            }
            return false;
        };
        std::vector<QRect> sections;
        const auto add = [&](const QWidget* shown) {
            if (shown->isVisibleTo(form) && shown->height() > 0)
                sections.emplace_back(shown->mapTo(&content, QPoint(0, 0)), shown->size());
        };
        for (QObject* child : content.children()) {
            auto* item = qobject_cast<QWidget*>(child);
            if (!item) continue;
            std::vector<const QWidget*> inside;
            if (isSection(item)) inside.push_back(item);
            for (const ZelSection* section : shownViews<ZelSection>(*item)) {
                if (!isNested(section)) inside.push_back(section);
            }
            if (inside.empty()) add(item);
            for (const QWidget* section : inside) add(section);
        }
        std::ranges::sort(sections, {}, &QRect::top);
        for (std::size_t index = 1; index < sections.size(); ++index) {
            EXPECT_EQ(sections[index].top() - sections[index - 1].bottom() - 1, zelMetrics::kSectionSpacing)
                << "the section at " << sections[index].top() << " after the one at " << sections[index - 1].top();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Panes, SettingsFormLookTest, ::testing::ValuesIn(kAllSettingsPanes),
                         [](const ::testing::TestParamInfo<Pane>& info) {
                             std::string name;
                             for (const char c : rawValue(info.param)) {
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             }
                             return name;
                         });

}  // namespace
}  // namespace vell
