/*
 * Keeps one entry per install and day in the runs table and works out where it ranks. Each
 * operation runs one body through db_->InTransaction; as that body may run again, verdicts and
 * lists are reset inside it. Ranking is the same everywhere, higher score first and then lower
 * seq, so the counting query and the ORDER BY clauses have to change together. Migrate comes
 * before the other calls, since it makes their table. Look only reads; Keep repeats the checks in
 * the transaction that writes.
 */
#include "app/board/store.hpp"

#include <algorithm>

namespace kickback::board {

namespace {

// Numbered, applied once each, in order, never edited once landed: a change is a new one.
struct Migration {
    int number;
    const char* sqlite;
    const char* postgres;
};

// Both texts of an entry have to give the same columns, since the statements below serve both
// databases. The primary key allows one row per day and install, the unique index one holder per
// day and run_hash. Only PostgreSQL gets runs_seq.
constexpr Migration kMigrations[] = {
    {1,
     "CREATE TABLE runs ("
     " day INTEGER NOT NULL, install TEXT NOT NULL, name TEXT,"
     " score DOUBLE PRECISION NOT NULL, frames INTEGER NOT NULL, run_hash TEXT NOT NULL,"
     " code TEXT NOT NULL, replay BLOB, seq BIGINT NOT NULL, PRIMARY KEY (day, install));"
     "CREATE UNIQUE INDEX runs_day_hash ON runs (day, run_hash);"
     "CREATE INDEX runs_day_rank ON runs (day, score DESC, seq);",
     "CREATE SEQUENCE runs_seq;"
     "CREATE TABLE runs ("
     " day INTEGER NOT NULL, install TEXT NOT NULL, name TEXT,"
     " score DOUBLE PRECISION NOT NULL, frames INTEGER NOT NULL, run_hash TEXT NOT NULL,"
     " code TEXT NOT NULL, replay BYTEA, seq BIGINT NOT NULL, PRIMARY KEY (day, install));"
     "CREATE UNIQUE INDEX runs_day_hash ON runs (day, run_hash);"
     "CREATE INDEX runs_day_rank ON runs (day, score DESC, seq);"},
};

int64_t Int(const SqlValue& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
    return 0;
}
double Real(const SqlValue& v) {
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    return 0;
}
std::optional<std::string> Text(const SqlValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return std::nullopt;
}
SqlValue Name(const std::optional<std::string>& name) {
    if (name) return *name;
    return std::monostate{};
}

// Entries that rank above (score, seq), and all of the day's.
Standing StandingOf(SqlSession& s, int32_t day, double score, int64_t seq) {
    // The rank is one more than the number of entries ahead. With (50, seq 1), (40, seq 2) and
    // (40, seq 5) on a day, the last has one ahead by score and one by seq: rank 3 of 3.
    Standing st;
    auto above = s.Exec(
        "SELECT COUNT(*) FROM runs WHERE day = $1 AND (score > $2 OR (score = $2 AND seq < $3))",
        {int64_t{day}, score, seq});
    auto all = s.Exec("SELECT COUNT(*) FROM runs WHERE day = $1", {int64_t{day}});
    st.rank = Int(above.at(0).at(0)) + 1;
    st.of = Int(all.at(0).at(0));
    st.best = score;
    return st;
}

struct Own {
    std::string hash;
    double score = 0;
    int64_t seq = 0;
};

// With forUpdate PostgreSQL locks the row until the transaction ends, so two submissions of one
// install cannot both judge against the same old score. SQLite has no such clause. A missing row
// locks nothing; two first entries then meet at the primary key.
std::optional<Own> OwnEntry(SqlSession& s, int32_t day, const std::string& install,
                            bool forUpdate) {
    auto rows = s.Exec(std::string("SELECT run_hash, score, seq FROM runs WHERE day = $1 AND "
                                   "install = $2") +
                           (forUpdate ? " FOR UPDATE" : ""),
                       {int64_t{day}, install});
    if (rows.empty()) return std::nullopt;
    return Own{Text(rows[0][0]).value_or(""), Real(rows[0][1]), Int(rows[0][2])};
}

bool TakenByAnother(SqlSession& s, int32_t day, const std::string& install,
                    const std::string& hash) {
    return !s.Exec("SELECT 1 FROM runs WHERE day = $1 AND run_hash = $2 AND install <> $3",
                   {int64_t{day}, hash, install})
                .empty();
}

}  // namespace

Board::Board(std::unique_ptr<Database> db) : db_(std::move(db)) {}

void Board::Migrate() {
    const bool pg = db_->Postgres();
    db_->InTransaction([&](SqlSession& s) {
        // Several processes may start at once on one PostgreSQL: one applies, the rest wait.
        if (pg) s.Exec("SELECT pg_advisory_xact_lock(8600026)");
        s.Exec("CREATE TABLE IF NOT EXISTS board_migrations (version INTEGER PRIMARY KEY)");
        std::vector<int64_t> done;
        for (auto& row : s.Exec("SELECT version FROM board_migrations"))
            done.push_back(Int(row.at(0)));
        for (const Migration& m : kMigrations) {
            if (std::find(done.begin(), done.end(), m.number) != done.end()) continue;
            // The schema change and its number are committed together, so a failure leaves neither
            // and the next start applies it again.
            s.Exec(pg ? m.postgres : m.sqlite);
            s.Exec("INSERT INTO board_migrations (version) VALUES ($1)", {int64_t{m.number}});
        }
    });
}

// Writes `out` only for Seen::Same. An install that has another run on the board still gets New,
// unless someone else holds this hash.
Seen Board::Look(int32_t day, const std::string& install, const std::string& hash, Standing& out) {
    Seen seen = Seen::New;
    db_->InTransaction([&](SqlSession& s) {
        seen = Seen::New;
        std::optional<Own> own = OwnEntry(s, day, install, false);
        if (own && own->hash == hash) {
            seen = Seen::Same;
            out = StandingOf(s, day, own->score, own->seq);
        } else if (TakenByAnother(s, day, install, hash)) {
            seen = Seen::Taken;
        }
    });
    return seen;
}

Seen Board::Keep(const NewRun& run, Standing& out) {
    const bool pg = db_->Postgres();
    // The next arrival's place among equal metres: PostgreSQL's sequence; SQLite has one writer.
    const std::string seq =
        pg ? "nextval('runs_seq')" : "(SELECT COALESCE(MAX(seq), 0) + 1 FROM runs)";
    Seen seen = Seen::New;
    db_->InTransaction([&](SqlSession& s) {
        seen = Seen::New;
        const int64_t day = run.day;
        if (TakenByAnother(s, run.day, run.install, run.hash)) {
            seen = Seen::Taken;
            return;
        }
        std::optional<Own> own = OwnEntry(s, run.day, run.install, pg);
        // The same run sent again changes nothing, not even the name, and reports the standing it
        // already has.
        if (own && own->hash == run.hash) {
            seen = Seen::Same;
            out = StandingOf(s, run.day, own->score, own->seq);
            return;
        }
        bool changed = false;
        if (!own) {
            s.Exec(
                "INSERT INTO runs (day, install, name, score, frames, run_hash, code, seq) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, " +
                    seq + ")",
                {day, run.install, Name(run.name), run.score, int64_t{run.frames}, run.hash,
                 run.code});
            changed = true;
        } else if (run.score > own->score) {
            // The stored replay shows the old run, so it is dropped. A fresh seq puts the improved
            // entry behind those already at that score: 50 (seq 1) raised to 60 with seq 3 ranks
            // below a 60 with seq 2. An equal score does not come here and keeps its earlier seq.
            s.Exec(
                "UPDATE runs SET score = $3, frames = $4, run_hash = $5, code = $6, "
                "replay = NULL, seq = " +
                    seq + " WHERE day = $1 AND install = $2",
                {day, run.install, run.score, int64_t{run.frames}, run.hash, run.code});
            changed = true;
        }
        // Applies even when the score was not better; a run without a name leaves the stored one
        // alone.
        if (run.name)
            s.Exec("UPDATE runs SET name = $3 WHERE day = $1 AND install = $2",
                   {day, run.install, *run.name});
        // The database chose seq, so the entry is read back before it is ranked.
        own = OwnEntry(s, run.day, run.install, false);
        if (!own) throw RetryTransaction("the entry went missing");
        out = StandingOf(s, run.day, own->score, own->seq);
        // Without `changed`, a weaker run from the day's leader would put its replay on the entry
        // of the better one.
        if (changed && out.rank == 1) {
            // The day's best keeps its replay, for the ghost; the bests it overtook let theirs go.
            s.Exec("UPDATE runs SET replay = $3 WHERE day = $1 AND install = $2",
                   {day, run.install, Blob{run.replay}});
            s.Exec(
                "UPDATE runs SET replay = NULL WHERE day = $1 AND install <> $2 AND replay IS "
                "NOT NULL AND (score < $3 OR (score = $3 AND seq > $4))",
                {day, run.install, own->score, own->seq});
        }
    });
    return seen;
}

void Board::Rename(int32_t day, const std::string& install, const std::string& name) {
    db_->InTransaction([&](SqlSession& s) {
        s.Exec("UPDATE runs SET name = $3 WHERE day = $1 AND install = $2",
               {int64_t{day}, install, name});
    });
}

std::vector<Entry> Board::Top(int32_t day, int n, int64_t& of) {
    std::vector<Entry> out;
    db_->InTransaction([&](SqlSession& s) {
        out.clear();
        of = Int(s.Exec("SELECT COUNT(*) FROM runs WHERE day = $1", {int64_t{day}}).at(0).at(0));
        // Ordered as StandingOf counts, so a row's position plus one is its rank.
        auto rows = s.Exec(
            "SELECT name, score FROM runs WHERE day = $1 ORDER BY score DESC, seq ASC LIMIT $2",
            {int64_t{day}, int64_t{n}});
        for (size_t i = 0; i < rows.size(); ++i)
            out.push_back({static_cast<int64_t>(i) + 1, Text(rows[i][0]), Real(rows[i][1])});
    });
    return out;
}

std::vector<Entry> Board::Around(int32_t day, const std::string& install, int reach,
                                 Standing& you) {
    std::vector<Entry> out;
    db_->InTransaction([&](SqlSession& s) {
        out.clear();
        you = {};
        std::optional<Own> own = OwnEntry(s, day, install, false);
        if (!own) {
            you.of =
                Int(s.Exec("SELECT COUNT(*) FROM runs WHERE day = $1", {int64_t{day}}).at(0).at(0));
            return;
        }
        you = StandingOf(s, day, own->score, own->seq);
        // The window is cut at the top of the board. Rank 10 with reach 3 gives first 7, limit 7
        // and offset 6, so ranks 7 to 13; rank 2 gives first 1, limit 5 and offset 0, so ranks 1
        // to 5.
        const int64_t first = std::max<int64_t>(1, *you.rank - reach);
        auto rows = s.Exec(
            "SELECT install, name, score FROM runs WHERE day = $1 ORDER BY score DESC, seq ASC "
            "LIMIT $2 OFFSET $3",
            {int64_t{day}, *you.rank - first + 1 + reach, first - 1});
        for (size_t i = 0; i < rows.size(); ++i)
            out.push_back({first + static_cast<int64_t>(i), Text(rows[i][1]), Real(rows[i][2]),
                           Text(rows[i][0]) == install});
    });
    return out;
}

std::optional<std::vector<uint8_t>> Board::Best(int32_t day) {
    std::optional<std::vector<uint8_t>> out;
    db_->InTransaction([&](SqlSession& s) {
        out.reset();
        auto rows =
            s.Exec("SELECT replay FROM runs WHERE day = $1 ORDER BY score DESC, seq ASC LIMIT 1",
                   {int64_t{day}});
        // A NULL replay is not a Blob, so it gives nothing, just as a day without entries does.
        if (!rows.empty())
            if (auto* b = std::get_if<Blob>(&rows[0][0])) out = b->bytes;
    });
    return out;
}

}  // namespace kickback::board
