#include "option_table.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

struct OptionTable::Entry {
    std::string name;
    CLI::Option* option = nullptr;
    int count = 0;     // values a use of the option takes; 0 for a switch
    std::string says;  // what they must be, for the refusal
    std::function<bool(const std::vector<std::string>&)> take;
};

namespace {

// Matches the layout of the help the tools had by hand: names and values, then what they do.
constexpr size_t kHelpColumn = 26;

// The usage line first, then what the tool does, the options by group, one blank line apart.
class HelpLayout : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override {
        std::string text = make_usage(app, name) + "\n" + make_description(app) +
                           make_groups(app, mode) + "\n" + make_footer(app);
        for (size_t at; (at = text.find("\n\n\n")) != std::string::npos;) text.erase(at, 1);
        return text;
    }
};

std::string refusal(const std::string& name, const std::string& says) {
    return name + " takes " + says;
}

}  // namespace

bool parseWholeNumber(const std::string& text, long long lo, long long hi, long long& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    value = v;
    return true;
}

OptionTable::OptionTable(const std::string& program, const std::string& about,
                         const std::string& footer)
    : app_(std::make_unique<CLI::App>(about, program)) {
    app_->set_help_flag("-h,--help", "this text");
    app_->footer(footer);
    auto layout = std::make_shared<HelpLayout>();
    layout->column_width(kHelpColumn);
    layout->label("OPTIONS", "options");
    app_->formatter(layout);
    // Unknown words are reported by parse() in the tools' own words, after the values.
    app_->allow_extras();
    // Every use is checked, the last one counts.
    app_->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

OptionTable::~OptionTable() = default;

void OptionTable::group(const std::string& name) { group_ = name; }

void OptionTable::flag(const char* name, bool& target, bool given, const char* help) {
    CLI::Option* option = app_->add_flag(std::string(name))->description(help);
    // "--stats=0" would otherwise turn a switch off that the help says turns it on.
    option->disable_flag_override()->group(group_);
    entries_.push_back({name, option, 0, "no value", [&target, given](const auto&) {
                            target = given;
                            return true;
                        }});
}

void OptionTable::path(const char* name, const char* valueName, std::string& target,
                       const char* help) {
    values(name, valueName, 1, "a file name", help,
           [&target](const std::vector<std::string>& v) {
               target = v[0];
               return !target.empty();
           });
}

void OptionTable::values(const char* name, const char* valueName, int count,
                         const std::string& says, const char* help,
                         std::function<bool(const std::vector<std::string>&)> take) {
    CLI::Option* option = app_->add_option(std::string(name))->description(help);
    // One use takes all `count` values, or CLI11 refuses it as short.
    option->type_size(count)->expected(1)->option_text(valueName)->group(group_);
    entries_.push_back({name, option, count, says, std::move(take)});
}

void OptionTable::describe(const char* name, const char* help) {
    if (const Entry* e = entryNamed(name)) e->option->description(help);
}

std::string OptionTable::rangeSays(long long lo, long long hi) {
    return "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

const OptionTable::Entry* OptionTable::entryNamed(const std::string& name) const {
    for (const Entry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

// CLI11 opens its messages about one option with the option's name, a switch's without dashes.
const OptionTable::Entry* OptionTable::entryNamedIn(const std::string& cliMessage) const {
    auto opens = [&cliMessage](const std::string& n) {
        return cliMessage.compare(0, n.size(), n) == 0 && cliMessage.size() > n.size() &&
               (cliMessage[n.size()] == ':' || cliMessage[n.size()] == ' ');
    };
    for (const Entry& e : entries_)
        if (opens(e.name) || opens(e.name.substr(2))) return &e;
    return nullptr;
}

ParseOutcome OptionTable::parse(int argc, const char* const* argv, std::string& message) {
    try {
        app_->parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return ParseOutcome::Help;
    } catch (const CLI::ParseError& e) {
        const Entry* entry = entryNamedIn(e.what());
        message = entry != nullptr ? refusal(entry->name, entry->says) : e.what();
        return ParseOutcome::Error;
    }
    // Values in the order the options came, each use checked.
    std::vector<const CLI::Option*> done;
    for (const CLI::Option* option : app_->parse_order()) {
        if (std::find(done.begin(), done.end(), option) != done.end()) continue;
        done.push_back(option);
        const Entry* entry = nullptr;
        for (const Entry& e : entries_)
            if (e.option == option) entry = &e;
        if (entry == nullptr) continue;
        const std::vector<std::string>& given = option->results();
        if (entry->count == 0) {  // a switch: given at least once
            entry->take(given);
            continue;
        }
        const size_t step = static_cast<size_t>(entry->count);
        if (given.size() % step != 0) {
            message = refusal(entry->name, entry->says);
            return ParseOutcome::Error;
        }
        for (size_t at = 0; at < given.size(); at += step)
            if (!entry->take({given.begin() + static_cast<long>(at),
                              given.begin() + static_cast<long>(at + step)})) {
                message = refusal(entry->name, entry->says);
                return ParseOutcome::Error;
            }
    }
    const std::vector<std::string> unknown = app_->remaining();
    if (!unknown.empty()) {
        message = "unknown option " + unknown.front() + " (see --help)";
        return ParseOutcome::Error;
    }
    return ParseOutcome::Run;
}

std::string OptionTable::help() const { return app_->help(); }

int runCommandLine(const char* tool, OptionTable& table, int argc, char** argv,
                   const std::function<int()>& run) {
    std::string message;
    switch (table.parse(argc, argv, message)) {
        case ParseOutcome::Help:
            std::fputs(table.help().c_str(), stdout);
            return 0;
        case ParseOutcome::Error:
            std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
            return 2;
        case ParseOutcome::Run: break;
    }
    try {
        return run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", tool, e.what());
        return 1;
    }
}
