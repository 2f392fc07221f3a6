/*
 * Checks the order in which senders are asked about and which of their requests run afterwards.
 * The prompt used here answers nothing by itself: it notes the sender and keeps the callback, and
 * a test plays the person by answering the oldest one. What was asked and what ran are kept in
 * order, so a test can tell a request that waits from one that was dropped. No alert or process is
 * involved; the senders are plain values.
 */
#include "Vell/URLScheme/SettingsURIConsent.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <memory>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The person's side: each prompt is held open until the test answers it, as the alert is.
class SettingsURIConsentTest : public test::VirtualTimeFixture {
protected:
    // Returns at once without an answer, so the consent goes on waiting until a test calls
    // `answerFirst`. Each prompt made here records into the same vectors.
    SettingsURIConsent::Prompt prompt() {
        return [this](const SettingsURISender& sender, SettingsURIConsent::Answered answered) {
            asked.push_back(sender.bundleIdentifier);
            open.push_back(std::move(answered));
        };
    }
    // A request of `sender` whose route, once allowed, records `name`.
    void request(const SettingsURISender& sender, const std::string& name) {
        consent->request(sender, prompt(), [this, name] { ran.push_back(name); });
    }
    void answerFirst(bool allowed) {
        ASSERT_FALSE(open.empty()) << "no prompt is open";
        // Moved out and erased before it is called, because an answer can bring up the next prompt
        // within the call, and that appends to `open`. Calling it in place could move the callback
        // while it runs.
        auto answered = std::move(open.front());
        open.erase(open.begin());
        answered(allowed);
    }

    // Held by pointer so that a test can destroy it while a prompt is still open.
    std::unique_ptr<SettingsURIConsent> consent = std::make_unique<SettingsURIConsent>();
    const SettingsURISender stranger{"com.example.stranger", 41};
    const SettingsURISender other{"com.example.other", 42};
    std::vector<std::string> asked;
    std::vector<SettingsURIConsent::Answered> open;
    std::vector<std::string> ran;
    test::CategoryLogLines lines{"SettingsURIHandler"};
};

// Thirty requests of one sender, as a flood brings them, ask once; only the one that asked runs when allowed.
TEST_F(SettingsURIConsentTest, ASenderIsAskedAboutOnceAndWhatItSendsMeanwhileIsDroppedWithOneLine) {
    // "set 0" opens the prompt; "set 1" to "set 29" arrive while it is open and are dropped, all
    // 29 under one log line.
    for (int i = 0; i < 30; ++i) request(stranger, "set " + std::to_string(i));
    EXPECT_THAT(asked, ElementsAre("com.example.stranger"));
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("INFO Settings URI: Waiting for the answer about com.example.stranger; dropping its "
                            "further requests until then"));
    answerFirst(true);
    EXPECT_THAT(ran, ElementsAre("set 0"));
    EXPECT_THAT(consent->deniedSenders().get(), IsEmpty());
}

TEST_F(SettingsURIConsentTest, SendersAreAskedAboutOneAfterAnotherAndADenialHoldsUntilForgotten) {
    request(stranger, "stranger's set");
    // A request from a different sender is queued, not dropped; its prompt waits for the first
    // answer.
    request(other, "other's set");
    EXPECT_THAT(asked, ElementsAre("com.example.stranger")) << "one prompt at a time";
    answerFirst(false);
    EXPECT_THAT(asked, ElementsAre("com.example.stranger", "com.example.other")) << "the next comes up at once";
    EXPECT_THAT(consent->deniedSenders().get(), ElementsAre("com.example.stranger"));
    answerFirst(true);
    EXPECT_THAT(ran, ElementsAre("other's set"));

    std::vector<std::vector<std::string>> heard;
    // Watching starts after the denial, so the list holds just the changes that follow it.
    const Subscription denials = consent->deniedSenders().observe([&](const auto& denied) { heard.push_back(denied); });
    for (int i = 0; i < 5; ++i) request(stranger, "again");
    EXPECT_EQ(asked.size(), 2u) << "a denied sender is not asked again";
    EXPECT_TRUE(ran.size() == 1 && open.empty());
    // This is the test's first look at the log: neither the queued sender nor the five refused
    // requests logged anything.
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());

    consent->forgetDenials();
    // One change, to an empty list: the refused requests before it reported none.
    EXPECT_THAT(heard, ElementsAre(std::vector<std::string>{}));
    request(stranger, "after forgetting");
    EXPECT_EQ(asked.size(), 3u);
    answerFirst(true);
    EXPECT_THAT(ran, ElementsAre("other's set", "after forgetting"));
}

// The route a request runs may send another request; it is judged with the answered prompt gone.
TEST_F(SettingsURIConsentTest, ARequestMadeWhileAnAllowedRequestRunsIsAskedAboutInTurn) {
    // The inner request is made from within the answer to the outer one. It must get a prompt of
    // its own, neither lost nor run on the strength of the permission given to the first sender.
    consent->request(stranger, prompt(), [this] {
        ran.push_back("stranger's set");
        request(other, "other's set");
    });
    answerFirst(true);
    EXPECT_THAT(asked, ElementsAre("com.example.stranger", "com.example.other"));
    EXPECT_EQ(open.size(), 1u);
    answerFirst(true);
    EXPECT_THAT(ran, ElementsAre("stranger's set", "other's set"));
}

TEST_F(SettingsURIConsentTest, AnswersAfterTheRequestsWereWithdrawnOrTheConsentWentRunNothing) {
    request(stranger, "withdrawn");
    request(other, "withdrawn too");
    // Withdrawing drops what the requests would run, not the questions: the second answer below
    // needs the other sender's prompt to be open, or `answerFirst` fails.
    consent->withdrawRequests();
    answerFirst(false);
    answerFirst(true);
    EXPECT_THAT(ran, IsEmpty());
    EXPECT_THAT(consent->deniedSenders().get(), ElementsAre("com.example.stranger")) << "the answer still counts";

    request(other, "left open");
    // The callback in `open` outlives the consent it reports to, so calling it afterwards must do
    // nothing.
    consent.reset();
    answerFirst(true);
    EXPECT_THAT(ran, IsEmpty());
}

}  // namespace
}  // namespace vell
