#include "game/data/save_file.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>

#include "platform/files/files.hpp"
#include "platform/nrbf/nrbf.hpp"

#ifndef KB_LIBRARY_NAME
#error "KB_LIBRARY_NAME must name the game's code library (set by the build)"
#endif

namespace kickback {

namespace nrbf = kb::nrbf;
using nrbf::BinaryType;
using nrbf::PrimitiveType;

namespace {

constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;
constexpr int32_t kFirstArrayId = 3;

const std::array<nrbf::MemberInfo, 12>& Members() {
    static const std::array<nrbf::MemberInfo, 12> members = {{
        {"_currentLevel", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
        {"_musicOn", BinaryType::Primitive, PrimitiveType::Boolean, {}, 0},
        {"_soundOn", BinaryType::Primitive, PrimitiveType::Boolean, {}, 0},
        {"_coins", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
        {"_best", BinaryType::Primitive, PrimitiveType::Single, {}, 0},
        {"_mundo", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
        {"_nArma", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
        {"_vibrate", BinaryType::Primitive, PrimitiveType::Boolean, {}, 0},
        {"_cantupdateguns", BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0},
        {"_updateguns", BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0},
        {"_precios", BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0},
        {"_guns", BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0},
    }};
    return members;
}

using Fail = kb::Result<GameData>;

// Reads one member, or says why it cannot be read.
struct MemberReader {
    const nrbf::Graph& graph;
    const nrbf::ClassObject& root;
    std::string error;

    const nrbf::Value* Get(const char* name) {
        const nrbf::Value* v = root.Find(name);
        if (!v && error.empty()) error = std::string("member ") + name + " is missing";
        return v;
    }
    int32_t Int(const char* name) {
        const nrbf::Value* v = Get(name);
        if (!v) return 0;
        if (auto i = v->AsInt32()) return *i;
        if (error.empty()) error = std::string("member ") + name + " is not a 32-bit integer";
        return 0;
    }
    bool Bool(const char* name) {
        const nrbf::Value* v = Get(name);
        if (!v) return false;
        if (auto b = v->AsBool()) return *b;
        if (error.empty()) error = std::string("member ") + name + " is not a boolean";
        return false;
    }
    float Single(const char* name) {
        const nrbf::Value* v = Get(name);
        if (!v) return 0;
        if (auto f = v->AsSingle()) return *f;
        if (error.empty()) error = std::string("member ") + name + " is not a float";
        return 0;
    }
    std::vector<int32_t> Ints(const char* name) {
        const nrbf::Value* v = Get(name);
        if (!v || v->IsNull()) return {};  // a null array is repaired like an empty one
        const nrbf::PrimitiveArray* a =
            v->kind == nrbf::Value::Kind::Reference ? graph.FindPrimitiveArray(v->ref) : nullptr;
        if (a) {
            if (auto ints = a->AsInt32s()) return std::move(*ints);
        }
        if (error.empty()) error = std::string("member ") + name + " is not an array of integers";
        return {};
    }
};

// Stored arrays come to the lengths the game indexes: shorter ones keep their elements and take
// the defaults for the missing positions; positions past the end, which nothing reads, are
// dropped. Kept whole, a long array read from a file within the size limit would be written
// back four bytes an element and refused on the next start.
std::vector<int32_t> Fitted(std::vector<int32_t> stored, const std::vector<int32_t>& defaults) {
    stored.resize(std::min(stored.size(), defaults.size()));
    for (size_t k = stored.size(); k < defaults.size(); ++k)
        stored.push_back(defaults[k]);
    return stored;
}

}  // namespace

std::string_view GameLibraryName() {
    return KB_LIBRARY_NAME;
}

std::string SaveFilePath() {
    return kb::PersistentDataPath() + std::string(kSaveFileName);
}

std::vector<uint8_t> EncodeGameData(const GameData& data, std::string_view libraryName) {
    nrbf::Writer w;
    w.Reserve(504 + libraryName.size() + 4 * (data.Guns().size() + 30));
    w.Header(kRootId, -1, 1, 0);
    w.BinaryLibrary(kLibraryId, libraryName);
    w.ClassWithMembersAndTypes(kRootId, "GameData", Members(), kLibraryId);
    w.Int32(data.Level());
    w.Boolean(data.MusicOn());
    w.Boolean(data.SoundOn());
    w.Int32(data.Coins());
    w.Single(data.Best());
    w.Int32(data.Mundo());
    w.Int32(data.Arma());
    w.Boolean(data.Vibrate());
    for (int32_t k = 0; k < 4; ++k)
        w.MemberReference(kFirstArrayId + k);
    w.ArraySinglePrimitive(kFirstArrayId + 0, data.CantUpdateGuns());
    w.ArraySinglePrimitive(kFirstArrayId + 1, data.UpdateGuns());
    w.ArraySinglePrimitive(kFirstArrayId + 2, data.Precios());
    w.ArraySinglePrimitive(kFirstArrayId + 3, data.Guns());
    w.MessageEnd();
    return w.Take();
}

kb::Result<GameData> DecodeGameData(std::span<const uint8_t> bytes, int maxGuns) {
    if (bytes.size() > kMaxSaveFileBytes) {
        return Fail::Fail("larger than a save file can be (" + std::to_string(bytes.size()) +
                          " bytes, at most " + std::to_string(kMaxSaveFileBytes) + ")");
    }
    try {
        auto graph = nrbf::Read(bytes);
        if (!graph) return Fail::Fail(graph.error());
        const nrbf::ClassObject* root = graph->Root();
        if (!root) return Fail::Fail("the root object is not a class");
        if (root->Name() != "GameData") {
            return Fail::Fail("the root object is " + root->Name() + ", not GameData");
        }

        MemberReader in{graph.value(), *root, {}};
        GameData d;
        d.SetLevel(in.Int("_currentLevel"));
        d.SetMusicOn(in.Bool("_musicOn"));
        d.SetSoundOn(in.Bool("_soundOn"));
        d.SetCoins(in.Int("_coins"));
        d.SetBest(in.Single("_best"));
        d.SetMundo(in.Int("_mundo"));
        d.SetArma(in.Int("_nArma"));
        d.SetVibrate(in.Bool("_vibrate"));
        d.SetCantUpdateGuns(Fitted(in.Ints("_cantupdateguns"), GameData::DefaultCantUpdateGuns()));
        d.SetUpdateGuns(Fitted(in.Ints("_updateguns"), GameData::DefaultUpdateGuns()));
        d.SetPrecios(Fitted(in.Ints("_precios"), GameData::DefaultPrecios()));
        d.SetGunsArray(Fitted(in.Ints("_guns"), GameData::DefaultGuns()));
        if (!in.error.empty()) return Fail::Fail(in.error);

        // A best that is not a number (or is infinite) could never be beaten: start again at 0.
        if (!std::isfinite(d.Best())) d.SetBest(0);
        // At least one gun is always unlocked, and no more than the game has: a hand-edited
        // count above it would show guns to play that do not exist (the menu's new-gun badge).
        d.SetMundo(std::clamp(d.Mundo(), 1, std::max(maxGuns, 1)));
        // The selected gun must be unlocked and one the game has.
        const int lastGun = std::min(d.Mundo(), std::max(maxGuns, 1));
        d.SetArma(std::clamp(d.Arma(), 1, lastGun));
        return kb::Result<GameData>::Ok(std::move(d));
    } catch (const std::bad_alloc&) {
        return Fail::Fail("out of memory while decoding the record");
    }
}

kb::Result<GameData> ReadGameDataFile(const std::string& path, int maxGuns) {
    kb::FileRead file = kb::ReadFile(path, kMaxSaveFileBytes);
    if (file.status != kb::ReadStatus::Ok)
        return Fail::Fail("cannot read " + path + ": " + file.reason);
    return DecodeGameData(file.bytes, maxGuns);
}

std::optional<GameData> LoadGameData(const std::string& path, int maxGuns) {
    auto r = ReadGameDataFile(path, maxGuns);
    if (!r) return std::nullopt;
    return std::move(r).value();
}

bool SaveGameData(const std::string& path, const GameData& data) {
    std::string why;
    return SaveGameData(path, data, why);
}

bool SaveGameData(const std::string& path, const GameData& data, std::string& why) {
    kb::SaveOutcome outcome;
    return SaveGameData(path, data, why, outcome);
}

bool SaveGameData(const std::string& path, const GameData& data, std::string& why,
                  kb::SaveOutcome& outcome) {
    try {
        const std::vector<uint8_t> bytes = EncodeGameData(data);
        // The reader is the judge: a file it would refuse costs the player everything on the
        // next start, while keeping the old one costs only this save.
        if (bytes.size() > kMaxSaveFileBytes) {
            why = "the record is too large to save (" + std::to_string(bytes.size()) + " bytes)";
            return false;
        }
        if (auto check = DecodeGameData(bytes); !check) {
            why = "the record would not load again (" + check.error() + ")";
            return false;
        }
        return kb::AtomicReplace(path, bytes, why, outcome);
    } catch (const std::bad_alloc&) {
        why = "out of memory";
        return false;
    }
}

}  // namespace kickback

namespace kickback {

SaveFileKeeper::SaveFileKeeper(std::string path, Say say)
    : path_(std::move(path)), say_(std::move(say)) {}

void SaveFileKeeper::Tell(const std::string& line) {
    if (say_) {
        say_(line);
    } else {
        std::fprintf(stderr, "kickback: %s\n", line.c_str());
    }
}

void SaveFileKeeper::Refuse(std::string shortWhy) {
    savingAllowed_ = false;
    whyNotSaving_ = std::move(shortWhy);
}

std::optional<GameData> SaveFileKeeper::Load(int maxGuns) {
    savingAllowed_ = true;
    moveAsideFirst_ = false;
    onDisk_.clear();
    whyNotSaving_.clear();
    problem_.clear();
    last_ = kb::SaveOutcome();
    unsettled_ = false;
    if (path_.empty() || path_ == kSaveFileName) {
        // No data folder: writing "/test3.dat" or into the current folder would scatter saves.
        Refuse("there is no data folder");
        Tell("no data folder, so this game will not be saved");
        return std::nullopt;
    }
    const std::string name = path_.substr(path_.find_last_of('/') + 1);
    const bool link = kb::IsLink(path_);
    kb::FileRead file = kb::ReadFile(path_, kMaxSaveFileBytes);
    std::string whyNot;
    switch (file.status) {
        case kb::ReadStatus::Ok:
            break;
        case kb::ReadStatus::Missing:
            // A first launch (or a link made ready for the first save).
            kb::RemoveLeftoverTemp(path_);
            return std::nullopt;
        case kb::ReadStatus::NoPermission:
        case kb::ReadStatus::NotRegular:
            // Not ours to replace: the player may be able to fix it and keep the progress.
            Refuse(name + " cannot be read (" + file.reason + ")");
            Tell("cannot read " + path_ + " (" + file.reason +
                 "); playing without saving so that it is not replaced");
            return std::nullopt;
        case kb::ReadStatus::TooLarge:
        case kb::ReadStatus::Failed:
            whyNot = file.reason;
            break;
    }
    std::optional<GameData> loaded;
    if (whyNot.empty()) {
        auto decoded = DecodeGameData(file.bytes, maxGuns);
        if (decoded) {
            loaded = std::move(decoded).value();
        } else {
            whyNot = decoded.error();
        }
    }
    if (!loaded && link) {
        // A link names a file somebody chose; when it is not a save, it is theirs, not ours to
        // move or replace.
        Refuse(name + " is a link to a file that is not a save");
        Tell(path_ + " is a link to " + kb::ResolveLinks(path_) + ", which is not a save (" +
             whyNot + "); playing without saving so that it is not replaced");
        return std::nullopt;
    }
    kb::RemoveLeftoverTemp(path_);
    if (!loaded) {
        moveAsideFirst_ = true;
        whyNotLoaded_ = whyNot;
    } else {
        onDisk_ = std::move(file.bytes);
    }
    return loaded;
}

bool SaveFileKeeper::Failed(std::string why) {
    if (problem_.empty()) {
        // Once, at the first failure: every later save tries again and says nothing new until
        // one goes through.
        Tell("cannot save to " + path_ + ": " + why +
             "; playing on, and trying again at the next save");
    }
    problem_ = std::move(why);
    return false;
}

void SaveFileKeeper::Settle() {
    if (!unsettled_ || !last_.Known()) return;
    unsettled_ = false;
    if (last_.Ok()) {
        if (!problem_.empty()) Tell("saved to " + path_ + " again");
        problem_.clear();
        return;
    }
    // The file keeps what it held before: the next save writes the record whatever it holds.
    onDisk_.clear();
    Failed(last_.Why());
}

bool SaveFileKeeper::Save(const GameData& data) {
    Settle();
    if (!savingAllowed_) {
        problem_ = whyNotSaving_;
        return false;
    }
    // A data folder deleted while the game runs is made again, so that what follows is kept.
    const std::string folder = kb::FolderOf(path_);
    if (!kb::Exists(folder)) {
        if (std::string why = kb::EnsureFolder(folder); !why.empty()) {
            if (problem_.empty()) {
                Tell("the data folder " + folder + " is gone and cannot be made again: " + why);
            }
            return Failed("its folder is gone and cannot be made again");
        }
        Tell("the data folder " + folder + " was gone; made it again");
    }
    if (moveAsideFirst_ && kb::Exists(path_)) {
        const kb::MovedAside m = kb::MoveAside(path_);
        if (!m.ok) {
            Refuse(path_.substr(path_.find_last_of('/') + 1) +
                   " did not load and cannot be moved aside");
            problem_ = whyNotSaving_;
            Tell(path_ + " did not load (" + whyNotLoaded_ + ") and cannot be moved aside (" +
                 m.reason + "); playing without saving");
            return false;
        }
        Tell(path_ + " did not load (" + whyNotLoaded_ + "); kept it as " + m.keptAs +
             (m.removed.empty() ? "" : " and removed the oldest copy, " + m.removed) +
             "; starting fresh");
    }
    moveAsideFirst_ = false;
    std::vector<uint8_t> bytes;
    try {
        bytes = EncodeGameData(data);
    } catch (const std::bad_alloc&) {
        return Failed("out of memory");
    }
    // Unchanged: nothing to write, provided the file is still the one we know (a size check
    // catches a file removed or replaced behind the game's back).
    if (!onDisk_.empty() && bytes == onDisk_ &&
        kb::FileSize(path_) == static_cast<int64_t>(onDisk_.size()))
        return true;
    onDisk_.clear();
    std::string why;
    kb::SaveOutcome outcome;
    if (!SaveGameData(path_, data, why, outcome)) return Failed(why);
    ++writes_;
    onDisk_ = std::move(bytes);
    last_ = std::move(outcome);
    unsettled_ = true;
    Settle();
    return true;
}

}  // namespace kickback
