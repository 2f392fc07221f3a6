#include "Platform/Defaults/Tool/DefaultsTool.h"

#include "Platform/Defaults/DefaultsDomain.h"
#include "Platform/Defaults/DomainFile.h"
#include "Platform/Defaults/PreferencesLocation.h"
#include "Platform/Defaults/Tool/DefaultsReadFormat.h"
#include "Platform/Defaults/Tool/WriteValueArguments.h"
#include "Platform/Defaults/UserDefaults.h"

#include <map>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace vell {

namespace {

constexpr std::string_view kUsage =
    "usage: defaults [-currentHost] read [domain [key]]\n"
    "       defaults [-currentHost] write domain key value\n"
    "       defaults [-currentHost] delete domain [key]\n"
    "       defaults domains\n"
    "domain: a name, or -g for the global domain\n"
    "value:  text, or -string text | -bool b | -int n | -float x | -data hex |\n"
    "        -array item ... | -dict key item ...\n";

// A command line the tool cannot act on; answered with the usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Invocation {
    PreferencesHost host = PreferencesHost::any;
    std::string verb;
    std::vector<std::string> operands;
};

// Problems with a domain's file go to standard error, each once: a file set aside says so there.
class ProblemLines {
public:
    explicit ProblemLines(std::ostream& err) : err_(err) {}

    void report(const std::string& message) {
        if (printed_.insert(message).second) err_ << message << '\n';
    }
    DefaultsProblemHandler handler() {
        return [this](const std::string& message) { report(message); };
    }

private:
    std::ostream& err_;
    std::set<std::string> printed_;
};

using Verb = void (*)(const Invocation&, std::ostream& out, ProblemLines& problems);

Invocation parseInvocation(std::span<const std::string> arguments) {
    Invocation invocation;
    if (!arguments.empty() && arguments.front() == "-currentHost") {
        invocation.host = PreferencesHost::current;
        arguments = arguments.subspan(1);
    }
    if (arguments.empty()) {
        throw UsageError("no command given");
    }
    invocation.verb = arguments.front();
    invocation.operands.assign(arguments.begin() + 1, arguments.end());
    return invocation;
}

void requireOperands(const Invocation& invocation, std::size_t fewest, std::size_t most) {
    const std::size_t count = invocation.operands.size();
    if (count < fewest || count > most) {
        throw UsageError("wrong number of arguments for " + invocation.verb);
    }
}

std::string domainName(const std::string& argument) {
    if (argument == "-g" || argument == "-globalDomain") {
        return std::string(kGlobalDomainName);
    }
    return argument;
}

void print(std::ostream& out, const PlistValue& value) { out << formatForDefaultsRead(value) << '\n'; }

// A change the file could not take was said on standard error already; the tool then ends in failure.
void requireStored(bool stored, const UserDefaults& defaults) {
    if (!stored) throw std::runtime_error(defaults.writeFailure().value().message);
}

// The domain's file as it is now; throws std::system_error when it cannot be read.
DomainFile::Contents readDomain(const std::string& name, PreferencesHost host, ProblemLines& problems) {
    return DomainFile(preferencesFilePath({name, host}), problems.handler()).load();
}

PlistDictionary everyDomain(PreferencesHost host, ProblemLines& problems) {
    std::vector<std::string> names = UserDefaults::domains();
    names.insert(names.begin(), std::string(kGlobalDomainName));
    PlistDictionary domains;
    for (const std::string& name : names) {
        DomainFile::Contents stored = readDomain(name, host, problems);
        if (stored.stamp) {
            domains.insert_or_assign(name, std::move(stored.values));
        }
    }
    return domains;
}

void readSettings(const Invocation& invocation, std::ostream& out, ProblemLines& problems) {
    requireOperands(invocation, 0, 2);
    if (invocation.operands.empty()) {
        print(out, everyDomain(invocation.host, problems));
        return;
    }
    const std::string name = domainName(invocation.operands[0]);
    const DomainFile::Contents stored = readDomain(name, invocation.host, problems);
    if (invocation.operands.size() == 1) {
        if (!stored.stamp) {
            throw std::runtime_error("Domain " + name + " does not exist");
        }
        print(out, stored.values);
        return;
    }
    const std::string& key = invocation.operands[1];
    const auto value = stored.values.find(key);
    if (value == stored.values.end()) {
        throw std::runtime_error("The domain/default pair of (" + name + ", " + key + ") does not exist");
    }
    print(out, value->second);
}

// A key or value the file cannot hold is refused before anything is written, with one line naming the key; so is
// a domain whose file cannot be read, with one line saying why.
void writeSetting(const Invocation& invocation, std::ostream&, ProblemLines& problems) {
    if (invocation.operands.size() < 3) {
        throw UsageError("write needs a domain, a key and a value");
    }
    PlistValue value = [&] {
        try {
            return parseWriteValue(std::span(invocation.operands).subspan(2));
        } catch (const std::invalid_argument& error) {
            throw UsageError(error.what());
        }
    }();
    const std::string name = domainName(invocation.operands[0]);
    readDomain(name, invocation.host, problems);
    UserDefaults defaults(name, invocation.host, problems.handler());
    requireStored(defaults.set(invocation.operands[1], std::move(value)), defaults);
}

void deleteSettings(const Invocation& invocation, std::ostream&, ProblemLines& problems) {
    requireOperands(invocation, 1, 2);
    const std::string name = domainName(invocation.operands[0]);
    const DomainFile::Contents stored = readDomain(name, invocation.host, problems);
    if (!stored.stamp) {
        throw std::runtime_error("Domain (" + name + ") not found.\nDefaults have not been changed.");
    }
    UserDefaults defaults(name, invocation.host, problems.handler());
    if (invocation.operands.size() == 1) {
        requireStored(defaults.removeDomain(), defaults);
        return;
    }
    const std::string& key = invocation.operands[1];
    if (!stored.values.contains(key)) {
        throw std::runtime_error("Key " + key + " does not exist in domain " + name + "; leaving defaults unchanged");
    }
    requireStored(defaults.remove(key), defaults);
}

void listDomains(const Invocation& invocation, std::ostream& out, ProblemLines&) {
    requireOperands(invocation, 0, 0);
    std::string separator;
    for (const std::string& name : UserDefaults::domains()) {
        out << separator << name;
        separator = ", ";
    }
    out << '\n';
}

const std::map<std::string_view, Verb>& verbs() {
    static const std::map<std::string_view, Verb> verbs{
        {"read", readSettings}, {"write", writeSetting}, {"delete", deleteSettings}, {"domains", listDomains}};
    return verbs;
}

}  // namespace

int runDefaultsTool(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
    ProblemLines problems(err);
    try {
        const Invocation invocation = parseInvocation(arguments);
        const auto verb = verbs().find(invocation.verb);
        if (verb == verbs().end()) {
            throw UsageError("unknown command \"" + invocation.verb + "\"");
        }
        verb->second(invocation, out, problems);
        return 0;
    } catch (const UsageError& error) {
        err << error.what() << '\n' << kUsage;
    } catch (const std::exception& error) {
        problems.report(error.what());
    }
    return 1;
}

}  // namespace vell
