#include "SqliteAccountStore.h"

namespace {

// Account names compare case-insensitively through their column collation, so "Bob" and "bob"
// clash and either finds the other. Computer names compare exactly. password_resets is keyed by
// user_id, so an account has at most one pending reset. The total_keys index serves the rank count
// in StandingWith.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    user_id       INTEGER PRIMARY KEY AUTOINCREMENT,
    name          TEXT    NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT    NOT NULL,
    email         TEXT    NOT NULL,
    total_keys    INTEGER NOT NULL DEFAULT 0,
    total_clicks  INTEGER NOT NULL DEFAULT 0,
    total_miles   REAL    NOT NULL DEFAULT 0,
    created       INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS accounts_by_keys ON accounts (total_keys);
CREATE TABLE IF NOT EXISTS computers (
    computer_id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id     INTEGER NOT NULL REFERENCES accounts (user_id),
    name        TEXT    NOT NULL,
    token       TEXT    NOT NULL,
    last_skeld  INTEGER NOT NULL DEFAULT 0,
    skelds      INTEGER NOT NULL DEFAULT 0,
    UNIQUE (user_id, name)
);
CREATE TABLE IF NOT EXISTS password_resets (
    user_id       INTEGER PRIMARY KEY REFERENCES accounts (user_id),
    code          TEXT    NOT NULL UNIQUE,
    password_hash TEXT    NOT NULL,
    requested     INTEGER NOT NULL,
    sealed_password TEXT  NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS keyboard_images (
    name        TEXT    PRIMARY KEY,
    user_id     INTEGER NOT NULL REFERENCES accounts (user_id),
    computer_id INTEGER NOT NULL REFERENCES computers (computer_id),
    xml         TEXT    NOT NULL,
    created     INTEGER NOT NULL
);
PRAGMA user_version = 1;
)sql";

// The trailing space lets a WHERE clause be appended. The column order is the one ReadAccount
// reads, indices 0 to 6.
constexpr std::string_view kAccountColumns =
    "SELECT user_id, name, password_hash, email, total_keys, total_clicks, total_miles "
    "FROM accounts ";

// The computer name is the first placeholder, in the ON clause, so it binds as 1 and the appended
// user id as 2. Because the name test sits in the join condition, an account without that computer
// still yields its row, with NULL computer columns.
constexpr std::string_view kAccountWithComputer =
    "SELECT a.user_id, a.name, a.password_hash, a.email, a.total_keys, a.total_clicks, "
    "a.total_miles, c.computer_id, c.name, c.token, c.last_skeld "
    "FROM accounts AS a LEFT JOIN computers AS c ON c.user_id = a.user_id AND c.name = ? ";

// Also reads the joined query, whose first seven columns match kAccountColumns.
Account ReadAccount(const SqliteStatement& row) {
    return {row.ColumnInteger(0), row.ColumnText(1),    row.ColumnText(2), row.ColumnText(3),
            row.ColumnInteger(4), row.ColumnInteger(5), row.ColumnReal(6)};
}

// Reads at most the first row. Row gives Found with the read value, Done gives Missing, and a
// failed step gives Failed with a default-constructed value.
template <typename T, typename Read>
Lookup<T> LookupOne(SqliteStatement& statement, Read read) {
    Lookup<T> found{LookupStatus::Failed, T{}};
    switch (statement.Step()) {
        case SqliteStatement::StepResult::Row:
            found = {LookupStatus::Found, read(statement)};
            break;
        case SqliteStatement::StepResult::Done:
            found = {LookupStatus::Missing, T{}};
            break;
        default:
            break;
    }
    // A reused statement must not keep its read open.
    statement.Reset();
    return found;
}

}  // namespace

// Locks are taken writer first, then reader. The reader is opened only after the schema exists, so
// its lookups never meet missing tables.
bool SqliteAccountStore::Open(const std::filesystem::path& file, std::string& error) {
    std::scoped_lock lock(mutex_);
    if (!database_.Open(file, error)) {
        return false;
    }
    // Write-ahead logging: readers never wait for a writer, and a crash mid-write leaves the
    // last committed state.
    // FULL: a commit returns only once the log is on disk, so an accepted skeld survives a
    // power cut too, not only a crash of the server.
    if (!database_.Execute("PRAGMA journal_mode = WAL") ||
        !database_.Execute("PRAGMA synchronous = FULL") ||
        !database_.Execute("PRAGMA foreign_keys = ON") || !database_.Execute(kSchema) ||
        !AddSealedPasswordColumn()) {
        error = database_.LastError();
        return false;
    }
    // Lookups read through a connection of their own, so that they never wait for a commit.
    std::scoped_lock readLock(readMutex_);
    return reader_.Open(file, error);
}

bool SqliteAccountStore::AddSealedPasswordColumn() {
    // Databases made before pending passwords were kept sealed lack the column.
    auto column = database_.Prepare(
        "SELECT 1 FROM pragma_table_info('password_resets') WHERE name = 'sealed_password'");
    switch (column.Step()) {
        case SqliteStatement::StepResult::Row:
            return true;
        case SqliteStatement::StepResult::Done:
            break;
        default:
            return false;
    }
    column.Reset();
    return database_.Execute(
        "ALTER TABLE password_resets ADD COLUMN sealed_password TEXT NOT NULL DEFAULT ''");
}

Lookup<Account> SqliteAccountStore::FindAccount(std::int64_t userId) {
    std::scoped_lock lock(readMutex_);
    auto& statement = reader_.Reused(std::string(kAccountColumns) + "WHERE user_id = ?");
    statement.Bind(1, userId);
    return LookupOne<Account>(statement, ReadAccount);
}

// Matches names case-insensitively through the column's NOCASE collation.
Lookup<Account> SqliteAccountStore::FindAccountByName(std::string_view name) {
    std::scoped_lock lock(readMutex_);
    auto statement = reader_.Prepare(std::string(kAccountColumns) + "WHERE name = ?");
    statement.Bind(1, name);
    return LookupOne<Account>(statement, ReadAccount);
}

Lookup<Computer> SqliteAccountStore::FindComputer(std::int64_t userId, std::string_view name) {
    std::scoped_lock lock(readMutex_);
    auto& statement = reader_.Reused(
        "SELECT computer_id, user_id, name, token, last_skeld FROM computers "
        "WHERE user_id = ? AND name = ?");
    statement.Bind(1, userId).Bind(2, name);
    return LookupOne<Computer>(statement, [](const SqliteStatement& row) {
        return Computer{row.ColumnInteger(0), row.ColumnInteger(1), row.ColumnText(2),
                        row.ColumnText(3), row.ColumnInteger(4)};
    });
}

Lookup<AccountWithComputer> SqliteAccountStore::FindAccountWithComputer(std::int64_t userId,
                                                                        std::string_view computer) {
    std::scoped_lock lock(readMutex_);
    auto& statement = reader_.Reused(std::string(kAccountWithComputer) + "WHERE a.user_id = ?");
    // Binding order follows placeholder order in the text, computer first; see
    // kAccountWithComputer.
    statement.Bind(1, computer).Bind(2, userId);
    return LookupOne<AccountWithComputer>(statement, [](const SqliteStatement& row) {
        // NULL in computer_id marks a missing computer. The computer's user id is taken from the
        // account column, which the join makes equal.
        return AccountWithComputer{ReadAccount(row),
                                   !row.IsNull(7),
                                   {row.ColumnInteger(7), row.ColumnInteger(0), row.ColumnText(8),
                                    row.ColumnText(9), row.ColumnInteger(10)}};
    });
}

// Collects every row in computer_id order, which is the order the computers were added. An unknown
// user or one with no computers gives Found with an empty list.
Lookup<std::vector<std::string>> SqliteAccountStore::ComputerNames(std::int64_t userId) {
    std::scoped_lock lock(readMutex_);
    auto statement =
        reader_.Prepare("SELECT name FROM computers WHERE user_id = ? ORDER BY computer_id");
    statement.Bind(1, userId);
    Lookup<std::vector<std::string>> names{LookupStatus::Found, {}};
    SqliteStatement::StepResult step;
    while ((step = statement.Step()) == SqliteStatement::StepResult::Row) {
        names.value.push_back(statement.ColumnText(0));
    }
    // A failed step discards the partial list and returns a default Lookup.
    if (step == SqliteStatement::StepResult::Failed) {
        return {};
    }
    return names;
}

Lookup<Standing> SqliteAccountStore::StandingOf(std::int64_t userId) {
    std::scoped_lock lock(readMutex_);
    return StandingWith(reader_, userId);
}

// Takes a connection so the skeld commit can read totals inside its own uncommitted transaction.
// Rank is one more than the number of accounts with strictly more keys, so ties share a rank: with
// 50, 30, 30 and 10 keys, both 30s rank 2 and the 10 ranks 4. The last column is the number of
// accounts.
Lookup<Standing> SqliteAccountStore::StandingWith(SqliteDatabase& connection, std::int64_t userId) {
    auto& totals = connection.Reused(
        "SELECT total_keys, total_clicks, total_miles, "
        "(SELECT COUNT(*) FROM accounts AS other WHERE other.total_keys > mine.total_keys), "
        "(SELECT COUNT(*) FROM accounts) "
        "FROM accounts AS mine WHERE user_id = ?");
    totals.Bind(1, userId);
    return LookupOne<Standing>(totals, [](const SqliteStatement& row) {
        return Standing{row.ColumnInteger(0), row.ColumnInteger(1), row.ColumnReal(2),
                        row.ColumnInteger(3) + 1, row.ColumnInteger(4)};
    });
}

AccountStore::Registration SqliteAccountStore::Register(std::string_view name,
                                                        std::string_view passwordHash,
                                                        std::string_view email,
                                                        std::string_view computer,
                                                        std::string_view token, std::int64_t now) {
    std::scoped_lock lock(mutex_);
    // IMMEDIATE takes the write lock at once, so no other connection can add the same name between
    // the check and the insert.
    if (!database_.Execute("BEGIN IMMEDIATE")) {
        return {};
    }
    auto taken = database_.Prepare("SELECT 1 FROM accounts WHERE name = ?");
    taken.Bind(1, name);
    const auto existing = taken.Step();
    // Row means the name is taken case-insensitively. A failed step gives Failed. Either way the
    // transaction is dropped.
    if (existing != SqliteStatement::StepResult::Done) {
        Rollback();
        return {existing == SqliteStatement::StepResult::Row ? AddStatus::NameTaken
                                                             : AddStatus::Failed};
    }
    auto account = database_.Prepare(
        "INSERT INTO accounts (name, password_hash, email, created) VALUES (?, ?, ?, ?)");
    account.Bind(1, name).Bind(2, passwordHash).Bind(3, email).Bind(4, now);
    if (!account.Run()) {
        Rollback();
        return {};
    }
    // The new account's id links its first computer. If that insert or the commit fails, the
    // account is rolled back too, so no account exists without a computer.
    const std::int64_t userId = database_.LastInsertId();
    auto first = database_.Prepare("INSERT INTO computers (user_id, name, token) VALUES (?, ?, ?)");
    first.Bind(1, userId).Bind(2, computer).Bind(3, token);
    if (!first.Run() || !Commit()) {
        Rollback();
        return {};
    }
    return {AddStatus::Added, userId};
}

AccountStore::AddStatus SqliteAccountStore::AddComputer(std::int64_t userId, std::string_view name,
                                                        std::string_view token) {
    std::scoped_lock lock(mutex_);
    if (!database_.Execute("BEGIN IMMEDIATE")) {
        return AddStatus::Failed;
    }
    // The pre-check tells NameTaken from Failed, which the UNIQUE (user_id, name) constraint alone
    // would not.
    auto taken = database_.Prepare("SELECT 1 FROM computers WHERE user_id = ? AND name = ?");
    taken.Bind(1, userId).Bind(2, name);
    const auto existing = taken.Step();
    if (existing != SqliteStatement::StepResult::Done) {
        Rollback();
        return existing == SqliteStatement::StepResult::Row ? AddStatus::NameTaken
                                                            : AddStatus::Failed;
    }
    auto insert =
        database_.Prepare("INSERT INTO computers (user_id, name, token) VALUES (?, ?, ?)");
    insert.Bind(1, userId).Bind(2, name).Bind(3, token);
    if (!insert.Run() || !Commit()) {
        Rollback();
        return AddStatus::Failed;
    }
    return AddStatus::Added;
}

// mine lives on this stack, and its pointer stays valid in queue_ because this thread does not
// return until done is set. Trace: A finds no commit and takes batch [A]. B and C queue while A
// commits and then wait. A marks A done and notifies. B finds committing_ false and commits [B,
// C]. C wakes to done and returns without committing.
AccountStore::SkeldOutcome SqliteAccountStore::ApplySkeld(const SkeldUpload& upload) {
    // Skelds that come while another batch is being committed wait and then go in together:
    // one transaction and one sync of the log for all of them, instead of one each. Whoever
    // finds no commit running commits what is queued, its own skeld among them; every skeld
    // is answered only once its batch is durable.
    QueuedSkeld mine{&upload, {}, false};
    std::unique_lock lock(queueMutex_);
    queue_.push_back(&mine);
    while (!mine.done) {
        // The loop rechecks after each wake, for spurious wakeups and for a skeld that arrived
        // after the running batch was taken.
        if (committing_) {
            committed_.wait(lock);
            continue;
        }
        // Set under the lock before unlocking, so no second commit starts in parallel. Whenever
        // committing_ is false and mine is not done, mine is still in queue_, so the batch taken
        // here includes it.
        committing_ = true;
        std::vector<QueuedSkeld*> batch;
        batch.swap(queue_);
        // Unlocking lets new skelds queue during the commit; they form the next batch.
        lock.unlock();
        CommitSkelds(batch);
        lock.lock();
        committing_ = false;
        for (QueuedSkeld* skeld : batch) {
            skeld->done = true;
        }
        // notify_all wakes every waiter whose skeld was in the batch, and lets one of the rest
        // become the next committer.
        committed_.notify_all();
    }
    return mine.outcome;
}

// Skelds run in queue order inside one transaction, so each sees the earlier ones' effects. A
// second skeld from the same computer sees the new token and is refused. A failed BEGIN skips the
// loop and leads straight to the rollback.
void SqliteAccountStore::CommitSkelds(const std::vector<QueuedSkeld*>& batch) {
    std::scoped_lock lock(mutex_);
    bool ok = database_.Execute("BEGIN IMMEDIATE");
    for (QueuedSkeld* skeld : batch) {
        if (!ok) {
            break;
        }
        skeld->outcome = SkeldInTransaction(*skeld->upload);
        // WrongToken and Throttled leave the batch going. The first Failed stops it, and the whole
        // batch is rolled back.
        ok = skeld->outcome.status != SkeldStatus::Failed;
    }
    if (ok && Commit()) {
        return;
    }
    // Nothing of the batch was stored: its clients keep their tokens and send again.
    Rollback();
    for (QueuedSkeld* skeld : batch) {
        // Skelds counted before the failure in the same batch lose their outcome too, since their
        // changes were rolled back with it.
        skeld->outcome = {};
    }
}

AccountStore::SkeldOutcome SqliteAccountStore::SkeldInTransaction(const SkeldUpload& upload) {
    // The token check, the totals and the new token belong together: of two skelds showing
    // the same token only the first is counted.
    auto& computer =
        database_.Reused("SELECT user_id, token, last_skeld FROM computers WHERE computer_id = ?");
    computer.Bind(1, upload.computerId);
    // An unknown computer id gives the default outcome.
    if (computer.Step() != SqliteStatement::StepResult::Row) {
        computer.Reset();
        return {};
    }
    // Columns are copied out before Reset, which ends the row they belong to.
    const std::int64_t userId = computer.ColumnInteger(0);
    const bool tokenMatches = computer.ColumnText(1) == upload.token;
    const std::int64_t lastSkeld = computer.ColumnInteger(2);
    computer.Reset();
    if (!tokenMatches) {
        return {SkeldStatus::WrongToken, {}};
    }
    // A throttle of 0 turns the check off. A last_skeld of 0 means the computer never sent one. A
    // negative elapsed time, as after a clock step back, is not throttled. With a 60-second
    // throttle and a last skeld at 1000, a skeld at 1030 is Throttled and one at 1060 goes
    // through.
    const std::int64_t elapsed = upload.now - lastSkeld;
    if (upload.throttleSeconds > 0 && lastSkeld != 0 && elapsed >= 0 &&
        elapsed < upload.throttleSeconds) {
        return {SkeldStatus::Throttled, {}};
    }
    auto& totals = database_.Reused(
        "UPDATE accounts SET total_keys = total_keys + ?, total_clicks = total_clicks + ?, "
        "total_miles = total_miles + ? WHERE user_id = ?");
    totals.Bind(1, upload.keys).Bind(2, upload.clicks).Bind(3, upload.miles).Bind(4, userId);
    auto& token = database_.Reused(
        "UPDATE computers SET token = ?, last_skeld = ?, skelds = skelds + 1 "
        "WHERE computer_id = ?");
    token.Bind(1, upload.newToken).Bind(2, upload.now).Bind(3, upload.computerId);
    // A failure here returns the default outcome. CommitSkelds rolls back the batch when that
    // outcome is Failed, so the totals and the token change together.
    if (!totals.Run() || !token.Run()) {
        return {};
    }
    // Read through the writer so the standing includes this skeld. The reader sees only committed
    // data.
    const Lookup<Standing> standing = StandingWith(database_, userId);
    if (!standing.Found()) {
        return {};
    }
    return {SkeldStatus::Accepted, standing.value};
}

bool SqliteAccountStore::ReplaceToken(std::int64_t computerId, std::string_view token) {
    std::scoped_lock lock(mutex_);
    auto statement = database_.Prepare("UPDATE computers SET token = ? WHERE computer_id = ?");
    statement.Bind(1, token).Bind(2, computerId);
    return statement.Run();
}

// Because user_id is the key, a new request replaces the pending one for that account, and the
// earlier code stops matching.
bool SqliteAccountStore::StorePasswordReset(std::int64_t userId, std::string_view code,
                                            std::string_view passwordHash,
                                            std::string_view sealedPassword, std::int64_t now) {
    std::scoped_lock lock(mutex_);
    auto statement = database_.Prepare(
        "INSERT OR REPLACE INTO password_resets "
        "(user_id, code, password_hash, requested, sealed_password) VALUES (?, ?, ?, ?, ?)");
    statement.Bind(1, userId)
        .Bind(2, code)
        .Bind(3, passwordHash)
        .Bind(4, now)
        .Bind(5, sealedPassword);
    return statement.Run();
}

// Deletes only when the code still matches, so withdrawing an old code leaves a newer request in
// place.
bool SqliteAccountStore::WithdrawPasswordReset(std::int64_t userId, std::string_view code) {
    std::scoped_lock lock(mutex_);
    auto statement =
        database_.Prepare("DELETE FROM password_resets WHERE user_id = ? AND code = ?");
    statement.Bind(1, userId).Bind(2, code);
    return statement.Run();
}

Lookup<std::int64_t> SqliteAccountStore::PasswordResetRequested(std::int64_t userId) {
    std::scoped_lock lock(readMutex_);
    auto statement = reader_.Prepare("SELECT requested FROM password_resets WHERE user_id = ?");
    statement.Bind(1, userId);
    return LookupOne<std::int64_t>(statement,
                                   [](const SqliteStatement& row) { return row.ColumnInteger(0); });
}

Lookup<PendingReset> SqliteAccountStore::FindPasswordReset(std::string_view code) {
    std::scoped_lock lock(readMutex_);
    auto statement = reader_.Prepare(
        "SELECT user_id, sealed_password, requested FROM password_resets WHERE code = ?");
    statement.Bind(1, code);
    return LookupOne<PendingReset>(statement, [](const SqliteStatement& row) {
        return PendingReset{row.ColumnInteger(0), row.ColumnText(1), row.ColumnInteger(2)};
    });
}

// Dropping the pending reset in the same transaction keeps an emailed code from later overwriting
// the new password.
bool SqliteAccountStore::ChangePassword(std::int64_t userId, std::string_view passwordHash) {
    std::scoped_lock lock(mutex_);
    if (!database_.Execute("BEGIN IMMEDIATE")) {
        return false;
    }
    auto update = database_.Prepare("UPDATE accounts SET password_hash = ? WHERE user_id = ?");
    update.Bind(1, passwordHash).Bind(2, userId);
    auto remove = database_.Prepare("DELETE FROM password_resets WHERE user_id = ?");
    remove.Bind(1, userId);
    if (!update.Run() || !remove.Run() || !Commit()) {
        Rollback();
        return false;
    }
    return true;
}

AccountStore::ConfirmStatus SqliteAccountStore::ConfirmPasswordReset(std::string_view code,
                                                                     std::int64_t now,
                                                                     std::int64_t maxAgeSeconds) {
    std::scoped_lock lock(mutex_);
    if (!database_.Execute("BEGIN IMMEDIATE")) {
        return ConfirmStatus::Failed;
    }
    auto pending = database_.Prepare(
        "SELECT user_id, password_hash, requested FROM password_resets WHERE code = ?");
    pending.Bind(1, code);
    const auto found = pending.Step();
    if (found != SqliteStatement::StepResult::Row) {
        Rollback();
        return found == SqliteStatement::StepResult::Done ? ConfirmStatus::Unknown
                                                          : ConfirmStatus::Failed;
    }
    const std::int64_t userId = pending.ColumnInteger(0);
    // Copied into a string before other statements run on this connection.
    const std::string passwordHash = pending.ColumnText(1);
    const std::int64_t age = now - pending.ColumnInteger(2);
    // Prepared before the age check so both the expiry path and the confirm path use up the code.
    auto remove = database_.Prepare("DELETE FROM password_resets WHERE user_id = ?");
    remove.Bind(1, userId);
    // An age equal to the limit is still accepted. With a limit of 3600 and a request at 1000,
    // confirming at 4600 succeeds and at 4601 expires. A request time in the future also counts as
    // expired.
    if (age < 0 || age > maxAgeSeconds) {
        // A stale code is used up as well, so it cannot be tried again later.
        const bool removed = remove.Run() && Commit();
        if (!removed) {
            Rollback();
        }
        // Expired only once the code's removal is committed; otherwise the code stays and the
        // result is Failed.
        return removed ? ConfirmStatus::Expired : ConfirmStatus::Failed;
    }
    auto update = database_.Prepare("UPDATE accounts SET password_hash = ? WHERE user_id = ?");
    update.Bind(1, passwordHash).Bind(2, userId);
    if (!update.Run() || !remove.Run() || !Commit()) {
        Rollback();
        return ConfirmStatus::Failed;
    }
    return ConfirmStatus::Confirmed;
}

bool SqliteAccountStore::StoreKeyboardImage(std::string_view name, std::int64_t userId,
                                            std::int64_t computerId, std::string_view xml,
                                            std::int64_t now, int keepPerAccount) {
    std::scoped_lock lock(mutex_);
    if (!database_.Execute("BEGIN IMMEDIATE")) {
        return false;
    }
    // A name already present breaks the name key, so the insert fails and nothing is stored.
    auto insert = database_.Prepare(
        "INSERT INTO keyboard_images (name, user_id, computer_id, xml, created) "
        "VALUES (?, ?, ?, ?, ?)");
    insert.Bind(1, name).Bind(2, userId).Bind(3, computerId).Bind(4, xml).Bind(5, now);
    // Keeps the account's keepPerAccount images with the highest rowids, the new one among them.
    // With a limit of 3 and three stored, the fourth insert deletes the oldest. Under SQLite's
    // LIMIT rules, 0 deletes them all, new one included, and a negative limit deletes none.
    auto prune = database_.Prepare(
        "DELETE FROM keyboard_images WHERE user_id = ?1 AND rowid NOT IN "
        "(SELECT rowid FROM keyboard_images WHERE user_id = ?1 ORDER BY rowid DESC LIMIT ?2)");
    prune.Bind(1, userId).Bind(2, static_cast<std::int64_t>(keepPerAccount));
    if (!insert.Run() || !prune.Run() || !Commit()) {
        Rollback();
        return false;
    }
    return true;
}

Lookup<std::string> SqliteAccountStore::KeyboardImageXml(std::string_view name) {
    std::scoped_lock lock(readMutex_);
    auto statement = reader_.Prepare("SELECT xml FROM keyboard_images WHERE name = ?");
    statement.Bind(1, name);
    return LookupOne<std::string>(statement,
                                  [](const SqliteStatement& row) { return row.ColumnText(0); });
}

// Callers hold mutex_ and have begun a transaction on database_.
bool SqliteAccountStore::Commit() {
    return database_.Execute("COMMIT");
}

// The result is ignored. Callers report failure on their own, and the error is still readable
// through LastError.
void SqliteAccountStore::Rollback() {
    database_.Execute("ROLLBACK");
}
