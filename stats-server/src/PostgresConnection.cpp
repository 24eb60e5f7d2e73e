/*
 * Wraps one libpq session. Send prepares each distinct statement text once under a generated name
 * and then executes it, and Run and Read both go through it. Run, Execute and Commit set
 * mayHaveCommitted_ when what they send could commit, and StartOperation clears it.
 * LostBeforeCommit joins that flag with a broken status to tell whether an operation may be
 * repeated on another connection.
 */
#include "PostgresConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <charconv>
#include <vector>

PostgresConnection::~PostgresConnection() {
    PQfinish(connection_);
}

bool PostgresConnection::Connect(const std::string& url, std::string& error) {
    // Reconnecting closes the earlier session and forgets its prepared names, which existed only
    // on that session.
    PQfinish(connection_);
    prepared_.clear();
    connection_ = PQconnectdb(url.c_str());
    // Notices ("already exists, skipping") are for a person at a prompt, not for the log.
    const std::string settings = "SET statement_timeout = " + std::to_string(kStatementTimeoutMs) +
                                 "; SET lock_timeout = " + std::to_string(kLockTimeoutMs) +
                                 "; SET client_min_messages = warning";
    // A session that connects but rejects the settings is dropped too, so a successful Connect
    // always has the time-outs. PQconnectdb gives null only when out of memory.
    if (PQstatus(connection_) != CONNECTION_OK ||
        !PostgresResult(PQexec(connection_, settings.c_str())).Ok()) {
        error = connection_ != nullptr ? PQerrorMessage(connection_) : "out of memory";
        while (!error.empty() && error.back() == '\n') {
            error.pop_back();
        }
        PQfinish(connection_);
        connection_ = nullptr;
        return false;
    }
    return true;
}

bool PostgresConnection::IsUsable() const {
    return connection_ != nullptr && PQstatus(connection_) == CONNECTION_OK &&
           PQtransactionStatus(connection_) == PQTRANS_IDLE;
}

bool PostgresConnection::IsStillConnected() {
    if (!IsUsable()) {
        return false;
    }
    // An idle session gets nothing but the server's farewell and the end of the stream, or
    // now and then a notice; reading to the end of what is there finds the end.
    pollfd socket = {PQsocket(connection_), POLLIN, 0};
    // A zero time-out makes poll look without waiting. PQconsumeInput gives 0 on a read error or
    // at the end of the stream, and may mark the status bad, which the last check sees.
    while (::poll(&socket, 1, 0) > 0) {
        if (PQconsumeInput(connection_) == 0) {
            return false;
        }
    }
    return PQstatus(connection_) == CONNECTION_OK;
}

PostgresConnection::Parameter PostgresConnection::Param(double value) {
    char text[64] = {};
    // Without a format, to_chars writes the shortest text that reads back as the same double, as
    // "0.1" for 0.1.
    const auto done = std::to_chars(text, text + sizeof text, value);
    return {std::string(text, done.ptr), false};
}

void PostgresConnection::NoteWrite() {
    // Inside a transaction nothing commits until Commit, which sets the mark itself.
    if (PQtransactionStatus(connection_) == PQTRANS_IDLE) {
        mayHaveCommitted_ = true;
    }
}

PostgresResult PostgresConnection::Run(std::string_view sql,
                                       std::initializer_list<Parameter> parameters) {
    if (connection_ != nullptr) {
        NoteWrite();
    }
    return Send(sql, parameters);
}

PostgresResult PostgresConnection::Read(std::string_view sql,
                                        std::initializer_list<Parameter> parameters) {
    return Send(sql, parameters);
}

PostgresResult PostgresConnection::Send(std::string_view sql,
                                        std::initializer_list<Parameter> parameters) {
    if (connection_ == nullptr) {
        return PostgresResult();
    }
    // Names run k1, k2 and so on, because size() already counts the new entry. A failed prepare
    // drops the entry, so the statement is prepared again at its next use.
    auto [entry, added] = prepared_.try_emplace(std::string(sql));
    if (added) {
        entry->second = "k" + std::to_string(prepared_.size());
        PostgresResult prepared(
            PQprepare(connection_, entry->second.c_str(), entry->first.c_str(), 0, nullptr));
        if (!prepared.Ok()) {
            prepared_.erase(entry);
            return prepared;
        }
    }
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Parameter& parameter : parameters) {
        values.push_back(parameter.value.c_str());
        lengths.push_back(static_cast<int>(parameter.value.size()));
        // Format 1 sends a value's bytes with its length, so zero bytes pass through; format 0
        // sends text.
        formats.push_back(parameter.bytes ? 1 : 0);
    }
    return PostgresResult(PQexecPrepared(connection_, entry->second.c_str(),
                                         static_cast<int>(values.size()), values.data(),
                                         lengths.data(), formats.data(), 0));
}

bool PostgresConnection::Execute(std::string_view sql) {
    if (connection_ == nullptr) {
        return false;
    }
    NoteWrite();
    const std::string text(sql);
    return PostgresResult(PQexec(connection_, text.c_str())).Ok();
}

bool PostgresConnection::Begin() {
    return connection_ != nullptr && PostgresResult(PQexec(connection_, "BEGIN")).Ok();
}

bool PostgresConnection::Commit() {
    if (connection_ == nullptr) {
        return false;
    }
    // Marked before sending: if the answer to COMMIT is lost, the server may still have committed,
    // so the operation must not be repeated.
    mayHaveCommitted_ = true;
    return PostgresResult(PQexec(connection_, "COMMIT")).Ok();
}

void PostgresConnection::Rollback() {
    if (connection_ != nullptr) {
        PQclear(PQexec(connection_, "ROLLBACK"));
    }
}

bool PostgresConnection::LostBeforeCommit() const {
    return connection_ != nullptr && PQstatus(connection_) == CONNECTION_BAD && !mayHaveCommitted_;
}

std::string PostgresConnection::LastError() const {
    return connection_ != nullptr ? PQerrorMessage(connection_) : "not connected";
}
