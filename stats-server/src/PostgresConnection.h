#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "PostgresResult.h"

struct pg_conn;

// One connection to a PostgreSQL server, closed with the object. Each statement is prepared
// on its first use and kept for the connection's life. Not for two threads at once.
class PostgresConnection {
public:
    // A statement's parameter: a number as text, or a text as the bytes it is, for a bytea
    // column, so that no byte is taken for the end of the text or checked as UTF-8.
    struct Parameter {
        std::string value;
        bool bytes = false;
    };

    // A session waits at most this long for a statement, and for a lock within it, so that a
    // database held up by another session fails a request instead of holding every one.
    static constexpr int kStatementTimeoutMs = 5000;
    static constexpr int kLockTimeoutMs = 2000;

    PostgresConnection() = default;
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // `url`: postgresql://user@host:port/database?options (libpq's connection URI).
    bool Connect(const std::string& url, std::string& error);
    // False once the server has gone away, or while a transaction is left open; such a
    // connection is not used again.
    bool IsUsable() const;
    // Usable, and the server has not ended the session while it sat idle (as on the database
    // server's restart): looks at what arrived meanwhile, without a trip to the server.
    bool IsStillConnected();

    // Runs `sql` with its $1, $2... taken from `parameters`. Outside a transaction it may
    // have committed once sent.
    PostgresResult Run(std::string_view sql, std::initializer_list<Parameter> parameters = {});
    // The same for a statement that changes nothing.
    PostgresResult Read(std::string_view sql, std::initializer_list<Parameter> parameters = {});
    // Runs one or more commands without parameters (the schema).
    bool Execute(std::string_view sql);
    bool Begin();
    bool Commit();
    void Rollback();
    std::string LastError() const;

    // Starts an operation's account of what it may have committed; see LostBeforeCommit.
    void StartOperation() { mayHaveCommitted_ = false; }
    // The connection broke before anything since StartOperation could have been committed:
    // the operation is safe to run again on another connection.
    bool LostBeforeCommit() const;

    static Parameter Param(std::int64_t value) { return {std::to_string(value), false}; }
    // The shortest text that reads back as exactly `value`.
    static Parameter Param(double value);
    static Parameter Param(std::string_view text) { return {std::string(text), true}; }

private:
    PostgresResult Send(std::string_view sql, std::initializer_list<Parameter> parameters);
    void NoteWrite();

    pg_conn* connection_ = nullptr;
    std::unordered_map<std::string, std::string> prepared_;  // statement text -> its name
    bool mayHaveCommitted_ = false;
};
