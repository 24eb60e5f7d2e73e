/*
 * Implements the account store on PostgreSQL with a small pool of connections. Take hands out an
 * idle connection or opens a new one up to kMaxConnections, and otherwise waits on the condition
 * variable. GiveBack returns a connection to the idle list or, when it is no longer usable, frees
 * its place in the count. Each public method runs its queries through WithConnection, which
 * repeats the work once when the connection was lost before a commit. Lookups report Found,
 * Missing or Failed through LookupOne; writes of several statements run in an explicit transaction
 * and roll back at the first failed step.
 */
#include "PostgresAccountStore.h"

#include "PostgresSchema.h"

namespace {

using P = PostgresConnection;

// The trailing space lets callers append their WHERE clause. The column order is the one
// ReadAccount reads by index.
constexpr std::string_view kAccountColumns =
    "SELECT user_id, name, password_hash, email, total_keys, total_clicks, total_miles "
    "FROM accounts ";

// Reads row 0 only. In FindAccountWithComputer the same seven leading columns are read through
// this function.
Account ReadAccount(const PostgresResult& row) {
    return {row.Integer(0, 0), row.Bytes(0, 1),   row.Bytes(0, 2), row.Bytes(0, 3),
            row.Integer(0, 4), row.Integer(0, 5), row.Real(0, 6)};
}

// A query error gives Failed and no rows gives Missing; otherwise the first row is read and any
// further rows are ignored. T must be default-constructible for the two other cases.
template <typename T, typename Read>
Lookup<T> LookupOne(const PostgresResult& result, Read read) {
    if (!result.Ok()) {
        return {LookupStatus::Failed, T{}};
    }
    if (result.Rows() == 0) {
        return {LookupStatus::Missing, T{}};
    }
    return {LookupStatus::Found, read(result)};
}

}  // namespace

// The first connection also applies the schema and is counted in open_ as the pool's one open
// connection. The url is kept for the connections Take opens later.
bool PostgresAccountStore::Open(const std::string& url, std::string& error) {
    url_ = url;
    auto connection = std::make_unique<PostgresConnection>();
    if (!connection->Connect(url_, error)) {
        return false;
    }
    if (!PostgresSchema::Apply(*connection, error)) {
        return false;
    }
    std::scoped_lock lock(mutex_);
    idle_.push_back(std::move(connection));
    open_ = 1;
    return true;
}

PostgresAccountStore::Lease PostgresAccountStore::Take() {
    std::unique_lock lock(mutex_);
    // open_ is raised while the lock is held, so the slot is reserved before the connect that
    // happens outside the lock.
    returned_.wait(lock, [this] { return !idle_.empty() || open_ < kMaxConnections; });
    std::unique_ptr<PostgresConnection> connection;
    if (!idle_.empty()) {
        connection = std::move(idle_.back());
        idle_.pop_back();
    } else {
        ++open_;
    }
    lock.unlock();
    // New, or ended by the server while it sat idle: a new session in its place.
    if (!connection || !connection->IsStillConnected()) {
        if (!connection) {
            connection = std::make_unique<PostgresConnection>();
        }
        std::string error;
        if (!connection->Connect(url_, error)) {
            connection.reset();
        }
    }
    if (connection) {
        connection->StartOperation();
    }
    return Lease(*this, std::move(connection));
}

void PostgresAccountStore::GiveBack(std::unique_ptr<PostgresConnection> connection) {
    {
        std::scoped_lock lock(mutex_);
        // Only usable connections go back to the idle list; any other is dropped and its count
        // released. One waiter is woken in either case, after the lock is released.
        if (connection && connection->IsUsable()) {
            idle_.push_back(std::move(connection));
        } else {
            --open_;
        }
    }
    returned_.notify_one();
}

template <typename Result, typename Operation>
Result PostgresAccountStore::WithConnection(Result failed, Operation operation) {
    // At most two attempts: a second runs only when the first lost its connection before
    // committing, and its result is returned whatever it is. An empty lease returns `failed` at
    // once.
    for (int attempt = 0;; ++attempt) {
        Lease connection = Take();
        if (!connection) {
            return failed;
        }
        Result result = operation(*connection);
        if (attempt > 0 || !connection->LostBeforeCommit()) {
            return result;
        }
    }
}

Lookup<Account> PostgresAccountStore::FindAccount(std::int64_t userId) {
    return WithConnection(Lookup<Account>{}, [&](PostgresConnection& connection) {
        return LookupOne<Account>(
            connection.Read(std::string(kAccountColumns) + "WHERE user_id = $1",
                            {P::Param(userId)}),
            ReadAccount);
    });
}

// Names compare case-insensitively on their bytes turned to text, so "Anna" and "ANNA" find the
// same account.
Lookup<Account> PostgresAccountStore::FindAccountByName(std::string_view name) {
    return WithConnection(Lookup<Account>{}, [&](PostgresConnection& connection) {
        return LookupOne<Account>(
            connection.Read(std::string(kAccountColumns) +
                                "WHERE lower(encode(name, 'escape') COLLATE \"C\") = "
                                "lower(encode($1, 'escape') COLLATE \"C\")",
                            {P::Param(name)}),
            ReadAccount);
    });
}

Lookup<Computer> PostgresAccountStore::FindComputer(std::int64_t userId, std::string_view name) {
    return WithConnection(Lookup<Computer>{}, [&](PostgresConnection& connection) {
        return LookupOne<Computer>(
            connection.Read("SELECT computer_id, user_id, name, token, last_skeld FROM computers "
                            "WHERE user_id = $1 AND name = $2",
                            {P::Param(userId), P::Param(name)}),
            [](const PostgresResult& row) {
                return Computer{row.Integer(0, 0), row.Integer(0, 1), row.Bytes(0, 2),
                                row.Bytes(0, 3), row.Integer(0, 4)};
            });
    });
}

Lookup<AccountWithComputer> PostgresAccountStore::FindAccountWithComputer(
    std::int64_t userId, std::string_view computer) {
    // The LEFT JOIN returns the account even when no computer has that name; the flag is then
    // false. The parameters list the computer first to match $1 in the ON clause.
    return WithConnection(Lookup<AccountWithComputer>{}, [&](PostgresConnection& connection) {
        return LookupOne<AccountWithComputer>(
            connection.Read("SELECT a.user_id, a.name, a.password_hash, a.email, a.total_keys, "
                            "a.total_clicks, a.total_miles, c.computer_id, c.name, c.token, "
                            "c.last_skeld FROM accounts AS a LEFT JOIN computers AS c "
                            "ON c.user_id = a.user_id AND c.name = $1 WHERE a.user_id = $2",
                            {P::Param(computer), P::Param(userId)}),
            [](const PostgresResult& row) {
                return AccountWithComputer{
                    ReadAccount(row), !row.IsNull(0, 7),
                    Computer{row.Integer(0, 7), row.Integer(0, 0), row.Bytes(0, 8), row.Bytes(0, 9),
                             row.Integer(0, 10)}};
            });
    });
}

Lookup<std::vector<std::string>> PostgresAccountStore::ComputerNames(std::int64_t userId) {
    using Names = Lookup<std::vector<std::string>>;
    // An account with no computers, or an unknown user id, gives Found with an empty list, never
    // Missing.
    return WithConnection(Names{}, [&](PostgresConnection& connection) {
        const PostgresResult result =
            connection.Read("SELECT name FROM computers WHERE user_id = $1 ORDER BY computer_id",
                            {P::Param(userId)});
        if (!result.Ok()) {
            return Names{};
        }
        Names names{LookupStatus::Found, {}};
        for (int row = 0; row < result.Rows(); ++row) {
            names.value.push_back(result.Bytes(row, 0));
        }
        return names;
    });
}

Lookup<Standing> PostgresAccountStore::StandingOf(std::int64_t userId) {
    return WithConnection(Lookup<Standing>{}, [&](PostgresConnection& connection) {
        // The rank is one more than the number of accounts with strictly more keys, so ties share
        // a rank. With totals 50, 50 and 30, both 50s rank 1 and the 30 ranks 3.
        return LookupOne<Standing>(connection.Read("SELECT total_keys, total_clicks, total_miles, "
                                                   "(SELECT COUNT(*) FROM accounts AS other "
                                                   "WHERE other.total_keys > mine.total_keys), "
                                                   "(SELECT COUNT(*) FROM accounts) "
                                                   "FROM accounts AS mine WHERE user_id = $1",
                                                   {P::Param(userId)}),
                                   [](const PostgresResult& row) {
                                       return Standing{row.Integer(0, 0), row.Integer(0, 1),
                                                       row.Real(0, 2), row.Integer(0, 3) + 1,
                                                       row.Integer(0, 4)};
                                   });
    });
}

AccountStore::Registration PostgresAccountStore::Register(
    std::string_view name, std::string_view passwordHash, std::string_view email,
    std::string_view computer, std::string_view token, std::int64_t now) {
    // Both inserts share one transaction, so a failed computer insert or commit also rolls back
    // the new account.
    return WithConnection(Registration{}, [&](PostgresConnection& connection) -> Registration {
        if (!connection.Begin()) {
            return {};
        }
        // A name taken meanwhile by another request or server makes the insert do nothing.
        const PostgresResult account = connection.Run(
            "INSERT INTO accounts (name, password_hash, email, created) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT DO NOTHING RETURNING user_id",
            {P::Param(name), P::Param(passwordHash), P::Param(email), P::Param(now)});
        // No row with no error means the conflict skipped the insert, reported as NameTaken; a
        // query error is Failed.
        if (!account.Ok() || account.Rows() == 0) {
            connection.Rollback();
            return {account.Ok() ? AddStatus::NameTaken : AddStatus::Failed};
        }
        const std::int64_t userId = account.Integer(0, 0);
        if (!connection
                 .Run("INSERT INTO computers (user_id, name, token) VALUES ($1, $2, $3)",
                      {P::Param(userId), P::Param(computer), P::Param(token)})
                 .Ok() ||
            !connection.Commit()) {
            connection.Rollback();
            return {};
        }
        return {AddStatus::Added, userId};
    });
}

AccountStore::AddStatus PostgresAccountStore::AddComputer(std::int64_t userId,
                                                          std::string_view name,
                                                          std::string_view token) {
    // Any conflict makes the insert return no row, which is reported as NameTaken.
    return WithConnection(AddStatus::Failed, [&](PostgresConnection& connection) {
        const PostgresResult added = connection.Run(
            "INSERT INTO computers (user_id, name, token) VALUES ($1, $2, $3) "
            "ON CONFLICT DO NOTHING RETURNING computer_id",
            {P::Param(userId), P::Param(name), P::Param(token)});
        if (!added.Ok()) {
            return AddStatus::Failed;
        }
        return added.Rows() == 1 ? AddStatus::Added : AddStatus::NameTaken;
    });
}

AccountStore::SkeldOutcome PostgresAccountStore::ApplySkeld(const SkeldUpload& upload) {
    // In the claim, $8 = 0 turns throttling off, last_skeld = 0 lets a first upload through, and a
    // clock gone back is let through too. With a throttle of 60 and a last skeld at 1000, one at
    // 1030 is held back and one at 1060 counts.
    return WithConnection(SkeldOutcome{}, [&](PostgresConnection& connection) -> SkeldOutcome {
        // One statement, so one transaction and one trip to the database: the new token is
        // set only where the computer still has the token shown (and is not throttled), and
        // only then are the totals counted. A skeld that waited for another one's update of
        // the same row checks the token again on the row that update left, so of two skelds
        // showing the same token, through this process or another, only the first counts. The
        // rank is read in the statement's snapshot, where the other accounts' totals are as
        // they were.
        const PostgresResult counted = connection.Run(
            "WITH claimed AS ("
            " UPDATE computers SET token = $3, last_skeld = $4, skelds = skelds + 1"
            " WHERE computer_id = $1 AND token = $2 AND ($8 = 0 OR last_skeld = 0"
            " OR $4 - last_skeld < 0 OR $4 - last_skeld >= $8)"
            " RETURNING user_id),"
            " counted AS ("
            " UPDATE accounts SET total_keys = total_keys + $5, total_clicks = total_clicks + $6,"
            " total_miles = total_miles + $7 WHERE user_id = (SELECT user_id FROM claimed)"
            " RETURNING total_keys, total_clicks, total_miles)"
            " SELECT total_keys, total_clicks, total_miles,"
            " (SELECT COUNT(*) FROM accounts AS other"
            " WHERE other.total_keys > counted.total_keys),"
            " (SELECT COUNT(*) FROM accounts) FROM counted",
            {P::Param(upload.computerId), P::Param(upload.token), P::Param(upload.newToken),
             P::Param(upload.now), P::Param(upload.keys), P::Param(upload.clicks),
             P::Param(upload.miles), P::Param(upload.throttleSeconds)});
        if (!counted.Ok()) {
            return {};
        }
        // One row means the token was claimed and the totals counted. The rank is computed as in
        // StandingOf.
        if (counted.Rows() == 1) {
            return {SkeldStatus::Accepted,
                    {counted.Integer(0, 0), counted.Integer(0, 1), counted.Real(0, 2),
                     counted.Integer(0, 3) + 1, counted.Integer(0, 4)}};
        }
        // Not counted: the token was stale, or the skeld came too soon.
        const PostgresResult computer = connection.Read(
            "SELECT token FROM computers WHERE computer_id = $1", {P::Param(upload.computerId)});
        // A failed read, or no computer with that id, gives the default-constructed outcome.
        if (!computer.Ok() || computer.Rows() != 1) {
            return {};
        }
        // A token that still matches means the claim was refused by the throttle, not by the
        // token.
        return {
            computer.Bytes(0, 0) == upload.token ? SkeldStatus::Throttled : SkeldStatus::WrongToken,
            {}};
    });
}

bool PostgresAccountStore::ReplaceToken(std::int64_t computerId, std::string_view token) {
    // Returns whether the statement ran; an id with no computer updates nothing and still returns
    // true.
    return WithConnection(false, [&](PostgresConnection& connection) {
        return connection
            .Run("UPDATE computers SET token = $1 WHERE computer_id = $2",
                 {P::Param(token), P::Param(computerId)})
            .Ok();
    });
}

bool PostgresAccountStore::StorePasswordReset(std::int64_t userId, std::string_view code,
                                              std::string_view passwordHash,
                                              std::string_view sealedPassword, std::int64_t now) {
    // Each user has at most one pending reset. A new request overwrites the code, hash, time and
    // sealed password, so only the latest mailed code can be confirmed.
    return WithConnection(false, [&](PostgresConnection& connection) {
        return connection
            .Run(
                "INSERT INTO password_resets "
                "(user_id, code, password_hash, requested, sealed_password) "
                "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (user_id) DO UPDATE SET "
                "code = excluded.code, password_hash = excluded.password_hash, "
                "requested = excluded.requested, sealed_password = excluded.sealed_password",
                {P::Param(userId), P::Param(code), P::Param(passwordHash), P::Param(now),
                 P::Param(sealedPassword)})
            .Ok();
    });
}

bool PostgresAccountStore::WithdrawPasswordReset(std::int64_t userId, std::string_view code) {
    // Calls Take directly instead of WithConnection, so the delete is tried once. Matching on the
    // code as well leaves a newer request's row in place.
    Lease connection = Take();
    return connection && connection
                             ->Run("DELETE FROM password_resets WHERE user_id = $1 AND code = $2",
                                   {P::Param(userId), P::Param(code)})
                             .Ok();
}

Lookup<std::int64_t> PostgresAccountStore::PasswordResetRequested(std::int64_t userId) {
    // Missing means no reset is pending; ResetPassword treats only Failed as an error.
    return WithConnection(Lookup<std::int64_t>{}, [&](PostgresConnection& connection) {
        return LookupOne<std::int64_t>(
            connection.Read("SELECT requested FROM password_resets WHERE user_id = $1",
                            {P::Param(userId)}),
            [](const PostgresResult& row) { return row.Integer(0, 0); });
    });
}

Lookup<PendingReset> PostgresAccountStore::FindPasswordReset(std::string_view code) {
    return WithConnection(Lookup<PendingReset>{}, [&](PostgresConnection& connection) {
        return LookupOne<PendingReset>(
            connection.Read(
                "SELECT user_id, sealed_password, requested FROM password_resets WHERE code = $1",
                {P::Param(code)}),
            [](const PostgresResult& row) {
                return PendingReset{row.Integer(0, 0), row.Bytes(0, 1), row.Integer(0, 2)};
            });
    });
}

bool PostgresAccountStore::ChangePassword(std::int64_t userId, std::string_view passwordHash) {
    // The pending reset is dropped in the same transaction, so an older mailed link cannot later
    // set its own password over this one.
    return WithConnection(false, [&](PostgresConnection& connection) {
        if (!connection.Begin()) {
            return false;
        }
        if (!connection
                 .Run("UPDATE accounts SET password_hash = $1 WHERE user_id = $2",
                      {P::Param(passwordHash), P::Param(userId)})
                 .Ok() ||
            !connection.Run("DELETE FROM password_resets WHERE user_id = $1", {P::Param(userId)})
                 .Ok() ||
            !connection.Commit()) {
            connection.Rollback();
            return false;
        }
        return true;
    });
}

AccountStore::ConfirmStatus PostgresAccountStore::ConfirmPasswordReset(std::string_view code,
                                                                       std::int64_t now,
                                                                       std::int64_t maxAgeSeconds) {
    return WithConnection(ConfirmStatus::Failed, [&](PostgresConnection& connection) {
        if (!connection.Begin()) {
            return ConfirmStatus::Failed;
        }
        // FOR UPDATE makes two confirmations of one code run one after the other. The second then
        // finds the row gone and gets Unknown.
        const PostgresResult pending = connection.Run(
            "SELECT user_id, password_hash, requested FROM password_resets WHERE code = $1 "
            "FOR UPDATE",
            {P::Param(code)});
        if (!pending.Ok() || pending.Rows() != 1) {
            connection.Rollback();
            return pending.Ok() ? ConfirmStatus::Unknown : ConfirmStatus::Failed;
        }
        const std::int64_t userId = pending.Integer(0, 0);
        const std::string passwordHash = pending.Bytes(0, 1);
        // With the request at 1000 and a maxAgeSeconds of 172800, a confirmation at 100000 (age
        // 99000) is accepted and one at 200000 (age 199000) is Expired. A request time in the
        // future also counts as expired.
        const std::int64_t age = now - pending.Integer(0, 2);
        const auto remove = [&] {
            return connection
                .Run("DELETE FROM password_resets WHERE user_id = $1", {P::Param(userId)})
                .Ok();
        };
        if (age < 0 || age > maxAgeSeconds) {
            // A stale code is used up as well, so it cannot be tried again later.
            const bool removed = remove() && connection.Commit();
            if (!removed) {
                connection.Rollback();
            }
            return removed ? ConfirmStatus::Expired : ConfirmStatus::Failed;
        }
        // The hash was computed when the reset was asked for, so confirming only copies it into
        // the account.
        if (!connection
                 .Run("UPDATE accounts SET password_hash = $1 WHERE user_id = $2",
                      {P::Param(passwordHash), P::Param(userId)})
                 .Ok() ||
            !remove() || !connection.Commit()) {
            connection.Rollback();
            return ConfirmStatus::Failed;
        }
        return ConfirmStatus::Confirmed;
    });
}

bool PostgresAccountStore::StoreKeyboardImage(std::string_view name, std::int64_t userId,
                                              std::int64_t computerId, std::string_view xml,
                                              std::int64_t now, int keepPerAccount) {
    return WithConnection(false, [&](PostgresConnection& connection) {
        if (!connection.Begin()) {
            return false;
        }
        // The insert and the pruning share one transaction. The delete keeps the keepPerAccount
        // highest image ids of the user, the new one included; with 5 kept, a sixth upload removes
        // the lowest id.
        const bool stored =
            connection
                .Run(
                    "INSERT INTO keyboard_images (name, user_id, computer_id, xml, created) "
                    "VALUES ($1, $2, $3, $4, $5)",
                    {P::Param(name), P::Param(userId), P::Param(computerId), P::Param(xml),
                     P::Param(now)})
                .Ok() &&
            connection
                .Run(
                    "DELETE FROM keyboard_images WHERE user_id = $1 AND image_id NOT IN "
                    "(SELECT image_id FROM keyboard_images WHERE user_id = $1 "
                    "ORDER BY image_id DESC LIMIT $2)",
                    {P::Param(userId), P::Param(static_cast<std::int64_t>(keepPerAccount))})
                .Ok() &&
            connection.Commit();
        if (!stored) {
            connection.Rollback();
        }
        return stored;
    });
}

Lookup<std::string> PostgresAccountStore::KeyboardImageXml(std::string_view name) {
    // The lookup is by name alone, with no user or computer in the query.
    return WithConnection(Lookup<std::string>{}, [&](PostgresConnection& connection) {
        return LookupOne<std::string>(
            connection.Read("SELECT xml FROM keyboard_images WHERE name = $1", {P::Param(name)}),
            [](const PostgresResult& row) { return row.Bytes(0, 0); });
    });
}
