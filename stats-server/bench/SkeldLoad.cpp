/*
 * Drives a skeld load test over HTTP against one or more statistics servers and checks afterwards
 * that the totals add up. Run validates the settings, then registers and warms up every account on
 * at most four threads, then starts one thread per client. Client c owns accounts c, c + clients,
 * c + 2·clients and so on, so no two client threads touch one Account. Each accepted reply carries
 * the next token in its fifth tab-separated field, and the account's following skeld must send
 * that token. After the deadline the per-client tallies are merged into the report and latency
 * percentiles are taken, and CheckTotals then reads back each account that never went unanswered.
 */
#include "SkeldLoad.h"

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <thread>
#include <utility>

#include "support/ClientForm.h"

namespace {

// Every bench account shares this password and computer name; only the user name differs from
// account to account.
constexpr const char* kPassword = "bench-secret";
constexpr const char* kComputer = "desk";

// A connection per request, as the client makes them, unless `keepAlive`. Its own requests
// leave without delay, so that a slow reply is the server's.
httplib::Client NewClient(const SkeldLoad::Address& server, bool keepAlive = false) {
    // Each caller gets its own httplib client. RunClient keeps one per server inside its own
    // thread, so no client object is shared between threads. A connect may take 10 s and a reply
    // 30 s before the request fails.
    httplib::Client client(server.host, server.port);
    client.set_keep_alive(keepAlive);
    client.set_tcp_nodelay(true);
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    return client;
}

// One skeld; `answered` is false when no HTTP answer came.
std::string PostSkeld(httplib::Client& client, const std::string& userId, const std::string& token,
                      std::int64_t keys, std::int64_t clicks, bool& answered) {
    // miles is always sent as zero, so only keys and clicks can be compared later. The counts go
    // out as decimal text.
    const auto result = client.Post("/server.php",
                                    EncodedBody({{"action", "skeld"},
                                                 {"ostype", "1"},
                                                 {"userid", userId},
                                                 {"password", kPassword},
                                                 {"computer", kComputer},
                                                 {"token", token},
                                                 {"keycount", std::to_string(keys)},
                                                 {"clickcount", std::to_string(clicks)},
                                                 {"miles", "0.000"}}),
                                    "application/x-www-form-urlencoded");
    // A transport failure gives an empty result. Any HTTP status, even an error, counts as
    // answered. A non-200 status becomes text such as "HTTP 503", which callers then count as
    // refused.
    answered = static_cast<bool>(result);
    if (!result) {
        return "no answer (" + httplib::to_string(result.error()) + ")";
    }
    return result->status == 200 ? result->body : "HTTP " + std::to_string(result->status);
}

// Takes the element at floor(fraction × (n − 1)) without interpolating. With 100 sorted latencies,
// p99 is index floor(0.99 × 99) = 98 and p50 is index 49. An empty list yields 0.
double Percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) {
        return 0;
    }
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

}  // namespace

std::string SkeldLoad::Register(int index, Account& account) const {
    // Registration always goes to the first server.
    httplib::Client client = NewClient(settings_.servers.front());
    // The run tag keeps names distinct from earlier runs against the same database, e.g.
    // bench-4711-123456-7.
    const std::string name = "bench-" + runTag_ + "-" + std::to_string(index);
    const auto result = client.Post("/server.php",
                                    EncodedBody({{"action", "register_account"},
                                                 {"username", name},
                                                 {"password", kPassword},
                                                 {"computer", kComputer},
                                                 {"email", name + "@example.org"}}),
                                    "application/x-www-form-urlencoded");
    if (!result || result->status != 200 || !result->body.starts_with("100 OK ")) {
        return "registering " + name + " failed: " +
               (result ? result->body : "no answer (" + httplib::to_string(result.error()) + ")");
    }
    // Skips the 7 characters of "100 OK ". The rest is the user id, a space and the token: "100 OK
    // 42 abc" gives user 42 and token abc. Without a space the whole rest is the id and the token
    // stays empty. An empty return means success to Run.
    const std::string payload = result->body.substr(7);
    const std::size_t space = payload.find(' ');
    account.userId = payload.substr(0, space);
    account.token = space == std::string::npos ? "" : payload.substr(space + 1);
    return {};
}

std::string SkeldLoad::WarmUp(Account& account) const {
    // Stops at the first server that does not accept. Later servers stay unwarmed, and Run ends
    // the whole run on the returned message.
    for (const Address& server : settings_.servers) {
        httplib::Client client = NewClient(server);
        bool answered = false;
        const std::string reply = PostSkeld(client, account.userId, account.token, 1, 0, answered);
        // Skips the 9 characters of "100 P OK " and expects exactly five tab fields. Any other
        // reply maps to empty text, which fails the size check.
        const auto fields = TabFields(reply.starts_with("100 P OK ") ? reply.substr(9) : "");
        if (fields.size() != 5) {
            return "the first skeld of account " + account.userId + " failed: " + reply;
        }
        // Each accepted skeld hands out the next token, so the token chains from server to server.
        // The one key sent is added so that CheckTotals expects it.
        account.token = fields[4];
        account.keys += 1;
    }
    return {};
}

void SkeldLoad::RunClient(int client, std::chrono::steady_clock::time_point until,
                          ClientTally& tally) {
    // Holds one client per server, owned by this thread alone.
    std::vector<httplib::Client> servers;
    for (const Address& server : settings_.servers) {
        servers.push_back(NewClient(server, settings_.keepAlive));
    }
    // Seeded from the client index, so each client draws a different but repeatable sequence of
    // counts.
    std::minstd_rand random(static_cast<unsigned>(client) + 1);
    std::vector<Account*> mine;
    // Takes every clients-th account starting at its own index. Because Run requires accounts ≥
    // clients ≥ 1, mine is never empty. For example, 5 accounts and 2 clients give client 0
    // accounts 0, 2, 4 and client 1 accounts 1, 3.
    for (std::size_t i = static_cast<std::size_t>(client); i < accounts_.size();
         i += static_cast<std::size_t>(settings_.clients)) {
        mine.push_back(&accounts_[i]);
    }
    std::size_t next = 0;
    while (std::chrono::steady_clock::now() < until && !mine.empty()) {
        // Round robin over the client's own accounts. An uncertain account is skipped for the rest
        // of the run, since its totals and token on the server are no longer known.
        Account& account = *mine[next++ % mine.size()];
        if (account.uncertain) {
            continue;
        }
        // Draws 1 to 500 keys and 0 to 49 clicks, so every skeld carries at least one key.
        const std::int64_t keys = 1 + static_cast<std::int64_t>(random() % 500);
        const std::int64_t clicks = static_cast<std::int64_t>(random() % 50);
        bool answered = false;
        const auto start = std::chrono::steady_clock::now();
        // sent picks the server, so one account's successive skelds go to servers 0, 1, 2, 0, …
        // and every process sees its token chain. Latency is timed around this call alone and is
        // recorded whatever the outcome.
        const std::string reply = PostSkeld(servers[account.sent++ % servers.size()],
                                            account.userId, account.token, keys, clicks, answered);
        tally.latenciesMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        // With no HTTP answer the server may still have counted the skeld. The account is
        // therefore marked uncertain and left out of CheckTotals rather than reported as a false
        // mismatch. Only the tally's first error text is kept.
        if (!answered) {
            ++tally.unanswered;
            account.uncertain = true;
            if (tally.error.empty()) {
                tally.error = reply;
            }
            continue;
        }
        // An answer other than "100 P OK" leaves the expected totals and the token as they were.
        if (!reply.starts_with("100 P OK ")) {
            ++tally.refused;
            if (tally.error.empty()) {
                tally.error = reply;
            }
            continue;
        }
        // Totals grow only on acceptance, so the expected counts follow what the server confirmed.
        ++tally.accepted;
        account.keys += keys;
        account.clicks += clicks;
        const auto fields = TabFields(reply.substr(9));
        if (fields.size() == 5) {
            account.token = fields[4];
        }
    }
}

void SkeldLoad::CheckTotals(Report& report) {
    // Reads the totals through the last server, while registration used the first. With several
    // servers, the check therefore crosses processes.
    httplib::Client http = NewClient(settings_.servers.back());
    for (Account& account : accounts_) {
        if (account.uncertain) {
            continue;
        }
        // A skeld of nothing answers the account's totals without changing them.
        bool answered = false;
        const std::string reply = PostSkeld(http, account.userId, account.token, 0, 0, answered);
        ++report.accountsChecked;
        // A reply not starting with "100 P OK " gives no fields and is always reported as a
        // mismatch. Otherwise fields[0] and fields[1] are compared with the keys and clicks the
        // account expects.
        const auto fields = reply.starts_with("100 P OK ") ? TabFields(reply.substr(9))
                                                           : std::vector<std::string>{};
        const std::string expected =
            std::to_string(account.keys) + " keys, " + std::to_string(account.clicks) + " clicks";
        if (fields.size() != 5 || fields[0] != std::to_string(account.keys) ||
            fields[1] != std::to_string(account.clicks)) {
            report.mismatches.push_back("account " + account.userId + ": sent " + expected +
                                        ", server answers \"" + reply + "\"");
        }
    }
}

SkeldLoad::Report SkeldLoad::Run() {
    Report report;
    // Both checks run before anything is sent, so a bad setting costs no registration.
    if (settings_.servers.empty()) {
        report.error = "no server to send to";
        return report;
    }
    if (settings_.clients < 1 || settings_.accounts < settings_.clients) {
        report.error = "need at least one client and at least as many accounts as clients";
        return report;
    }
    // Pairs the process id with the low six digits of the wall-clock tick count, so this run's
    // account names differ from earlier runs' in the same database.
    runTag_ = std::to_string(::getpid()) + "-" +
              std::to_string(std::chrono::system_clock::now().time_since_epoch().count() % 1000000);
    // Fresh accounts every run; an account's index is also its registration index.
    accounts_.assign(static_cast<std::size_t>(settings_.accounts), Account{});

    // Registration hashes each password once, and each server process checks it once with
    // PBKDF2 before it remembers it: both are done here, before the clock starts, as they are
    // long before the top of the hour. A few threads share it. Not one per client:
    // the server's listen backlog is the library's 5, and a burst of 50 connections made at
    // once loses some of them, which would end the run before it began.
    const int registrars = std::min(settings_.clients, 4);
    // Each registrar thread has one error slot and writes only its own, so no locking is needed.
    std::vector<std::string> errors(static_cast<std::size_t>(registrars));
    {
        // The jthreads join when this block ends, so the error check below sees every thread's
        // result.
        std::vector<std::jthread> threads;
        for (int client = 0; client < registrars; ++client) {
            // Registrar t handles accounts t, t + r, t + 2r and so on. With r = 4 and 10 accounts,
            // thread 1 takes 1, 5 and 9. The thread carries on after an error but keeps only its
            // first message.
            threads.emplace_back([this, client, registrars, &errors] {
                for (int i = client; i < settings_.accounts; i += registrars) {
                    Account& account = accounts_[static_cast<std::size_t>(i)];
                    std::string error = Register(i, account);
                    if (error.empty()) {
                        error = WarmUp(account);
                    }
                    if (!error.empty() && errors[static_cast<std::size_t>(client)].empty()) {
                        errors[static_cast<std::size_t>(client)] = error;
                    }
                }
            });
        }
    }
    // Errors are checked in thread order, so the reported one is the lowest thread's, not
    // necessarily the earliest in time. Any error ends the run before the clock starts.
    for (const auto& error : errors) {
        if (!error.empty()) {
            report.error = error;
            return report;
        }
    }

    std::vector<ClientTally> tallies(static_cast<std::size_t>(settings_.clients));
    const auto start = std::chrono::steady_clock::now();
    // The deadline is fixed once and passed to every client, so all of them stop by the same time.
    const auto until = start + settings_.duration;
    {
        std::vector<std::jthread> threads;
        for (int client = 0; client < settings_.clients; ++client) {
            threads.emplace_back([this, client, until, &tallies] {
                RunClient(client, until, tallies[static_cast<std::size_t>(client)]);
            });
        }
    }
    // Measured after every client thread has joined, so requests that started before the deadline
    // and finished after it are included.
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::vector<double> latencies;
    for (const ClientTally& tally : tallies) {
        latencies.insert(latencies.end(), tally.latenciesMs.begin(), tally.latenciesMs.end());
        report.accepted += tally.accepted;
        report.refused += tally.refused;
        report.unanswered += tally.unanswered;
        // Ends up as the first non-empty error in client order, not in time order.
        if (report.firstFailure.empty()) {
            report.firstFailure = tally.error;
        }
    }
    std::sort(latencies.begin(), latencies.end());
    report.p50Ms = Percentile(latencies, 0.50);
    report.p90Ms = Percentile(latencies, 0.90);
    report.p99Ms = Percentile(latencies, 0.99);
    // Runs after all client threads have joined, so no skeld of the run is still in flight while
    // the totals are read.
    CheckTotals(report);
    return report;
}
