// The board on PostgreSQL, for several board processes on one server: a pool of connections,
// each transaction on one; a lost connection is dropped and the transaction tried again on a new
// one (a submission is idempotent, so a commit whose answer was lost is safe to repeat).
#include <pqxx/pqxx>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/board/store.hpp"

namespace kickback::board {

namespace {

// Column types as PostgreSQL numbers them.
constexpr pqxx::oid kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kBytea = 17,
                    kOid = 26;

// Runs SQL inside a transaction that InTransaction opens and commits. It holds a reference, so it
// must not outlive that pqxx::work.
class PgSession : public SqlSession {
public:
    explicit PgSession(pqxx::work& w) : w_(w) {}

    std::vector<SqlRow> Exec(const std::string& sql, const std::vector<SqlValue>& params) override {
        pqxx::result r;
        // Without parameters the text goes as a plain query, which may hold several statements;
        // PostgreSQL takes a single statement when parameters are sent.
        if (params.empty()) {
            r = w_.exec(sql);
        } else {
            // `values` points into the strings of `text`, so `text` gets its full size first and a
            // string is finished before its c_str() is taken. An entry left at nullptr is sent as
            // NULL.
            std::vector<std::string> text(params.size());
            std::vector<const char*> values(params.size(), nullptr);
            for (size_t i = 0; i < params.size(); ++i) {
                const SqlValue& v = params[i];
                if (auto* n = std::get_if<int64_t>(&v)) {
                    text[i] = std::to_string(*n);
                } else if (auto* d = std::get_if<double>(&v)) {
                    char buf[40];
                    std::snprintf(buf, sizeof buf, "%.17g", *d);  // round-trips exactly
                    text[i] = buf;
                } else if (auto* s = std::get_if<std::string>(&v)) {
                    text[i] = *s;
                } else if (auto* b = std::get_if<Blob>(&v)) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    // The hex input form of bytea: bytes 0x0A 0xFF become \x0aff, high half first.
                    text[i] = "\\x";
                    for (uint8_t c : b->bytes) {
                        text[i] += kHex[c >> 4];
                        text[i] += kHex[c & 15];
                    }
                } else {
                    continue;  // NULL
                }
                values[i] = text[i].c_str();
            }
            r = w_.exec_params(sql, pqxx::prepare::make_dynamic_params(values));
        }
        std::vector<SqlRow> rows;
        for (const auto& row : r) {
            SqlRow out;
            for (const auto& f : row) {
                if (f.is_null()) {
                    out.emplace_back(std::monostate{});
                    continue;
                }
                // The column's type decides the variant. Types not named here arrive as their
                // text, among them numeric, which PostgreSQL gives for SUM over a bigint column.
                switch (f.type()) {
                    case kInt8:
                    case kInt4:
                    case kInt2:
                    case kOid:
                        out.emplace_back(f.as<int64_t>());
                        break;
                    case kFloat8:
                    case kFloat4:
                        out.emplace_back(f.as<double>());
                        break;
                    case kBytea: {
                        pqxx::binarystring b(f);
                        out.emplace_back(Blob{std::vector<uint8_t>(b.begin(), b.end())});
                        break;
                    }
                    default:
                        out.emplace_back(std::string(f.c_str(), f.size()));
                        break;
                }
            }
            rows.push_back(std::move(out));
        }
        return rows;
    }

private:
    pqxx::work& w_;
};

// Keeps a pool of idle connections. A connection belongs to one transaction between Acquire and
// Release, so the mutex guards just the list and transactions can run side by side.
class PostgresDatabase : public Database {
public:
    explicit PostgresDatabase(std::string url) : url_(std::move(url)) {
        // Fails at start, with the reason, rather than at the first request.
        Release(Acquire());
    }

    bool Postgres() const override { return true; }

    // Runs `body` and commits, starting over in a new transaction after a failure worth repeating.
    // `body` may thus run several times and must set afresh whatever it writes outside the
    // database. An exception not caught here passes to the caller, with the transaction rolled
    // back and its connection closed.
    void InTransaction(const std::function<void(SqlSession&)>& body) override {
        // PostgreSQL restarting takes a few seconds: keep trying for a while, then say 503.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        for (int attempt = 0;; ++attempt) {
            // Declared outside the try so that it outlives the work object, whose rollback during
            // unwinding needs the connection.
            std::unique_ptr<pqxx::connection> c;
            bool keep = true;
            std::string why;
            try {
                c = Acquire();
                pqxx::work w(*c);
                PgSession s(w);
                body(s);
                w.commit();
                Release(std::move(c));
                return;
            } catch (const RetryTransaction& e) {
                why = e.what();
            } catch (const pqxx::broken_connection& e) {
                keep = false;
                why = e.what();
            } catch (const pqxx::in_doubt_error& e) {
                // The connection broke during the commit and the outcome is unknown, so `body`
                // runs again on another connection.
                keep = false;
                why = e.what();
            } catch (const pqxx::sql_error& e) {
                const std::string state = e.sqlstate();
                // Unique keys raced, serialization or deadlock: try again. A server going away
                // (class 08, 57P0x): a new connection. Anything else is a fault of ours.
                const bool race = state == "23505" || state == "40001" || state == "40P01";
                // rfind(prefix, 0) == 0 tests the start of the code: 08006 and 57P01 match, 57014
                // does not.
                const bool gone = state.rfind("08", 0) == 0 || state.rfind("57P0", 0) == 0;
                if (!race && !gone) throw StoreUnavailable(e.what());
                keep = !gone;
                why = e.what();
            } catch (const pqxx::failure& e) {
                keep = false;
                why = e.what();
            }
            // `c` is null when Acquire itself failed. A connection not released here is closed
            // when this pass of the loop ends.
            if (c && keep && c->is_open()) Release(std::move(c));
            if (!keep && attempt == 0)
                std::fprintf(stderr,
                             "kickback-board: lost a database connection (%s); trying again\n",
                             why.c_str());
            // The waits grow 50, 100 and so on up to 500 ms. The first 21 alone add up to 8.25 s,
            // so the deadline comes before the attempt limit.
            if (std::chrono::steady_clock::now() >= giveUp || attempt >= 40)
                throw StoreUnavailable("the database is unavailable: " + why);
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::min(50 * (attempt + 1), 500)));
        }
    }

private:
    std::unique_ptr<pqxx::connection> Acquire() {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                auto c = std::move(idle_.back());
                idle_.pop_back();
                return c;
            }
        }
        try {
            return std::make_unique<pqxx::connection>(url_);
        } catch (const pqxx::broken_connection&) {
            // Left as it is so that InTransaction can try again; a StoreUnavailable would leave
            // its loop at once.
            throw;
        } catch (const std::exception& e) {
            throw StoreUnavailable(std::string("cannot connect to PostgreSQL: ") + e.what());
        }
    }
    void Release(std::unique_ptr<pqxx::connection> c) {
        std::lock_guard lock(mutex_);
        // With 64 idle already, the connection handed in is closed instead of kept.
        if (idle_.size() < 64) idle_.push_back(std::move(c));
    }

    std::string url_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<pqxx::connection>> idle_;
};

}  // namespace

std::unique_ptr<Database> OpenPostgres(const std::string& url) {
    try {
        return std::make_unique<PostgresDatabase>(url);
    } catch (const pqxx::failure& e) {
        // Acquire lets broken_connection through, and at start there is no retry loop around it,
        // so it is translated here.
        throw StoreUnavailable(std::string("cannot connect to PostgreSQL: ") + e.what());
    }
}

}  // namespace kickback::board
