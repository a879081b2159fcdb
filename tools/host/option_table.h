#pragma once

// One command line for the tools: every option a tool accepts is one entry of its table, and the
// help is made from the same entries, so the two cannot drift apart. A tool that extends another
// adds its entries to the table the other filled.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

enum class ParseOutcome { Run, Help, Error };

// A decimal whole number in [lo, hi], nothing before or after it.
bool parseWholeNumber(const std::string& text, long long lo, long long hi, long long& value);

class OptionTable {
public:
    // `about` opens the help, `footer` closes it.
    OptionTable(const std::string& program, const std::string& about, const std::string& footer);
    ~OptionTable();
    OptionTable(const OptionTable&) = delete;
    OptionTable& operator=(const OptionTable&) = delete;

    // Entries from here on are listed under `group` in the help.
    void group(const std::string& name);

    // A switch without a value: sets `target` to `given`.
    void flag(const char* name, bool& target, bool given, const char* help);
    // A whole number from lo to hi, stored into `target` (an integer or an optional one).
    template <class T>
    void number(const char* name, const char* valueName, long long lo, long long hi, T& target,
                const char* help) {
        values(name, valueName, 1, rangeSays(lo, hi), help,
               [lo, hi, &target](const std::vector<std::string>& v) {
                   long long n = 0;
                   if (!parseWholeNumber(v[0], lo, hi, n)) return false;
                   assign(target, n);
                   return true;
               });
    }
    // A file name; an empty one is refused.
    void path(const char* name, const char* valueName, std::string& target, const char* help);
    // `count` values, checked and stored by `take`; when it returns false the command line is
    // refused with "<name> takes <says>".
    void values(const char* name, const char* valueName, int count, const std::string& says,
                const char* help, std::function<bool(const std::vector<std::string>&)> take);

    // A tool that uses an inherited option differently says so in its own words.
    void describe(const char* name, const char* help);

    // On Error, `message` says what is wrong with the command line.
    ParseOutcome parse(int argc, const char* const* argv, std::string& message);
    std::string help() const;

private:
    struct Entry;
    static std::string rangeSays(long long lo, long long hi);
    template <class T>
    static void assign(T& target, long long n) { target = static_cast<T>(n); }
    template <class T>
    static void assign(std::optional<T>& target, long long n) { target = static_cast<T>(n); }
    const Entry* entryNamed(const std::string& name) const;
    const Entry* entryNamedIn(const std::string& cliMessage) const;

    std::unique_ptr<CLI::App> app_;
    std::vector<Entry> entries_;
    std::string group_ = "Options";
};

// What every tool's main does with its table: the help on stdout (exit 0), a refused command line
// on stderr as "<tool>: <message>" (exit 2), else `run`, whose exceptions end the tool with exit 1.
int runCommandLine(const char* tool, OptionTable& table, int argc, char** argv,
                   const std::function<int()>& run);
