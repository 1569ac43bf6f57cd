/*
 * Keeps account passwords in the desktop's secret service where one answers, and otherwise in a
 * private JSON file. Calls that need the entries go through load(), which reads the file once and
 * asks the backend on a worker thread. Jobs never touch the entries: they queue replies, which
 * drain() later runs on the calling thread. The entries and the service state have no lock, so the
 * public calls belong on one thread; mutex_ covers only what the worker shares. Each reply carries
 * the generation it was asked under, and one from before a reset, open or backend change is
 * dropped.
 */
#include "engine/platform/CredentialStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <nlohmann/json.hpp>

#ifdef KORVANE_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCredentialsFile = "credentials.json";
// Written to the file as the "kept" mark of an entry without a password; with another text here,
// entries already on disk would be skipped as unreadable.
constexpr const char* kInService = "secret service";

#ifdef KORVANE_HAVE_LIBSECRET
const SecretSchema* schema() {
    static const SecretSchema s = {
        "net.korvane.Account",
        SECRET_SCHEMA_NONE,
        {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &s;
}

// GLib's error, freed, as a log line (never a password).
bool failed(GError* error, const char* what) {
    // GLib leaves the error null on success, so null means the call went through.
    if (!error) return false;
    log().warn("secret service: {} failed: {}", what, error->message);
    g_error_free(error);
    return true;
}

// These calls block until the service answers, which is why the store makes them from worker jobs.
class LibsecretBackend : public SecretBackend {
public:
    bool available() override {
        GError* error = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        if (!service) {
            if (error) g_error_free(error);
            return false;
        }
        g_object_unref(service);
        return true;
    }
    bool store(const std::string& account, const std::string& password) override {
        GError* error = nullptr;
        const std::string label = "Korvane account " + account;
        // The account attribute is the key: storing again under the same account replaces the
        // password, and lookup and clear match on it. The closing nullptr ends the variable
        // argument list.
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr,
                                   &error, "account", account.c_str(), nullptr);
        return !failed(error, "saving a password");
    }
    std::optional<std::string> lookup(const std::string& account) override {
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "account", account.c_str(), nullptr);
        // A null result without an error means that no password is stored; it is not logged.
        if (failed(error, "reading a password") || !found) return std::nullopt;
        std::string out(found);
        secret_password_free(found);
        return out;
    }
    bool clear(const std::string& account) override {
        GError* error = nullptr;
        secret_password_clear_sync(schema(), nullptr, &error, "account", account.c_str(), nullptr);
        return !failed(error, "removing a password");
    }
};
#endif

}  // namespace

// With a null result the store settles on the file without starting a worker.
std::shared_ptr<SecretBackend> desktopSecretService() {
#ifdef KORVANE_HAVE_LIBSECRET
    // Without a session bus there is no secret service to ask (and asking might start one).
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus && *bus) return std::make_shared<LibsecretBackend>();
#endif
    return nullptr;
}

CredentialStore& CredentialStore::instance() {
    log();  // the logger must outlive the store
    static CredentialStore store;
    return store;
}

CredentialStore::CredentialStore() : backend_(desktopSecretService()) {}

// The worker leaves its loop only once the queue is empty, so the join waits for the stores and
// clears still queued.
CredentialStore::~CredentialStore() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void CredentialStore::reset() {
    // Must come before the generation changes: results that are ready still match here and reach
    // the file they belong to.
    drain();
    file_ = kCredentialsFile;
    loaded_ = false;
    entries_.clear();
    service_ = Service::Unknown;
    ++generation_;
    backend_ = desktopSecretService();
}

// A bad name throws before anything changes. The new file is read at the next call that needs the
// entries, not here.
void CredentialStore::open(const std::string& fileName) {
    if (!FileUtils::isPlainName(fileName))
        throw std::invalid_argument("credential file \"" + fileName + "\" is not a plain file name");
    file_ = fileName;
    loaded_ = false;
    entries_.clear();
    service_ = Service::Unknown;
    ++generation_;
}

void CredentialStore::useSecretBackend(std::shared_ptr<SecretBackend> backend) {
    backend_ = std::move(backend);
    loaded_ = false;
    entries_.clear();
    service_ = Service::Unknown;
    ++generation_;
}

fs::path CredentialStore::path() { return FileUtils::instance().writablePathFor(file_); }

// Starts the worker with the first job. One thread takes the jobs in order, so a clear posted
// after a store of the same account also runs after it.
void CredentialStore::post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (!worker_.joinable()) {
        worker_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            for (;;) {
                wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
                if (jobs_.empty()) return;  // stopping with nothing left
                auto next = std::move(jobs_.front());
                jobs_.pop_front();
                // While a job runs the queue may already be empty; without this flag settle()
                // would take that for idle.
                busy_ = true;
                lock.unlock();
                next();
                lock.lock();
                busy_ = false;
                if (jobs_.empty()) idle_.notify_all();
            }
        });
    }
    jobs_.push_back(std::move(job));
    wake_.notify_one();
}

void CredentialStore::reply(unsigned generation, std::function<void(CredentialStore&)> result) {
    std::lock_guard lock(mutex_);
    replies_.emplace_back(generation, std::move(result));
}

// The replies are swapped out first and run without the lock, because a result may call
// storeInService(), whose post() takes mutex_ again.
void CredentialStore::drain() {
    std::vector<std::pair<unsigned, std::function<void(CredentialStore&)>>> replies;
    {
        std::lock_guard lock(mutex_);
        replies.swap(replies_);
    }
    for (auto& [generation, result] : replies)
        if (generation == generation_) result(*this);
}

// One round is not enough, since replies can post jobs. After a load with passwords to move, round
// one runs answered(), which posts the stores; round two records their results; round three finds
// no replies and returns. A job that outlasts the five seconds with no reply waiting also ends the
// loop.
void CredentialStore::settle() {
    for (int round = 0; round < 100; ++round) {
        {
            std::unique_lock lock(mutex_);
            idle_.wait_for(lock, std::chrono::seconds(5), [&] { return jobs_.empty() && !busy_; });
            if (replies_.empty()) return;
        }
        drain();  // may hand out further jobs
    }
}

CredentialStore::Entry* CredentialStore::find(const std::string& account) {
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.name == account; });
    return found == entries_.end() ? nullptr : &*found;
}

void CredentialStore::load() {
    // Ahead of the loaded_ check, so that later calls also pick up what the worker has finished.
    drain();
    if (loaded_) return;
    loaded_ = true;
    entries_.clear();
    fs::path file = path();
    std::error_code ec;
    if (fs::exists(file, ec)) {
        struct stat st {};
        // Any group or other bit counts: mode 0644 leaves 044 and is cut to 0600, while 0600
        // leaves 0.
        if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
            log().warn("credential file \"{}\" could be read by others; made it private", file.string());
        }
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        in.close();
        // Parse errors would quote the text, so only say that the file is damaged.
        auto doc = parseJson(text);
        const nlohmann::json* accounts = nullptr;
        if (doc.is_object()) {
            auto it = doc.find("accounts");
            if (it != doc.end() && it->is_array()) accounts = &*it;
        }
        // Moving the damaged file aside keeps the next save() from overwriting it.
        if (!accounts) {
            auto aside = FileUtils::moveAside(file);
            log().warn("credential file \"{}\" is damaged; {}", file.string(),
                       aside.empty() ? std::string("starting empty") : "moved it to \"" + aside.string() + "\"");
        } else {
            for (const auto& e : *accounts) {
                auto name = e.find("name"), password = e.find("password"), kept = e.find("kept");
                // The is_object() test comes first because kept can only be dereferenced for an
                // object that has that key.
                const bool inService = e.is_object() && kept != e.end() && *kept == kInService;
                if (!e.is_object() || name == e.end() || !name->is_string() ||
                    name->get_ref<const std::string&>().empty() ||
                    (!inService && (password == e.end() || !password->is_string()))) {
                    log().warn("credential file \"{}\": an unreadable entry was skipped", file.string());
                    continue;
                }
                Entry entry{name->get<std::string>(), std::nullopt, inService};
                if (!inService) entry.password = password->get<std::string>();
                // When a name occurs twice, the later entry replaces the earlier one in its place.
                if (Entry* found = find(entry.name)) *found = std::move(entry);
                else entries_.push_back(std::move(entry));
            }
        }
    }
    if (!backend_) {
        service_ = Service::No;
        log().info("credential store: passwords are kept in the private file \"{}\"", file.string());
        return;
    }
    // The names are copied here because the job must not read entries_ from the worker.
    std::vector<std::string> wanted;
    for (const auto& e : entries_)
        if (e.inService) wanted.push_back(e.name);
    post([this, backend = backend_, wanted, generation = generation_] {
        const bool available = backend->available();
        reply(generation, [available](CredentialStore& s) { s.answered(available); });
        if (!available) return;
        for (const auto& name : wanted) {
            auto password = backend->lookup(name);
            reply(generation, [name, password](CredentialStore& s) {
                // A password set or an entry removed while the lookup ran wins over the older
                // answer.
                if (Entry* e = s.find(name); e && e->inService && !e->password) e->password = password;
            });
        }
    });
}

void CredentialStore::answered(bool available) {
    service_ = available ? Service::Yes : Service::No;
    if (!available) {
        log().info("credential store: no secret service runs; passwords are kept in the private file \"{}\"",
                   path().string());
        return;
    }
    log().info("credential store: passwords are kept in the desktop's secret service");
    // Passwords still in the file move over; the file then keeps only their names.
    for (const auto& e : entries_)
        if (!e.inService && e.password) storeInService(e.name, *e.password);
}

void CredentialStore::storeInService(const std::string& account, const std::string& password) {
    post([this, backend = backend_, account, password, generation = generation_] {
        const bool ok = backend->store(account, password);
        reply(generation, [account, password, ok](CredentialStore& s) {
            Entry* e = s.find(account);
            // After setting "a" and then "b", the reply for "a" finds "b" and does nothing; the
            // reply for "b" decides. A removed account is not found at all.
            if (!e || e->password != password) return;  // changed meanwhile: a later job carries it
            if (ok) {
                e->inService = true;
            } else {
                e->inService = false;
                log().warn("credential store: the secret service refused a password; it is kept in the file");
            }
            s.save();
        });
    });
}

bool CredentialStore::save() {
    nlohmann::json accounts = nlohmann::json::array();
    for (const auto& e : entries_) {
        if (e.inService) accounts.push_back({{"name", e.name}, {"kept", kInService}});
        else if (e.password) accounts.push_back({{"name", e.name}, {"password", *e.password}});
    }
    nlohmann::json doc = {{"accounts", std::move(accounts)}};
    // Replacement characters keep an odd byte in a name from making the whole file unwritable.
    return FileUtils::instance().writePrivateStringToWritable(
        file_, doc.dump(1, '\t', false, nlohmann::json::error_handler_t::replace));
}

// Gives nothing for an unknown account, and also while a password held by the service has not been
// read yet or could not be read.
std::optional<std::string> CredentialStore::get(const std::string& account) {
    load();
    const Entry* e = find(account);
    return e ? e->password : std::nullopt;
}

bool CredentialStore::set(const std::string& account, const std::string& password) {
    if (account.empty()) {
        log().warn("credential store: an empty account name is not saved");
        return false;
    }
    load();
    Entry* e = find(account);
    if (!e) {
        entries_.push_back({account, std::nullopt, false});
        e = &entries_.back();
    }
    e->password = password;
    if (service_ == Service::Yes) {
        // The file keeps the name at once; the password goes to the service on the worker.
        const bool wasInService = e->inService;
        e->inService = true;
        // An entry already marked is listed by name in the file, so no write is needed. The result
        // speaks for the file alone; whether the service accepts the password shows later, and a
        // refusal puts it into the file.
        const bool saved = wasInService || save();
        storeInService(account, password);
        return saved;
    }
    // Also taken while the service has not answered yet; answered() then moves the password over.
    e->inService = false;
    return save();
}

bool CredentialStore::remove(const std::string& account) {
    load();
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.name == account; });
    if (found == entries_.end()) return false;
    // Read before the erase invalidates found. With the service in use, a store for an unmarked
    // entry may still be queued, so the clear is posted for it too.
    const bool inService = found->inService || service_ == Service::Yes;
    entries_.erase(found);
    if (inService && backend_) post([backend = backend_, account] { backend->clear(account); });
    return save();
}

std::vector<std::string> CredentialStore::names() {
    load();
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.name);
    return out;
}

// False also means that the service has not answered yet, so the result can turn true on a later
// call.
bool CredentialStore::inSecretService() {
    load();
    return service_ == Service::Yes;
}

}  // namespace engine
