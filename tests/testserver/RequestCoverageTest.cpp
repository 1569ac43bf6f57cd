// Every request a screen of the client sends gets an answer from the test server: an area's handler or a rule
// of the default scenario. The requests are read from the client's own senders (src/net/requests) and the
// places that call them, so a new sender that a screen calls fails here until the server answers it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testserver/GameState.h"
#include "testserver/Scenario.h"

namespace {

namespace fs = std::filesystem;

fs::path sourceDir() {
    const char* dir = std::getenv("KORVANE_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::path(".");
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Every request id "svr::C2S_..." a text names.
std::vector<std::string> requestIds(const std::string& text) {
    std::vector<std::string> out;
    const std::string mark = "svr::";
    for (auto at = text.find(mark + "C2S_"); at != std::string::npos; at = text.find(mark + "C2S_", at + 1)) {
        std::size_t end = at + mark.size();
        while (end < text.size() && identifierChar(text[end])) ++end;
        out.push_back(text.substr(at + mark.size(), end - at - mark.size()));
    }
    return out;
}

// Sender name -> the request ids its body names. A definition starts a line at its first column.
std::map<std::string, std::set<std::string>> sendersOf(const fs::path& dir) {
    std::map<std::string, std::set<std::string>> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".cpp") continue;
        std::istringstream lines(readFile(entry.path()));
        std::string line, current;
        while (std::getline(lines, line)) {
            const auto paren = line.find('(');
            if (!line.empty() && std::isalpha(static_cast<unsigned char>(line[0])) && paren != std::string::npos &&
                line.compare(0, 9, "namespace") != 0) {
                std::size_t begin = paren;
                while (begin > 0 && identifierChar(line[begin - 1])) --begin;
                current = line.substr(begin, paren - begin);
            }
            for (const std::string& id : requestIds(line))
                if (!current.empty()) out[current].insert(id);
        }
    }
    return out;
}

// Whether `name` is called somewhere in `text`: the name on its own, then an opening parenthesis.
bool calls(const std::string& text, const std::string& name) {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !identifierChar(text[at - 1])) && end < text.size() && text[end] == '(') return true;
    }
    return false;
}

// The client's code outside the senders themselves.
std::string callerText(const fs::path& src) {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path& p = entry.path();
        if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
        if (p.parent_path().filename() == "requests" || p.filename() == "ProtoBuilder.h") continue;
        all += readFile(p);
        all += '\n';
    }
    return all;
}

TEST(RequestCoverage, EveryRequestTheClientSendsHasAHandlerOrAScenarioAnswer) {
    const fs::path src = sourceDir() / "src";
    ASSERT_TRUE(fs::is_directory(src / "net" / "requests")) << src;
    const auto senders = sendersOf(src / "net" / "requests");
    const std::string callers = callerText(src);

    std::set<std::string> sent;
    for (const auto& [sender, ids] : senders)
        if (calls(callers, sender)) sent.insert(ids.begin(), ids.end());
    // Requests the message layer sends without a sender (the login on connect).
    for (const std::string& id : requestIds(callers)) sent.insert(id);
    ASSERT_GT(sent.size(), 100u) << "the senders were not found";

    const testserver::Scenario scenario = testserver::Scenario::load(testserver::Scenario::defaultFile());
    const auto& handlers = testserver::AreaHandlers::all();
    std::string unanswered;
    for (const std::string& id : sent) {
        const auto rules = scenario.requests.find(id);
        const bool scenarioAnswers = rules != scenario.requests.end() && !rules->second.empty() &&
                                     !rules->second.back().reply.empty();
        if (!handlers.find(id) && !scenarioAnswers) unanswered += " " + id;
    }
    EXPECT_EQ(unanswered, "") << "requests the client sends that the test server does not answer";
}

}  // namespace
