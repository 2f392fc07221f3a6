/*
 * Checks when a text field's draft reaches the value it edits. Two fields share one focus and
 * every write is recorded, so a test sees both the text and how often it was written. Typing
 * changes only the draft; submit(), loss of focus or commit() writes it, and a draft equal to the
 * value is not written.
 */
#include "Vell/UI/Triggers/CommitTextFieldModel.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <memory>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Two fields of one pane over values of the test's own, every write recorded.
class CommitTextFieldTest : public VirtualTimeFixture {
protected:
    // Both lambdas refer to the caller's variables, so value and writes have to outlive the field
    // bound to them.
    ViewBinding<std::string> recorded(std::string& value, std::vector<std::string>& writes) {
        return {[&value] { return value; },
                [&value, &writes](std::string text) {
                    value = text;
                    writes.push_back(std::move(text));
                }};
    }

    TriggerFieldFocus focus{std::nullopt};
    std::string name = "Old";
    std::vector<std::string> nameWrites;
    std::string other = "Other";
    std::vector<std::string> otherWrites;
    // Declared after the focus, strings and lists they are given, so the fields are built last and
    // destroyed first.
    CommitTextFieldModel nameField{recorded(name, nameWrites), focus, "name-A"};
    CommitTextFieldModel otherField{recorded(other, otherWrites), focus, "name-B"};

    void SetUp() override {
        nameField.appear();
        otherField.appear();
    }
    void type(CommitTextFieldModel& field, std::string text) {
        field.focusIn();
        field.edit(std::move(text));
    }
};

TEST_F(CommitTextFieldTest, ReturnWritesTheTextOnceAndLeavesNoFieldFocused) {
    type(nameField, "W");
    type(nameField, "Work");
    EXPECT_THAT(nameWrites, IsEmpty()) << "nothing key by key";
    nameField.submit();
    EXPECT_THAT(nameWrites, ElementsAre("Work"));
    EXPECT_EQ(focus.get(), std::nullopt);
    EXPECT_THAT(otherWrites, IsEmpty()) << "the other field had nothing to write";
}

TEST_F(CommitTextFieldTest, TheTextIsWrittenWhenTheFocusGoesToAnotherFieldOrToNone) {
    type(nameField, "Work");
    // No focusOut() is called on nameField: the change of the shared focus alone makes it write.
    otherField.focusIn();
    EXPECT_THAT(nameWrites, ElementsAre("Work"));
    EXPECT_EQ(focus.get(), "name-B");

    otherField.edit("Home");
    focus.set(std::nullopt);
    EXPECT_THAT(otherWrites, ElementsAre("Home")) << "a click on the pane's empty space";
}

TEST_F(CommitTextFieldTest, FocusWithoutTypingOrTypingTheSameTextWritesNothing) {
    nameField.focusIn();
    nameField.focusOut();
    type(nameField, "Old");
    nameField.submit();
    nameField.commit();
    EXPECT_THAT(nameWrites, IsEmpty());
}

TEST_F(CommitTextFieldTest, AnOutsideChangeLeavesTheDraftOfAFocusedFieldAndReplacesThatOfAnother) {
    type(nameField, "Typed");
    name = "Elsewhere";
    // The string was changed without going through the field, so the field has to be told to look
    // again. While focused it keeps its draft.
    nameField.valueMayHaveChanged();
    EXPECT_EQ(nameField.draft(), "Typed");
    nameField.submit();
    EXPECT_THAT(nameWrites, ElementsAre("Typed")) << "the person's text wins";

    other = "Renamed";
    otherField.valueMayHaveChanged();
    EXPECT_EQ(otherField.draft(), "Renamed");
}

TEST_F(CommitTextFieldTest, AFieldThatGoesAwayWritesItsTextAsTypedSpacesAndAll) {
    auto field = std::make_unique<CommitTextFieldModel>(recorded(other, otherWrites), focus, "text-C");
    field->appear();
    type(*field, "  padded ");
    // Only one write is expected from commit() and the destruction together, so the second must
    // not repeat the text.
    field->commit();
    field.reset();
    EXPECT_THAT(otherWrites, ElementsAre("  padded "));
}

}  // namespace
}  // namespace vell::test
