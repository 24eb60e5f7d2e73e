#pragma once

#include <string>

#include "PostgresConnection.h"

// The server's tables in a PostgreSQL database: created when missing, and those of an earlier
// server brought up to date, in one transaction that servers starting together take in turn.
class PostgresSchema {
public:
    static bool Apply(PostgresConnection& connection, std::string& error);
};
