#include "Platform/Defaults/Tool/DefaultsTool.h"

#include "Platform/Defaults/DefaultsDomain.h"
#include "Platform/Defaults/Tool/DefaultsReadFormat.h"
#include "Platform/Defaults/Tool/WriteValueArguments.h"
#include "Platform/Defaults/UserDefaults.h"

#include <map>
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

using Verb = void (*)(const Invocation&, std::ostream& out);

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

PlistDictionary everyDomain(PreferencesHost host) {
    std::vector<std::string> names = UserDefaults::domains();
    names.insert(names.begin(), std::string(kGlobalDomainName));
    PlistDictionary domains;
    for (const std::string& name : names) {
        const UserDefaults defaults(name, host);
        if (defaults.exists()) {
            domains.insert_or_assign(name, defaults.dictionaryRepresentation());
        }
    }
    return domains;
}

void readSettings(const Invocation& invocation, std::ostream& out) {
    requireOperands(invocation, 0, 2);
    if (invocation.operands.empty()) {
        print(out, everyDomain(invocation.host));
        return;
    }
    const std::string name = domainName(invocation.operands[0]);
    const UserDefaults defaults(name, invocation.host);
    if (invocation.operands.size() == 1) {
        if (!defaults.exists()) {
            throw std::runtime_error("Domain " + name + " does not exist");
        }
        print(out, defaults.dictionaryRepresentation());
        return;
    }
    const std::string& key = invocation.operands[1];
    const auto value = defaults.value(key);
    if (!value) {
        throw std::runtime_error("The domain/default pair of (" + name + ", " + key + ") does not exist");
    }
    print(out, *value);
}

void writeSetting(const Invocation& invocation, std::ostream&) {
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
    UserDefaults(domainName(invocation.operands[0]), invocation.host).set(invocation.operands[1], std::move(value));
}

void deleteSettings(const Invocation& invocation, std::ostream&) {
    requireOperands(invocation, 1, 2);
    const std::string name = domainName(invocation.operands[0]);
    UserDefaults defaults(name, invocation.host);
    if (!defaults.exists()) {
        throw std::runtime_error("Domain (" + name + ") not found.\nDefaults have not been changed.");
    }
    if (invocation.operands.size() == 1) {
        defaults.removeDomain();
        return;
    }
    const std::string& key = invocation.operands[1];
    if (!defaults.value(key)) {
        throw std::runtime_error("Key " + key + " does not exist in domain " + name + "; leaving defaults unchanged");
    }
    defaults.remove(key);
}

void listDomains(const Invocation& invocation, std::ostream& out) {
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
    try {
        const Invocation invocation = parseInvocation(arguments);
        const auto verb = verbs().find(invocation.verb);
        if (verb == verbs().end()) {
            throw UsageError("unknown command \"" + invocation.verb + "\"");
        }
        verb->second(invocation, out);
        return 0;
    } catch (const UsageError& error) {
        err << error.what() << '\n' << kUsage;
    } catch (const std::exception& error) {
        err << error.what() << '\n';
    }
    return 1;
}

}  // namespace vell
