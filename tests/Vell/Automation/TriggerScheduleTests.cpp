/*
 * Checks TriggerCondition's static helpers for schedule windows, weekday lists, clock times and
 * application names, and the choices and titles shown in the trigger editors. Most tests walk a
 * table of rows and name the row in the failure message. The moments are fixed UTC instants, and a
 * UserCalendar with an explicit zone and locale turns them into a local time and weekday, so the
 * machine's own settings play no part. Only the application name test needs the simulated Mac,
 * whose world supplies the installed applications.
 */
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Vell/Automation/EnergyModeMatch.h"
#include "Vell/Automation/ImageComparisonMode.h"
#include "Vell/Automation/TriggerCondition.h"
#include "Vell/Automation/UserCalendar.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

#include <chrono>

namespace vell::test {
namespace {

using namespace std::chrono;
using ::testing::ElementsAre;

constexpr auto kSunday = ScheduleWeekday::sunday;
constexpr auto kMonday = ScheduleWeekday::monday;
constexpr auto kFriday = ScheduleWeekday::friday;
constexpr auto kSaturday = ScheduleWeekday::saturday;

// 2026-12-18 is a Friday.
WallInstant utcOn(int day, int hour, int minute) {
    // The result is that minute in December 2026 in UTC, since sys_days counts from midnight UTC:
    // utcOn(18, 9, 0) is Friday 09:00. A calendar of another zone reads the same instant as
    // another time, perhaps on another day.
    return sys_days{year{2026} / 12 / day} + hours{hour} + minutes{minute};
}

// Windows are given in minutes since midnight and leave out their end: 540 to 1020 is 09:00 to
// 17:00, so 16:59:59 is inside and 17:00 is not. A start after the end runs over midnight, as 1320
// to 360 does from 22:00 to 06:00. Its morning part belongs to the day before, so with Friday
// chosen Saturday 05:00 holds and Friday 05:00 does not.
TEST(TriggerScheduleTest, TheWindowHoldsOnItsDaysAndPastMidnightOnTheDayItBegan) {
    const std::set<ScheduleWeekday> everyDay(kAllScheduleWeekdays.begin(), kAllScheduleWeekdays.end());
    const struct {
        const char* name;
        std::int64_t start;
        std::int64_t end;
        // The days on which a window may begin; an empty set lets none begin, even for 0 to 1440.
        std::set<ScheduleWeekday> weekdays;
        WallInstant at;
        bool holds;
    } rows[] = {
        {"09:00 at the start", 540, 1020, everyDay, utcOn(18, 9, 0), true},
        {"16:59 before the end", 540, 1020, everyDay, utcOn(18, 16, 59), true},
        {"17:00 at the end", 540, 1020, everyDay, utcOn(18, 17, 0), false},
        {"08:59 before the start", 540, 1020, everyDay, utcOn(18, 8, 59), false},
        {"seconds do not count", 540, 1020, everyDay, utcOn(18, 16, 59) + std::chrono::seconds{59}, true},
        {"on another weekday", 540, 1020, {kMonday}, utcOn(18, 10, 0), false},
        {"on its weekday", 540, 1020, {kMonday, kFriday}, utcOn(18, 10, 0), true},
        {"past midnight, Friday 23:00", 1320, 360, {kFriday}, utcOn(18, 23, 0), true},
        {"past midnight, Saturday 05:00", 1320, 360, {kFriday}, utcOn(19, 5, 0), true},
        {"past midnight, Saturday 06:00", 1320, 360, {kFriday}, utcOn(19, 6, 0), false},
        {"past midnight, Saturday 23:00", 1320, 360, {kFriday}, utcOn(19, 23, 0), false},
        {"past midnight, Friday 05:00", 1320, 360, {kFriday}, utcOn(18, 5, 0), false},
        {"past midnight, Sunday 01:00 from Saturday", 1320, 360, {kSaturday}, utcOn(20, 1, 0), true},
        {"past midnight, Sunday 01:00 from Sunday", 1320, 360, {kSunday}, utcOn(20, 1, 0), false},
        {"equal ends", 600, 600, everyDay, utcOn(18, 10, 0), false},
        {"no weekday", 0, 1440, {}, utcOn(18, 10, 0), false},
        {"an end past the day", 1380, 99999, everyDay, utcOn(18, 23, 59), true},
        {"a start before the day", -60, 60, everyDay, utcOn(18, 0, 30), true},
    };
    const UserCalendar utc("UTC", "en_US");
    for (const auto& row : rows) {
        EXPECT_EQ(TriggerCondition::isWithinSchedule(row.start, row.end, row.weekdays, row.at, utc), row.holds)
            << row.name;
    }
}

TEST(TriggerScheduleTest, TimeOfDayAndWeekdayAreThoseOfTheCalendarsZone) {
    // 04:30 on Saturday in UTC is 23:30 on Friday in New York.
    const UserCalendar newYork("America/New_York", "en_US");
    const WallInstant at = utcOn(19, 4, 30);
    EXPECT_TRUE(TriggerCondition::isWithinSchedule(1380, 1440, {kFriday}, at, newYork));
    EXPECT_FALSE(TriggerCondition::isWithinSchedule(1380, 1440, {kFriday}, at, UserCalendar("UTC", "en_US")));
    // A plain Schedule carries no weekdays, so only the local time counts: 23:30 in New York lies
    // in 1380 to 1440, which is 23:00 to midnight.
    const TriggerCondition daily{conditions::Schedule{1380, 1440}};
    EXPECT_TRUE(daily.isSatisfied({}, at, newYork));
    // Equal ends make an empty window. Read as one running over midnight, 600 to 600 would cover
    // the whole day and hold at 23:30 too.
    EXPECT_FALSE((TriggerCondition{conditions::Schedule{600, 600}}.isSatisfied({}, at, newYork)));
}

TEST(TriggerScheduleTest, WeekdaysReadSundayFirst) {
    const std::set<ScheduleWeekday> everyDay(kAllScheduleWeekdays.begin(), kAllScheduleWeekdays.end());
    EXPECT_EQ(TriggerCondition::weekdaysText(everyDay), "every day");
    EXPECT_EQ(TriggerCondition::weekdaysText({}), "no days");
    EXPECT_EQ(TriggerCondition::weekdaysText({kMonday, kSunday}), "Sun, Mon");
    EXPECT_EQ(TriggerCondition::weekdaysText({kSaturday, kFriday, kMonday}), "Mon, Fri, Sat");
    std::set<ScheduleWeekday> allButSunday = everyDay;
    allButSunday.erase(kSunday);
    EXPECT_EQ(TriggerCondition::weekdaysText(allButSunday), "Mon, Tue, Wed, Thu, Fri, Sat");
}

TEST(TriggerScheduleTest, TimesReadInTheLocalesShortStyleOnTheDayOfNow) {
    const UserCalendar berlin("Europe/Berlin", "de_DE");
    // 11:00 UTC is 12:00 in Berlin in winter, which is the text expected when the minutes fall
    // outside the day.
    const WallInstant winterNoon = utcOn(18, 11, 0);
    // 2026-03-29 skips 02:00 to 03:00 in Berlin; 2026-10-25 has 02:00 to 03:00 twice.
    const WallInstant springForward = sys_days{year{2026} / 3 / 29} + hours{10};
    const WallInstant fallBack = sys_days{year{2026} / 10 / 25} + hours{10};
    const struct {
        const char* name;
        // Minutes since midnight, valid from 0 to 1439: 545 is 9 * 60 + 5, so 09:05. Both 1440 and
        // -1 are out of range and give the time of `now` instead.
        std::int64_t minutes;
        WallInstant now;
        std::string text;
    } rows[] = {
        {"midnight", 0, winterNoon, "00:00"},
        {"09:05", 545, winterNoon, "09:05"},
        {"23:59", 1439, winterNoon, "23:59"},
        {"a skipped time reads as the next", 150, springForward, "03:00"},
        {"a repeated time", 150, fallBack, "02:30"},
        {"past the day: now", 1440, winterNoon + std::chrono::minutes{7}, "12:07"},
        {"before the day: now", -1, winterNoon, "12:00"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TriggerCondition::timeText(row.minutes, berlin, row.now), row.text) << row.name;
    }
    // Only the two ends of the text are compared, so the test doesn't depend on which kind of
    // space the locale data puts before AM.
    const std::string english = TriggerCondition::timeText(545, UserCalendar("UTC", "en_US"), winterNoon);
    EXPECT_THAT(english, ::testing::AllOf(::testing::StartsWith("9:05"), ::testing::EndsWith("AM")))
        << "the locale's own style";
}

// The flag adds the high choice at the end and leaves the order of the other three as it is.
TEST(TriggerScheduleTest, ChoicesAndTitlesOfTheEditors) {
    EXPECT_THAT(pickerOptions(false), ElementsAre(EnergyModeMatch::low, EnergyModeMatch::notLow, EnergyModeMatch::automatic));
    EXPECT_THAT(pickerOptions(true), ElementsAre(EnergyModeMatch::low, EnergyModeMatch::notLow,
                                                 EnergyModeMatch::automatic, EnergyModeMatch::high));
    EXPECT_EQ(title(ImageComparisonMode::fuzzy), "Fuzzy");
    EXPECT_EQ(title(ImageComparisonMode::exact), "Exact");
}

class AppDisplayNameTest : public sim::test::SimulatedMacTest {};

// The name comes from the last part of the path with ".app" taken off, not from the bundle's name:
// "Handy Tool" rather than "Tool Bundle Name". An identifier that isn't installed is returned
// unchanged.
TEST_F(AppDisplayNameTest, TheApplicationsFileNameElseItsBundleIdentifier) {
    world.installApplication({"com.example.tool", "Tool Bundle Name", "/Applications/Handy Tool.app"});
    world.installApplication({"com.example.plain", "Plain", "/Utilities/plain"});
    EXPECT_EQ(TriggerCondition::appDisplayName("com.example.tool", platform.workspace()), "Handy Tool");
    EXPECT_EQ(TriggerCondition::appDisplayName("com.example.plain", platform.workspace()), "plain");
    EXPECT_EQ(TriggerCondition::appDisplayName("com.example.missing", platform.workspace()), "com.example.missing");
}

}  // namespace
}  // namespace vell::test
