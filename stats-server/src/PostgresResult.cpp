/*
 * Owns one libpq result and frees it on destruction. Moves hand the pointer over and leave the
 * source null, so each result is cleared once. The accessors read each value as text and convert
 * it to the asked type.
 */
#include "PostgresResult.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

PostgresResult::~PostgresResult() {
    PQclear(result_);
}

PostgresResult::PostgresResult(PostgresResult&& other) noexcept
    : result_(std::exchange(other.result_, nullptr)) {}

PostgresResult& PostgresResult::operator=(PostgresResult&& other) noexcept {
    if (this != &other) {
        PQclear(result_);
        result_ = std::exchange(other.result_, nullptr);
    }
    return *this;
}

bool PostgresResult::Ok() const {
    const ExecStatusType status = PQresultStatus(result_);
    // A null result, as after a lost connection, is never Ok, and Rows then gives 0, so row loops
    // do nothing after a failure.
    return result_ != nullptr && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
}

int PostgresResult::Rows() const {
    return Ok() ? PQntuples(result_) : 0;
}

std::int64_t PostgresResult::Integer(int row, int column) const {
    const char* text = PQgetvalue(result_, row, column);
    std::int64_t value = 0;
    // Text that is not a number, such as the empty text libpq gives for NULL, leaves the value 0.
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

double PostgresResult::Real(int row, int column) const {
    return std::strtod(PQgetvalue(result_, row, column), nullptr);
}

std::string PostgresResult::Bytes(int row, int column) const {
    // bytea comes as text in its hex form: a backslash and "x", then two hex digits a byte.
    const std::string_view text(PQgetvalue(result_, row, column),
                                static_cast<std::size_t>(PQgetlength(result_, row, column)));
    std::string bytes;
    // Text without the hex prefix gives no bytes.
    if (!text.starts_with("\\x")) {
        return bytes;
    }
    // Example: "\x4142" has length 6, so (6 - 2) / 2 = 2 bytes, 0x41 and 0x42, which are "AB".
    bytes.resize((text.size() - 2) / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned value = 0;
        std::from_chars(text.data() + 2 + 2 * i, text.data() + 4 + 2 * i, value, 16);
        bytes[i] = static_cast<char>(value);
    }
    return bytes;
}

bool PostgresResult::IsNull(int row, int column) const {
    return PQgetisnull(result_, row, column) == 1;
}

std::string PostgresResult::Error() const {
    return result_ != nullptr ? PQresultErrorMessage(result_) : "no answer from the database";
}
