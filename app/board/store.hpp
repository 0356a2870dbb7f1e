// The board's database: one schema and one set of statements, over SQLite (a file, the default)
// or PostgreSQL (several board processes on one server). Every value is a bound parameter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace kickback::board {

// The database cannot be reached or cannot store: the request is answered 503 and nothing is
// acknowledged.
struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Blob {
    std::vector<uint8_t> bytes;
};
using SqlValue = std::variant<std::monostate, int64_t, double, std::string, Blob>;
using SqlRow = std::vector<SqlValue>;

// One connection's statements, inside a transaction that Database::InTransaction opened.
class SqlSession {
public:
    virtual ~SqlSession() = default;
    // `sql` numbers its parameters $1, $2, ...
    virtual std::vector<SqlRow> Exec(const std::string& sql,
                                     const std::vector<SqlValue>& params = {}) = 0;
};

// Thrown by a session when a statement broke a unique key or lost a race with another
// transaction: the whole transaction is tried again.
struct RetryTransaction : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Database {
public:
    virtual ~Database() = default;
    // Runs `body` in a transaction and commits it; tries again on RetryTransaction and on a lost
    // connection (a few times, then StoreUnavailable).
    virtual void InTransaction(const std::function<void(SqlSession&)>& body) = 0;
    virtual bool Postgres() const = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is an SQLite file.
// StoreUnavailable when it cannot be opened.
std::unique_ptr<Database> OpenDatabase(const std::string& where);
std::unique_ptr<Database> OpenSqlite(const std::string& path);
std::unique_ptr<Database> OpenPostgres(const std::string& url);

struct Entry {
    int64_t rank = 0;
    std::optional<std::string> name;
    double score = 0;
    bool you = false;
};

struct Standing {
    std::optional<int64_t> rank;  // nothing: no entry
    int64_t of = 0;
    double best = 0;  // the install's entry's metres
};

struct NewRun {
    int32_t day = 0;
    std::string install;
    std::optional<std::string> name;
    double score = 0;
    uint32_t frames = 0;
    std::string hash;
    std::string code;
    std::vector<uint8_t> replay;  // with its track
};

enum class Seen {
    New,    // neither this run nor its hash is on the day's board
    Same,   // this install's entry is this very run
    Taken,  // this very run is another install's entry
};

class Board {
public:
    explicit Board(std::unique_ptr<Database> db);
    // Applies the numbered migrations not yet applied.
    void Migrate();
    // Before playing: has this run been seen that day?
    Seen Look(int32_t day, const std::string& install, const std::string& hash, Standing& out);
    // Keeps the run when it is the install's first or better than its entry; the standing after.
    // Seen::Taken when the run is another install's.
    Seen Keep(const NewRun& run, Standing& out);
    // The name an install's entry shows, when it has one that day.
    void Rename(int32_t day, const std::string& install, const std::string& name);
    std::vector<Entry> Top(int32_t day, int n, int64_t& of);
    std::vector<Entry> Around(int32_t day, const std::string& install, int reach, Standing& you);
    std::optional<std::vector<uint8_t>> Best(int32_t day);

private:
    std::unique_ptr<Database> db_;
};

}  // namespace kickback::board
