// The board on one SQLite file: one connection, one writer at a time, write-ahead log with
// full syncs, so that an acknowledged run is on the disk.
#include <sqlite3.h>

#include <mutex>

#include "app/board/store.hpp"

namespace kickback::board {

namespace {

// Keeps the result code beside the message, so that InTransaction can tell a busy database from
// other faults.
struct SqliteError : std::runtime_error {
    SqliteError(int c, const std::string& what) : std::runtime_error(what), code(c) {}
    int code;
};

class SqliteSession : public SqlSession {
public:
    explicit SqliteSession(sqlite3* db) : db_(db) {}

    // Runs the statements in `sql` one after another and gathers their rows in one list. The
    // parameters are bound from the first again for each statement.
    std::vector<SqlRow> Exec(const std::string& sql, const std::vector<SqlValue>& params) override {
        // $N as SQLite writes it, ?N.
        std::string text = sql;
        // SQLite would read $1 as a name and number it by first appearance, so "VALUES ($2, $1)"
        // would bind the wrong way round; ?N binds by number. The swap also reaches into quoted
        // text, so a literal must not hold $ before a digit.
        for (size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '$' && text[i + 1] >= '0' && text[i + 1] <= '9') text[i] = '?';
        std::vector<SqlRow> rows;
        const char* at = text.c_str();
        while (*at) {
            sqlite3_stmt* st = nullptr;
            const char* tail = nullptr;
            int rc = sqlite3_prepare_v2(db_, at, -1, &st, &tail);
            if (rc != SQLITE_OK) Fail(rc);
            // Moved on before the `continue` below, or trailing space would be prepared again
            // without end.
            at = tail;
            if (!st) continue;  // only space or a comment was left
            // Finalizes the statement on the way out through Fail as well; Fail has copied the
            // message by then.
            struct Finalize {
                sqlite3_stmt* st;
                ~Finalize() { sqlite3_finalize(st); }
            } finalize{st};
            // This is the highest ?N in the statement. Values beyond it are ignored, and a
            // parameter without a value stays NULL.
            const int wanted = sqlite3_bind_parameter_count(st);
            for (int i = 0; i < wanted && i < static_cast<int>(params.size()); ++i) {
                const SqlValue& v = params[static_cast<size_t>(i)];
                if (auto* n = std::get_if<int64_t>(&v))
                    rc = sqlite3_bind_int64(st, i + 1, *n);
                else if (auto* d = std::get_if<double>(&v))
                    rc = sqlite3_bind_double(st, i + 1, *d);
                else if (auto* s = std::get_if<std::string>(&v))
                    rc = sqlite3_bind_text(st, i + 1, s->data(), static_cast<int>(s->size()),
                                           SQLITE_TRANSIENT);
                else if (auto* b = std::get_if<Blob>(&v))
                    rc = sqlite3_bind_blob(st, i + 1, b->bytes.data(),
                                           static_cast<int>(b->bytes.size()), SQLITE_TRANSIENT);
                else
                    rc = sqlite3_bind_null(st, i + 1);
                if (rc != SQLITE_OK) Fail(rc);
            }
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                SqlRow row;
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    switch (sqlite3_column_type(st, c)) {
                        case SQLITE_INTEGER:
                            row.emplace_back(sqlite3_column_int64(st, c));
                            break;
                        case SQLITE_FLOAT:
                            row.emplace_back(sqlite3_column_double(st, c));
                            break;
                        case SQLITE_TEXT:
                            row.emplace_back(std::string(
                                reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                static_cast<size_t>(sqlite3_column_bytes(st, c))));
                            break;
                        case SQLITE_BLOB: {
                            const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, c));
                            Blob b;
                            // SQLite gives a null pointer for a zero-length blob; the count is
                            // then 0 and the range empty.
                            b.bytes.assign(p, p + sqlite3_column_bytes(st, c));
                            row.emplace_back(std::move(b));
                            break;
                        }
                        default:
                            row.emplace_back(std::monostate{});
                            break;
                    }
                }
                rows.push_back(std::move(row));
            }
            // The loop also ends on an error, so anything but SQLITE_DONE is a failed statement.
            if (rc != SQLITE_DONE) Fail(rc);
        }
        return rows;
    }

    [[noreturn]] void Fail(int rc) {
        // Extended codes keep the primary one in the low byte: SQLITE_CONSTRAINT_UNIQUE is 2067,
        // and 2067 & 0xFF is 19, SQLITE_CONSTRAINT. A broken constraint of whatever kind asks for
        // the transaction to be run again.
        const int primary = rc & 0xFF;
        if (primary == SQLITE_CONSTRAINT) throw RetryTransaction(sqlite3_errmsg(db_));
        throw SqliteError(rc, sqlite3_errmsg(db_));
    }

private:
    sqlite3* db_;
};

// Shares one connection between threads: the mutex is held for a whole transaction, so
// transactions in this process run one after another.
class SqliteDatabase : public Database {
public:
    explicit SqliteDatabase(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still yields a handle, which carries the message and has to be
            // closed. It is null when SQLite had no memory for one, and closing null does nothing.
            std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            throw StoreUnavailable("cannot open " + path + ": " + why);
        }
        // Waits up to 5000 ms for another connection's lock before a statement reports
        // SQLITE_BUSY.
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_extended_result_codes(db_, 1);
        try {
            SqliteSession s(db_);
            s.Exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", {});
        } catch (const std::exception& e) {
            // The destructor does not run when the constructor throws, so the handle is closed
            // here.
            sqlite3_close(db_);
            throw StoreUnavailable(path + ": " + e.what());
        }
    }
    ~SqliteDatabase() override { sqlite3_close(db_); }

    bool Postgres() const override { return false; }

    // Gives `body` up to five tries, so it must be fit to run again from its start. It must not
    // call InTransaction on this database: the mutex is not recursive and would deadlock.
    void InTransaction(const std::function<void(SqlSession&)>& body) override {
        std::lock_guard lock(mutex_);
        SqliteSession s(db_);
        for (int attempt = 0;; ++attempt) {
            try {
                // Takes the write lock at the start, so waiting for another writer happens here
                // and not halfway through `body`, when a read turns into a write.
                s.Exec("BEGIN IMMEDIATE", {});
                body(s);
                s.Exec("COMMIT", {});
                return;
            } catch (const RetryTransaction&) {
                Rollback();
                if (attempt >= 4) throw StoreUnavailable("a transaction kept conflicting");
            } catch (const SqliteError& e) {
                Rollback();
                // Busy and locked may pass, so they are tried again; other SQLite errors go out at
                // once as StoreUnavailable.
                const int primary = e.code & 0xFF;
                if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || attempt >= 4)
                    throw StoreUnavailable(e.what());
            } catch (...) {
                Rollback();
                throw;
            }
        }
    }

private:
    void Rollback() {
        // Autocommit is on when no transaction is open, because BEGIN failed or SQLite has rolled
        // back by itself, and ROLLBACK would then be an error. The result is ignored, so the error
        // being handled is not replaced.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

}  // namespace

std::unique_ptr<Database> OpenSqlite(const std::string& path) {
    return std::make_unique<SqliteDatabase>(path);
}

// The two URL schemes choose PostgreSQL, and other text is taken as a file path: "board.db" opens
// or creates that file.
std::unique_ptr<Database> OpenDatabase(const std::string& where) {
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0)
        return OpenPostgres(where);
    return OpenSqlite(where);
}

}  // namespace kickback::board
