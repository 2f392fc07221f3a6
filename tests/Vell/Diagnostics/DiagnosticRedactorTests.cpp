/*
 * Checks how a redactor turns a short name, a full name and a home folder into search terms, and
 * how it applies them to diagnostic text. defaultTerms builds the raw terms, normalizeTerms
 * filters and orders them, and terms() shows the list a constructed redactor holds. redact
 * combines that list with patterns that need no names, such as those for network addresses,
 * coordinates and keyed values. The expected outputs are complete strings, so they also pin down
 * which text must stay untouched.
 */
#include "Vell/Diagnostics/DiagnosticRedactor.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

using Term = DiagnosticRedactor::Term;

DiagnosticRedactor jo() { return DiagnosticRedactor("jo", "Jo Ann Smith", "/Users/jo"); }

TEST(DiagnosticRedactorTest, LongerTermsComeFirst) {
    // The order matters to redact: if the single words were replaced first, the full name would
    // come out as several placeholders instead of one. The lengths run 12, 9, 5, 3, 2, 2, and the
    // tie between the last two puts the capital first.
    EXPECT_EQ(jo().terms(), (std::vector<Term>{{"Jo Ann Smith", "<user>"},
                                               {"/Users/jo", "~"},
                                               {"Smith", "<user>"},
                                               {"Ann", "<user>"},
                                               {"Jo", "<user>"},
                                               {"jo", "<user>"}}));
}

TEST(DiagnosticRedactorTest, DefaultTermsFollowTheNames) {
    // defaultTerms does not sort by length: the home folder and the short name lead, then comes
    // the full name, trimmed at its ends but with its inner tab kept, then its separate words.
    EXPECT_EQ(DiagnosticRedactor::defaultTerms("jo", "  Jo\tAnn \n", "/home/jo"),
              (std::vector<Term>{{"/home/jo", "~"}, {"jo", "<user>"}, {"Jo\tAnn", "<user>"}, {"Jo", "<user>"}, {"Ann", "<user>"}}));
    EXPECT_EQ(DiagnosticRedactor("", " \n", "").terms(), std::vector<Term>{}) << "blank names give no terms";
    EXPECT_EQ(DiagnosticRedactor("jo", "", "/Users/jo").terms(), (std::vector<Term>{{"/Users/jo", "~"}, {"jo", "<user>"}}));
}

TEST(DiagnosticRedactorTest, NormalisingDropsBlanksAndDuplicatesAndOrdersByLength) {
    const std::vector<Term> raw{
        {" \u00A0\n", "<user>"},       // Unicode white space only
        {"b", "<user>"},
        {"  spaced ", "<user>"},       // kept exactly, untrimmed
        {"b", "<user>"},               // duplicate
        {"b", "~"},                    // another placeholder: not a duplicate
        {"e\u0301e\u0301", "<user>"},  // two user-perceived characters in four code points
        {"abc", "<user>"},
        {"B", "<user>"},
    };
    // Length counts user-perceived characters, so the accented pair counts 2 and follows abc with
    // 3; by code points it would count 4 and lead. Ties are settled by the text, B before b, and
    // then by the placeholder.
    EXPECT_EQ(DiagnosticRedactor::normalizeTerms(raw), (std::vector<Term>{{"  spaced ", "<user>"},
                                                                          {"abc", "<user>"},
                                                                          {"e\u0301e\u0301", "<user>"},
                                                                          {"B", "<user>"},
                                                                          {"b", "<user>"},
                                                                          {"b", "~"}}));
}

TEST(DiagnosticRedactorTest, RedactsPersonalData) {
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {"Jo Ann Smith wrote /Users/jo/Library", "<user> wrote ~/Library"},
        {"journal and jo_x", "journal and jo_x"},
        {"jo.log (jo)", "<user>.log (<user>)"},
        {"JO said", "<user> said"},
        {"Annex", "<user>ex"},
        {"ANNEX", "<user>EX"},
        {"joé and éjo", "joé and éjo"},
        {"/Users/other/Documents", "/Users/<user>/Documents"},
        {"/home/other/.config", "/home/<user>/.config"},
        {"open('/Users/other') `/Users/x` [/Users/y] \"/Users/z\"",
         "open('/Users/<user>') `/Users/<user>` [/Users/<user>] \"/Users/<user>\""},
        // The home folder only as a whole folder: never a prefix of another user's.
        {"/Users/joanna/Documents", "/Users/<user>/Documents"},
        {"/users/JO/x and /Users/jo", "~/x and ~"},
        {"(/Users/jo) '/Users/jo' \"/Users/jo\" `/Users/jo` [/Users/jo] /Users/jo\n", "(~) '~' \"~\" `~` [~] ~\n"},
        {"/Users/jo.old/x", "/Users/<user>/x"},
        {"mail someone+vell@example.co.uk now", "mail <email> now"},
        {"999.999.999.999", "<ip-address>"},
        {"from 10.0.0.1:8080", "from <ip-address>:8080"},
        {"fe80::1", "<ip-address>"},
        {"2001:0db8:85a3:0000:0000:8a2e:0370:7334", "<ip-address>"},
        {"[::1]", "[<ip-address>]"},
        {"aa:bb:cc:dd:ee:ff", "<mac-address>"},
        {"AA-BB-CC-DD-EE-0F", "<mac-address>"},
        {"ssid=Home Net, band 6", "<sensitive-value>, band 6"},
        {"channel 6", "ch<user>el 6"},  // "Ann" is long enough to match inside words
        {"WiFiNetwork: 'My Net'", "<sensitive-value>"},
        {"\"deviceName\": \"Jo's, AirPods\"; next", "\"<sensitive-value>; next"},
        {"triggerValue = on\nscriptPath: /tmp/x.sh", "<sensitive-value>\n<sensitive-value>"},
        {"script=run.sh", "script=run.sh"},
        {"mytrigger=1", "mytrigger=1"},
        {"52.520008, 13.404954", "<coordinates>"},
        {"-33.8688,151.2093", "<coordinates>"},
        {"1.5, 2.5", "1.5, 2.5"},
        {"nothing to hide here", "nothing to hide here"},
        {"", ""},
    };
    const auto redactor = jo();
    // A bare keyed value ends at a comma or line break, but a quoted one runs to its closing
    // quote, which is why the comma in the AirPods name does not cut it short. Number pairs with
    // four or six decimals become coordinates; 1.5, 2.5 stays.
    for (const auto& testCase : cases) EXPECT_EQ(redactor.redact(testCase.input), testCase.output) << testCase.input;
}

TEST(DiagnosticRedactorTest, WithoutNamesOnlyThePatternsApply) {
    // Without an Ann term, channel keeps its letters, and the folder under /Users becomes a
    // placeholder instead of a tilde because no home folder is known.
    const DiagnosticRedactor redactor("", "", "");
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {"ssid=Home Net, channel 6", "<sensitive-value>, channel 6"},
        {"Jo Ann at /Users/jo/Library", "Jo Ann at /Users/<user>/Library"},
    };
    for (const auto& testCase : cases) EXPECT_EQ(redactor.redact(testCase.input), testCase.output) << testCase.input;
}

TEST(DiagnosticRedactorTest, TermsAreMatchedAsText) {
    // The names hold characters that are special in regular expressions and replacement strings.
    // Taken as a pattern, the dot in a.b would also match axb.
    const DiagnosticRedactor redactor("a.b", "J$1 (x)", "/home/a.b");
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {"a.b and axb", "<user> and axb"},
        {"J$1 (x) wrote", "<user> wrote"},
        {"/home/a.b/file", "~/file"},
        {"/home/a.bc/file", "/home/<user>/file"},
    };
    for (const auto& testCase : cases) EXPECT_EQ(redactor.redact(testCase.input), testCase.output) << testCase.input;
}

}  // namespace
}  // namespace vell
