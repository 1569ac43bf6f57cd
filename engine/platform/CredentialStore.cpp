#include "engine/platform/CredentialStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
constexpr const char* kDefaultFile = "credentials.json";
}

CredentialStore& CredentialStore::instance() {
    static CredentialStore store;
    return store;
}

void CredentialStore::reset() {
    file_ = kDefaultFile;
    loaded_ = false;
    entries_.clear();
}

void CredentialStore::open(const std::string& fileName) {
    if (!FileUtils::isPlainName(fileName))
        throw std::invalid_argument("credential file \"" + fileName + "\" is not a plain file name");
    file_ = fileName;
    loaded_ = false;
    entries_.clear();
}

fs::path CredentialStore::path() { return FileUtils::instance().writablePathFor(file_); }

void CredentialStore::load() {
    if (loaded_) return;
    loaded_ = true;
    entries_.clear();
    fs::path file = path();
    std::error_code ec;
    if (!fs::exists(file, ec)) return;

    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
        log().warn("credential file \"{}\" could be read by others; made it private", file.string());
    }

    std::ifstream in(file, std::ios::binary);
    // Parse errors would quote the text, so only say that the file is damaged.
    auto doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    const nlohmann::json* accounts = nullptr;
    if (doc.is_object()) {
        auto it = doc.find("accounts");
        if (it != doc.end() && it->is_array()) accounts = &*it;
    }
    if (!accounts) {
        in.close();
        auto aside = FileUtils::moveAside(file);
        log().warn("credential file \"{}\" is damaged; {}", file.string(),
                   aside.empty() ? std::string("starting empty") : "moved it to \"" + aside.string() + "\"");
        return;
    }
    for (const auto& e : *accounts) {
        auto name = e.find("name"), password = e.find("password");
        if (!e.is_object() || name == e.end() || password == e.end() || !name->is_string() ||
            !password->is_string() || name->get_ref<const std::string&>().empty()) {
            log().warn("credential file \"{}\": an unreadable entry was skipped", file.string());
            continue;
        }
        auto& n = name->get_ref<const std::string&>();
        auto found = std::find_if(entries_.begin(), entries_.end(), [&](auto& p) { return p.first == n; });
        if (found == entries_.end())
            entries_.emplace_back(n, password->get<std::string>());
        else
            found->second = password->get<std::string>();
    }
}

bool CredentialStore::save() {
    nlohmann::json accounts = nlohmann::json::array();
    for (const auto& [name, password] : entries_) accounts.push_back({{"name", name}, {"password", password}});
    nlohmann::json doc = {{"accounts", std::move(accounts)}};
    // Replacement characters keep an odd byte in a name from making the whole file unwritable.
    return FileUtils::instance().writePrivateStringToWritable(
        file_, doc.dump(1, '\t', false, nlohmann::json::error_handler_t::replace));
}

std::optional<std::string> CredentialStore::get(const std::string& account) {
    load();
    for (const auto& [name, password] : entries_)
        if (name == account) return password;
    return std::nullopt;
}

bool CredentialStore::set(const std::string& account, const std::string& password) {
    if (account.empty()) {
        log().warn("credential store: an empty account name is not saved");
        return false;
    }
    load();
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](auto& p) { return p.first == account; });
    if (found == entries_.end())
        entries_.emplace_back(account, password);
    else
        found->second = password;
    return save();
}

bool CredentialStore::remove(const std::string& account) {
    load();
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](auto& p) { return p.first == account; });
    if (found == entries_.end()) return false;
    entries_.erase(found);
    return save();
}

std::vector<std::string> CredentialStore::names() {
    load();
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
}

}  // namespace engine
