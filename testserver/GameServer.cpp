/*
 * Runs a TCP game server on one background thread, which accepts connections, cuts their bytes
 * into frames and parses, records and answers each request. A request goes first to an area's
 * handler working on the account's state, and failing that to the first scenario rule that fits.
 * An account's state is seeded when its first enter-game record is sent, outlives its connections,
 * and has a timer for its next due job. Sockets, timers and the connection set belong to the
 * server thread, so public methods post work to it. `mutex` guards the scenario and the message
 * record, `gamesMutex` the account states; neither may be held while sending, because sending can
 * take both.
 */
#include "testserver/GameServer.h"

#include <array>
#include <deque>
#include <future>
#include <map>
#include <set>

#include <asio.hpp>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>

#include "engine/core/Log.h"
#include "native/Frame.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "testserver/Listen.h"
#include "testserver/Store.h"

namespace testserver {
namespace {

using asio::ip::tcp;
using korvane::proto::Direction;
using nlohmann::json;

}  // namespace

struct GameServer::Impl {
    // One client. The set `conns` and every pending read, write or timer handler hold a shared_ptr
    // to it, so it lives until close() has taken it out of the set and its last handler has run.
    struct Conn : std::enable_shared_from_this<Conn> {
        Conn(Impl& server, tcp::socket s, int n) : impl(server), socket(std::move(s)), number(n) {}
        Impl& impl;
        tcp::socket socket;
        int number;
        native::FrameDecoder decoder;
        std::array<char, 16 * 1024> buffer{};
        std::deque<std::string> outgoing;
        // write() adds to this and writeNext() takes off a message's size only once that whole
        // message is written, so the message now being sent still counts towards maxUnsentBytes.
        std::size_t unsent = 0;               // bytes in `outgoing`
        std::optional<std::string> passport;  // set by a good C2S_LOGIN
        std::unique_ptr<asio::steady_timer> loginDeadline;
        // Held by pointer because schedule() keeps the raw address of a timer while startPushes()
        // may still grow this vector.
        std::vector<std::unique_ptr<asio::steady_timer>> timers;
        bool open = true;
        bool closing = false;  // close once the queued bytes are out
    };

    Accounts& accounts;
    GameServerLimits limits;
    // This count and `evicted` are used on the server thread alone and need no lock.
    std::uint64_t turnedAway = 0;
    std::uint64_t evicted = 0;
    // Declared ahead of the acceptor, the timers and the games: they are built on it, and members
    // are destroyed in reverse order, so they go before it does.
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptPause{io};
    std::thread thread;
    // Keeps io.run() from returning while nothing is pending, for example after closeAcceptor()
    // with no client left, so that posted work still gets run. stop() resets it.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::set<std::shared_ptr<Conn>> conns;  // touched on the server thread only

    // One account's game, which stays in `games` when its connections close. It is made by the
    // account's first enter-game record or read back by keepIn().
    struct Game {
        PlayerState state;
        nlohmann::json record;  // the enter-game record last sent, which the kept state is written over
        std::unique_ptr<asio::steady_timer> timer;  // the earliest end of the account's jobs
    };
    Store* store = nullptr;

    // Writes the account's state to the store; under gamesMutex.
    void keep(const std::string& passport, const Game& game) {
        // Without an enter-game record there is nothing to write the state over, so such an
        // account is not saved.
        if (!store || !game.record.is_object()) return;
        try {
            store->savePlayer(passport, savedPlayer(game.state, game.record));
        } catch (const std::exception& e) {
            // A failed save is logged and goes no further: the request or timer that led to it
            // carries on with the state in memory.
            engine::log().error("testserver: the state of {} could not be kept: {}", passport, e.what());
        }
    }
    // Guards `games` and is not recursive. armTimer(), afterEnterGame() and enterGameFromState()
    // lock it themselves, so callers must have let go of it first.
    mutable std::mutex gamesMutex;      // the server thread writes, tests read
    std::map<std::string, Game> games;  // by passport

    // Guards the fields from `scenario` down to `open`. Code that needs both this and gamesMutex
    // takes them one after the other, not nested, which leaves no lock order to get wrong.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    Scenario scenario;
    std::vector<ReceivedMessage> received;
    std::size_t receivedBytes = 0;  // bodies and their JSON form, as kept
    std::uint64_t receivedDropped = 0;
    int accepted = 0;
    int open = 0;

    Impl(Accounts& a, GameServerLimits l) : accounts(a), limits(l) {}

    // Room for one more connection: the oldest one that has not logged in goes. False when all have.
    bool makeRoom() {
        // Below the bound nothing is closed. At the bound one connection has to go, so that the
        // set is back at the bound, not over it, once accept() inserts the new one.
        if (conns.size() < limits.maxConnections) return true;
        std::shared_ptr<Conn> oldest;
        // Numbers rise in accept order, so the lowest number without a passport is the one that
        // has waited longest.
        for (const auto& c : conns)
            if (!c->passport && (!oldest || c->number < oldest->number)) oldest = c;
        if (!oldest) return false;
        // Logs the 1st, 101st, 201st eviction and so on, so a flood of connections does not flood
        // the log. The increment happens before the message is built, so the first line says 1.
        if (evicted++ % 100 == 0)
            engine::log().warn(
                "game server: {} connections open; connection {} had not logged in and is closed "
                "({} so far)",
                conns.size(), oldest->number, evicted);
        close(oldest);
        return true;
    }

    void notify() { changed.notify_all(); }

    void accept() {
        acceptor.async_accept([this](const asio::error_code& e, tcp::socket s) {
            // After an error accept() is not called directly but handed to rearmAccept() together
            // with the pause timer.
            if (e) {
                rearmAccept(
                    e, acceptPause, [this] { accept(); }, "game server");
                return;
            }
            // Runs before the connection gets a number, so one that is turned away shows up
            // neither in accepted() nor in openConnections().
            if (!makeRoom()) {
                if (turnedAway++ % 100 == 0)
                    engine::log().warn("game server: {} logged-in connections open, turning new ones away ({} so far)",
                                       conns.size(), turnedAway);
                asio::error_code ignored;
                s.close(ignored);
                accept();
                return;
            }
            int n;
            {
                std::lock_guard lock(mutex);
                n = ++accepted;
                ++open;
            }
            auto c = std::make_shared<Conn>(*this, std::move(s), n);
            asio::error_code ignored;
            // Turns off Nagle's algorithm, so small frames leave at once instead of waiting for
            // earlier data to be acknowledged.
            c->socket.set_option(tcp::no_delay(true), ignored);
            conns.insert(c);
            notify();
            c->loginDeadline = std::make_unique<asio::steady_timer>(io);
            c->loginDeadline->expires_after(limits.loginTimeout);
            // A good login does not cancel this wait; the handler sees the passport and does
            // nothing. close() does cancel it, otherwise the captured pointer would keep a closed
            // connection alive until the deadline.
            c->loginDeadline->async_wait([this, c](const asio::error_code& e) {
                if (e || !c->open || c->passport) return;
                engine::log().warn("game server: connection {} sent no login within {} ms, closed", c->number,
                                   limits.loginTimeout.count());
                close(c);
            });
            read(c);
            accept();
        });
    }

    // Ends a connection once; later calls do nothing. It changes `conns`, so code that loops over
    // connections and may close one, even indirectly through a write, has to loop over a copy of
    // the set.
    void close(const std::shared_ptr<Conn>& c) {
        if (!c->open) return;
        // Cleared first because cancelled and already queued handlers still run afterwards; they
        // check this flag and return without touching the socket.
        c->open = false;
        asio::error_code ignored;
        for (auto& t : c->timers) t->cancel();
        if (c->loginDeadline) c->loginDeadline->cancel();
        c->socket.shutdown(tcp::socket::shutdown_both, ignored);
        c->socket.close(ignored);
        conns.erase(c);
        {
            std::lock_guard lock(mutex);
            --open;
        }
        notify();
    }

    void read(const std::shared_ptr<Conn>& c) {
        c->socket.async_read_some(asio::buffer(c->buffer), [this, c](const asio::error_code& e, std::size_t n) {
            if (!c->open) return;
            // The next read reuses the buffer: feed() cuts the frames in place and keeps only a tail.
            const native::FrameDecoder::Status status = c->decoder.feed(
                c->buffer.data(), n, [&](const native::FrameView& frame) {
                    handle(c, static_cast<int>(frame.id), std::string(frame.body));
                    return c->open;
                });
            if (!c->open) return;
            if (status == native::FrameDecoder::Status::Error) {
                engine::log().warn("testserver: connection {}: {}", c->number, c->decoder.error());
                close(c);
                return;
            }
            if (e) {
                close(c);
                return;
            }
            // The next read starts only after every frame of this one is handled, so a client's
            // requests are answered in the order they came and the buffer is never filled while in
            // use.
            read(c);
        });
    }

    void write(const std::shared_ptr<Conn>& c, std::string bytes) {
        if (!c->open) return;
        // The new message counts too: with the default of 8388608 bytes, 8388000 waiting and 1000
        // more closes the connection. A single message above the limit does so even on an empty
        // queue.
        if (c->unsent + bytes.size() > limits.maxUnsentBytes) {
            engine::log().warn("game server: connection {} does not read ({} bytes wait to be written), closed",
                               c->number, c->unsent);
            close(c);
            return;
        }
        c->unsent += bytes.size();
        c->outgoing.push_back(std::move(bytes));
        // A size of 1 means the queue was empty, so no write is running. Otherwise the running one
        // goes on to this message when it completes; two async_write calls on one socket at a time
        // could mix their bytes.
        if (c->outgoing.size() == 1) writeNext(c);
    }

    void writeNext(const std::shared_ptr<Conn>& c) {
        // The buffer only points at the front string, which therefore stays in the queue until the
        // handler runs. Adding to the back of a deque does not move its elements.
        asio::async_write(c->socket, asio::buffer(c->outgoing.front()),
                          [this, c](const asio::error_code& e, std::size_t) {
                              if (!c->open) return;
                              c->unsent -= c->outgoing.front().size();
                              c->outgoing.pop_front();
                              // With `closing` set, the connection ends when the queue runs empty,
                              // so messages added in the meantime still go out. A write error ends
                              // it at once, whatever is queued.
                              if (e || (c->closing && c->outgoing.empty())) {
                                  close(c);
                                  return;
                              }
                              if (!c->outgoing.empty()) writeNext(c);
                          });
    }

    // Fills in the message for the connection's account, frames it and queues it. An enter-game
    // reply to an account with a character takes its record from the account's state, and
    // afterEnterGame() then sends what follows it.
    void sendMessage(const std::shared_ptr<Conn>& c, const ScenarioMessage& m) {
        std::optional<Account> account;
        // Looked up again for each message, so a character created by the current request is
        // already seen by the replies to it.
        if (c->passport) account = accounts.find(*c->passport);
        const bool entering = m.message == "S2C_ENTERGAMERET" && account && account->character;
        try {
            EncodedMessage e = entering ? encodeScenarioMessage(enterGameFromState(m, *account), account)
                                        : encodeScenarioMessage(m, account);
            write(c, native::encodeFrame(static_cast<std::uint32_t>(e.id), e.body));
        } catch (const std::exception& ex) {
            engine::log().error("testserver: {}", ex.what());
            return;
        }
        // Comes after the write so that the areas' messages are queued behind the record. A record
        // that could not be encoded has returned above and gets none of them.
        if (entering) afterEnterGame(c, account->passport);
    }

    // What the areas send after the enter-game record.
    void afterEnterGame(const std::shared_ptr<Conn>& c, const std::string& passport) {
        std::vector<ScenarioMessage> out;
        {
            std::lock_guard lock(gamesMutex);
            auto it = games.find(passport);
            if (it == games.end()) return;
            Turn turn{it->second.state, nowMs(), {}};
            AreaHandlers::all().enteredGame(turn);
            // The messages are taken out and sent after the lock is released, because
            // sendMessage() may lock gamesMutex again.
            out = std::move(turn.out);
            keep(passport, it->second);
        }
        for (const ScenarioMessage& m : out) sendMessage(c, m);
    }

    // Wall-clock time, the scale on which nextDue() gives its times; armTimer() subtracts one from
    // the other.
    static std::int64_t nowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    // A character made on this server is the commander chosen at creation (job 1 male, 2 female): the record's
    // gender, and a first portrait of that sex (the client marks portraits 0, 1 and 4 female, photo n showing
    // portrait n + 1).
    static void chosenCommander(json& record, const Account& account) {
        if (!account.character || (account.character->job != 1 && account.character->job != 2)) return;
        const int job = account.character->job;
        record["gender"] = job;
        const int photo = record.value("photo", 0);
        // Photo 0 shows portrait 1, photo 3 portrait 4, and photo 9 wraps round to portrait 0. A
        // missing photo counts as 0.
        const int portrait = (photo + 1) % 10;
        const bool female = portrait == 0 || portrait == 1 || portrait == 4;
        // Replaces the photo only when its sex is wrong. Job 1 with photo 0 has female portrait 1
        // and gets photo 1, which is portrait 2; job 2 with photo 5 has portrait 6 and gets photo
        // 0, which is portrait 1.
        if (female != (job == 2)) record["photo"] = job == 2 ? 0 : 1;
    }

    // The first enter-game record of an account seeds its state; later ones show the state.
    ScenarioMessage enterGameFromState(ScenarioMessage m, const Account& account) {
        substituteScenarioBody(m.body, account);
        // A body without this record is sent with its placeholders filled in, and no state is made
        // for the account.
        if (!m.body.is_object() || !m.body.contains("enterGameChar")) return m;
        json& record = m.body["enterGameChar"];
        chosenCommander(record, account);
        json mailbox, legions, ownLegion, dominion, castleHolders;
        json crossWar, clock, neighbours;
        {
            // Copied so that the substitutions and the seeding run without this lock. Only a fresh
            // account uses the copies: a scenario set later does not reseed an account that
            // already has a state.
            std::lock_guard lock(mutex);
            crossWar = scenario.crossWar;
            clock = scenario.clock;
            neighbours = scenario.neighbours;
            castleHolders = scenario.castleHolders;
            mailbox = scenario.mailbox;
            legions = scenarioLegions(scenario);
            ownLegion = scenarioOwnLegion(scenario);
            dominion = scenario.dominion;
        }
        if (!mailbox.is_null()) substituteScenarioBody(mailbox, account);
        substituteScenarioBody(legions, account);
        if (!ownLegion.is_null()) substituteScenarioBody(ownLegion, account);
        if (!dominion.is_null()) substituteScenarioBody(dominion, account);
        if (!crossWar.is_null()) substituteScenarioBody(crossWar, account);
        {
            std::lock_guard lock(gamesMutex);
            // Players read by keepIn() are already in the map, so they take the second branch and
            // keep their saved state.
            auto [it, fresh] = games.try_emplace(account.passport);
            if (fresh) {
                it->second.state = PlayerState::fromEnterGame(record);
                seedMail(it->second.state, mailbox, record);
                it->second.state.social.legions = legions;
                seedLegion(it->second.state, ownLegion, record);
                seedDominion(it->second.state, dominion, record);
                seedCastleHolders(it->second.state, castleHolders);
                seedCastleWar(it->second.state, nowMs(), record);
                // Written into the record before the later seeds, which are handed the record and
                // so meet the castle war in it.
                it->second.state.castleWar.applyTo(record);
                seedCrossWar(it->second.state, crossWar, record);
                seedClock(it->second.state, clock, nowMs());
                seedNeighbours(it->second.state, neighbours, nowMs());
                AreaHandlers::all().seeded(it->second.state, record);
            } else {
                it->second.state.applyTo(record);
            }
            // The finished record is stored before keep(), which saves the state over it.
            it->second.record = record;
            keep(account.passport, it->second);
        }
        armTimer(account.passport);
        return m;
    }

    void sendToAccount(const std::string& passport, const std::vector<ScenarioMessage>& out) {
        // A copy, since a send can close a connection and so erase it from `conns`. A connection
        // without a passport matches no account.
        auto all = conns;
        for (const auto& c : all)
            if (c->passport == passport)
                for (const ScenarioMessage& m : out) sendMessage(c, m);
    }

    // Runs an area's handler on the account's state; false when the request has none or no state yet.
    bool answerFromState(const std::shared_ptr<Conn>& c, const ReceivedMessage& r) {
        const AreaHandlers::Handler* handler = AreaHandlers::all().find(r.name);
        if (!handler || !c->passport) return false;
        std::vector<ScenarioMessage> out;
        {
            std::lock_guard lock(gamesMutex);
            auto it = games.find(*c->passport);
            // No enter-game record has gone out yet, so there is no state to work on and handle()
            // falls back to the scenario's rules.
            if (it == games.end()) return false;
            Turn turn{it->second.state, nowMs(), {}};
            (*handler)(r.json, turn);
            AreaHandlers::all().settle(turn);
            out = std::move(turn.out);
            // A refusal that produced no message still gets S2C_ACK, so the client is not left
            // without a reply. A handler that gives neither messages nor refusals sends nothing,
            // yet the request counts as answered.
            if (out.empty() && !turn.refusals.empty()) {
                engine::log().warn("testserver: fault: {} refused without an answer ({}); acknowledged", r.name,
                                   turn.refusals.front());
                out.push_back(ScenarioMessage{"S2C_ACK", nullptr});
            }
            keep(*c->passport, it->second);
        }
        for (const ScenarioMessage& m : out) sendMessage(c, m);
        // The handler may have added, ended or moved a job, so the timer is set again from the new
        // state.
        armTimer(*c->passport);
        return true;
    }

    // Sets the account's one timer to its next due job. Call it on the server thread, since a
    // timer may not be used from two threads at once, and without gamesMutex.
    void armTimer(const std::string& passport) {
        std::lock_guard lock(gamesMutex);
        auto it = games.find(passport);
        if (it == games.end()) return;
        Game& game = it->second;
        if (!game.timer) game.timer = std::make_unique<asio::steady_timer>(io);
        // Cancelled before asking what is due, so that no old wait is left when nothing is. A wait
        // that had already expired still runs without an error; it handles whatever is due by then
        // and arms the timer again.
        game.timer->cancel();
        const auto due = AreaHandlers::all().nextDue(game.state);
        if (!due) return;
        // With a job due at 10000 and the time at 7000 the wait is 3000 ms. One due at 5000 would
        // give -2000 and is raised to 0, so jobs that fell due while the server was down run
        // straight away.
        game.timer->expires_after(std::chrono::milliseconds(std::max<std::int64_t>(0, *due - nowMs())));
        // Takes the passport by value and looks the game up again, so it holds no reference into
        // the map while it waits.
        game.timer->async_wait([this, passport](const asio::error_code& e) {
            if (e) return;
            std::vector<ScenarioMessage> out;
            {
                std::lock_guard lock(gamesMutex);
                auto found = games.find(passport);
                if (found == games.end()) return;
                Turn turn{found->second.state, nowMs(), {}};
                AreaHandlers::all().runDue(turn);
                out = std::move(turn.out);
                keep(passport, found->second);
            }
            sendToAccount(passport, out);
            // Arms the timer for the job after this one, which keeps the chain going with nobody
            // logged in.
            armTimer(passport);
        });
    }

    ReceivedMessage parse(int connection, int id, std::string body) {
        ReceivedMessage r{connection,      id,      std::string(korvane::proto::messageName(id, Direction::Request)),
                          std::move(body), nullptr, {}};
        const korvane::proto::MessageId* m = korvane::proto::findMessageId(id, Direction::Request);
        // An id outside the table, or one whose body type is not known, is still recorded with its
        // raw bytes; `json` stays null and `error` empty.
        if (!m || !m->bodyKnown()) return r;
        std::unique_ptr<google::protobuf::Message> msg = korvane::proto::newMessage(m->bodyType);
        if (!msg || !msg->ParseFromString(r.body)) {
            r.error = "body does not parse as " + std::string(m->bodyType);
            return r;
        }
        std::string text;
        google::protobuf::util::JsonPrintOptions options;
        // Keeps the field names as the .proto spells them, instead of lowerCamelCase, so lookups
        // such as "loginsession" find their field.
        options.preserve_proto_field_names = true;
        (void)google::protobuf::util::MessageToJsonString(*msg, &text, options);
        // The false turns exceptions off: text that does not parse gives a discarded value, which
        // fails the is_object() checks in handle().
        r.json = json::parse(text, nullptr, false);
        return r;
    }

    // An estimate that counts the body twice, for its bytes and its JSON form, plus a fixed cost
    // that makes empty messages count: 1000 bytes weigh 2256. keep() adds and later subtracts the
    // same figure, so the total stays the sum over what is held.
    static std::size_t weight(const ReceivedMessage& r) { return 2 * r.body.size() + 256; }

    // The record is for tests, which read what the last few requests were: it keeps the newest messages
    // within a count and a byte budget, so large frames from a long run or a hostile client pass through.
    void keep(const ReceivedMessage& r) {
        received.push_back(r);
        receivedBytes += weight(r);
        std::size_t drop = 0;
        // Counts off the oldest messages until both limits hold, then erases them in one go. The
        // newest stays even if it alone is over the byte budget. With equal bodies the count of
        // 4096 is reached first up to 3968 bytes each (weight 8192), the byte budget above that.
        while (received.size() - drop > 1 &&
               (received.size() - drop > kReceivedKeptMessages || receivedBytes > kReceivedKeptBytes))
            receivedBytes -= weight(received[drop++]);
        received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(drop));
        receivedDropped += drop;
    }

    // Takes one request from the decoder through to its replies. It is recorded, and waiters are
    // woken, before anything is answered, so a client that has its reply can count on the request
    // being in the record.
    void handle(const std::shared_ptr<Conn>& c, int id, std::string body) {
        ReceivedMessage r = parse(c->number, id, std::move(body));
        std::vector<ScenarioRule> rules;
        {
            std::lock_guard lock(mutex);
            keep(r);
            auto it = scenario.requests.find(r.name);
            // Copied, because setScenario() may replace the scenario from another thread while the
            // replies are being sent.
            if (it != scenario.requests.end()) rules = it->second;
        }
        notify();

        if (id == svr::C2S_LOGIN) {
            std::optional<Account> account;
            if (r.json.is_object()) account = accounts.findBySession(r.json.value("loginsession", std::string()));
            if (!account) {
                // An unknown session gets nowhere, whatever the scenario says.
                sendMessage(c, ScenarioMessage{"S2C_LOGINERROR", nullptr});
                return;
            }
            const bool firstLogin = !c->passport;
            // Set before endOtherConnections(), which finds the account's other connections by
            // comparing with it.
            c->passport = account->passport;
            endOtherConnections(c);
            // Only for a login that gives the connection its passport; a repeated login on the
            // same connection does not start a second set of pushes.
            if (firstLogin) startPushes(c);
        }

        if (answerFromState(c, r)) return;

        std::optional<Account> account;
        if (c->passport) account = accounts.find(*c->passport);
        for (const ScenarioRule& rule : rules) {
            // A rule that asks about a character, even for having none, does not fit a connection
            // that is not logged in.
            if (rule.hasCharacter && (!account || account->character.has_value() != *rule.hasCharacter)) continue;
            if (rule.action == "createCharacter" && account && r.json.is_object()) {
                const std::string name = r.json.value("name", std::string());
                // A character needs a name: an emptied field is the server's to refuse.
                if (name.empty()) {
                    sendMessage(c, ScenarioMessage{"S2C_CREATECHARERROR", nullptr});
                    return;
                }
                // Done before the replies, which can then show the new character. A request
                // without a job gives 0, for which chosenCommander() changes nothing.
                accounts.createCharacter(account->passport, name, r.json.value("job", 0));
            }
            for (const ScenarioMessage& m : rule.reply) sendMessage(c, m);
            // Only the first rule that fits is used, so the order of the rules in the scenario
            // matters. When none fits, nothing is sent.
            break;
        }
    }

    // One connection per account: a new login ends the one before, which is told why first.
    void endOtherConnections(const std::shared_ptr<Conn>& c) {
        auto all = conns;
        for (const auto& other : all) {
            if (other == c || other->passport != c->passport || !other->open || other->closing) continue;
            engine::log().info("game server: account {} logged in on connection {}; connection {} is ended",
                               *c->passport, c->number, other->number);
            const json note = {{"noteType", 0}, {"content", "Your account has logged in elsewhere."}};
            // Sent while the passport is still set, so the message is filled in for the account it
            // is about.
            sendMessage(other, ScenarioMessage{"S2C_NOTIFICATION", note});
            other->passport.reset();  // nothing more of the account goes to it
            for (auto& t : other->timers) t->cancel();
            // The note just queued normally makes the queue non-empty, so the connection ends when
            // it is written. The queue is empty if the note could not be encoded, and then nothing
            // is left to wait for.
            if (other->outgoing.empty()) close(other);
            else other->closing = true;
        }
    }

    void startPushes(const std::shared_ptr<Conn>& c) {
        std::vector<ScenarioPush> pushes;
        {
            std::lock_guard lock(mutex);
            // Pushes are fixed at login: a scenario set later does not change those already
            // running on a connection.
            pushes = scenario.push;
        }
        for (const ScenarioPush& p : pushes) {
            c->timers.push_back(std::make_unique<asio::steady_timer>(io));
            schedule(c, c->timers.back().get(), p, std::chrono::milliseconds(p.afterMs));
        }
    }

    void schedule(const std::shared_ptr<Conn>& c, asio::steady_timer* timer, ScenarioPush p,
                  std::chrono::milliseconds delay) {
        timer->expires_after(delay);
        timer->async_wait([this, c, timer, p](const asio::error_code& e) {
            if (e || !c->open) return;
            sendMessage(c, p.message);
            // The next delay is counted from this send. With afterMs 1000 and everyMs 5000 the
            // pushes come at about 1, 6 and 11 seconds; with everyMs 0 there is just one.
            if (p.everyMs > 0) schedule(c, timer, p, std::chrono::milliseconds(p.everyMs));
        });
    }

    template <class F>
    void onServerThread(F f) {
        asio::post(io, std::move(f));
    }
};

GameServer::GameServer(Accounts& accounts, std::string bindAddress, std::uint16_t port, GameServerLimits limits)
    : impl_(std::make_unique<Impl>(accounts, limits)), bindAddress_(std::move(bindAddress)), port_(port) {
    // Checks the member, because the parameter has been moved from by now.
    requireLoopback(bindAddress_);
}

GameServer::~GameServer() { stop(); }

void GameServer::start() {
    if (impl_->thread.joinable()) return;
    listenOn(impl_->acceptor, bindAddress_, port_, "game server");
    // Port 0 asks the system for a free port, so the real number is read back for port().
    port_ = impl_->acceptor.local_endpoint().port();
    // The first accept is armed and the work guard set before the thread starts, so run() finds
    // work and does not return at once.
    impl_->accept();
    impl_->work.emplace(impl_->io.get_executor());
    impl_->thread = std::thread([this] { impl_->io.run(); });
    // Kept players' jobs go on ending while nobody is logged in.
    std::vector<std::string> kept;
    {
        std::lock_guard lock(impl_->gamesMutex);
        for (const auto& [passport, game] : impl_->games) kept.push_back(passport);
    }
    // Armed by a posted task because the timers belong to the server thread, which is already
    // running here.
    if (!kept.empty())
        impl_->onServerThread([this, kept] {
            for (const std::string& passport : kept) impl_->armTimer(passport);
        });
}

// Closes everything on the server thread and waits for that thread to end, so it must not be
// called from it. The account states and the message record stay readable afterwards.
void GameServer::stop() {
    if (!impl_->thread.joinable()) return;
    impl_->onServerThread([this] {
        asio::error_code ignored;
        impl_->acceptor.close(ignored);
        impl_->acceptPause.cancel();
        auto conns = impl_->conns;
        for (const auto& c : conns) impl_->close(c);
        {
            std::lock_guard lock(impl_->gamesMutex);
            for (auto& [passport, game] : impl_->games)
                if (game.timer) game.timer->cancel();
        }
        // With the guard gone, run() returns once the cancelled handlers have run, and join() can
        // finish.
        impl_->work.reset();
    });
    impl_->thread.join();
}

void GameServer::setScenario(Scenario scenario) {
    std::lock_guard lock(impl_->mutex);
    impl_->scenario = std::move(scenario);
}

void GameServer::keepIn(Store& store) {
    std::size_t kept = 0;
    std::lock_guard lock(impl_->gamesMutex);
    // Only the address is kept, so the store must outlive the server's use of it.
    impl_->store = &store;
    for (const auto& [passport, saved] : store.players()) {
        try {
            Impl::Game& game = impl_->games[passport];
            game.state = loadPlayer(saved, game.record);
            ++kept;
        } catch (const std::exception& e) {
            // The lookup above has already made an entry. Left in place, it would pass for a known
            // player at the next enter-game instead of being seeded.
            impl_->games.erase(passport);
            engine::log().error("testserver: the kept state of {} does not read ({}); that player starts as new",
                                passport, e.what());
        }
    }
    engine::log().info("testserver: {} players read from {}", kept, store.file().string());
}

void GameServer::capConnections(std::size_t count) {
    // Only ever lowers the bound, and never below 1: from 256, a count of 1000 leaves 256, 40
    // gives 40 and 0 gives 1.
    impl_->limits.maxConnections = std::min(impl_->limits.maxConnections, std::max<std::size_t>(count, 1));
}

std::size_t GameServer::maxConnections() const { return impl_->limits.maxConnections; }

void GameServer::push(const std::string& message, const nlohmann::json& body) {
    ScenarioMessage m{message, body};
    // The message is captured by value because push() returns before it is sent. Each connection
    // gets it encoded for its own account, logged in or not.
    impl_->onServerThread([this, m] {
        auto conns = impl_->conns;
        for (const auto& c : conns) impl_->sendMessage(c, m);
    });
}

void GameServer::sendRaw(std::string bytes) {
    impl_->onServerThread([this, bytes = std::move(bytes)] {
        auto conns = impl_->conns;
        // Queued as given, without a frame around it, so a test can send partial or malformed
        // frames.
        for (const auto& c : conns) impl_->write(c, bytes);
    });
}

void GameServer::closeConnections() {
    impl_->onServerThread([this] {
        auto conns = impl_->conns;
        for (const auto& c : conns) {
            // Bytes already queued go out first, as with a server that writes and then hangs up.
            if (c->outgoing.empty()) impl_->close(c);
            else c->closing = true;
        }
    });
}

void GameServer::closeAcceptor() {
    impl_->onServerThread([this] {
        asio::error_code ignored;
        impl_->acceptor.close(ignored);
    });
}

std::optional<PlayerState> GameServer::playerState(const std::string& passport) const {
    std::lock_guard lock(impl_->gamesMutex);
    const auto it = impl_->games.find(passport);
    if (it == impl_->games.end()) return std::nullopt;
    // A copy, so the caller can read it while the server thread goes on changing the state.
    return it->second.state;
}

void GameServer::editPlayerState(const std::string& passport, std::function<void(PlayerState&)> edit) {
    // On the server thread, and waited for, so that a request sent afterwards meets the edited state.
    std::promise<void> done;
    // Capturing by reference works because the caller waits below until the task is done. For the
    // same reason this must not be called on the server thread, which would wait for itself.
    impl_->onServerThread([this, &passport, &edit, &done] {
        bool found = false;
        {
            std::lock_guard lock(impl_->gamesMutex);
            const auto it = impl_->games.find(passport);
            if (it != impl_->games.end()) {
                // Runs with gamesMutex held, so `edit` must not call playerState() or anything
                // else that locks it. For an unknown passport it is not called at all.
                edit(it->second.state);
                impl_->keep(passport, it->second);
                found = true;
            }
        }
        if (found) impl_->armTimer(passport);
        done.set_value();
    });
    done.get_future().wait();
}

std::vector<ReceivedMessage> GameServer::received() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

std::uint64_t GameServer::receivedDropped() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->receivedDropped;
}

std::vector<ReceivedMessage> GameServer::received(const std::string& name) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<ReceivedMessage> out;
    for (const auto& r : impl_->received)
        if (r.name == name) out.push_back(r);
    return out;
}

int GameServer::accepted() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->accepted;
}

int GameServer::openConnections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->open;
}

void GameServer::clearReceived() {
    std::lock_guard lock(impl_->mutex);
    impl_->received.clear();
    // Reset along with the list it sums up. The counts of dropped messages and accepted
    // connections are left as they are.
    impl_->receivedBytes = 0;
}

bool GameServer::waitUntil(const std::function<bool(const std::vector<ReceivedMessage>&, int)>& pred,
                           std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    // The predicate is tried before the first wait and after each wake-up, with `mutex` held, so
    // it must use its arguments and not call received() or openConnections(). The result is its
    // last value, false on a timeout.
    return impl_->changed.wait_for(lock, timeout, [&] { return pred(impl_->received, impl_->open); });
}

}  // namespace testserver
