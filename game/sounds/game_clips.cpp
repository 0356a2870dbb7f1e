#include "game/sounds/game_clips.hpp"

#include "game/sounds/sound_kit.hpp"

namespace kickback::sounds {

GameClips Synthesize() {
    GameClips c;
    c.musica = BuildMusica();
    c.explosion = BuildExplosion();
    c.box1 = BuildBox1();
    c.box2 = BuildBox2();
    c.suelo1 = BuildSuelo(1);
    c.suelo2 = BuildSuelo(2);
    c.win = BuildWin();
    c.countscore = BuildCountScore();
    c.zoom = BuildZoom();
    c.best = BuildBest();
    c.newgun = BuildNewGun();
    c.touch = BuildTouch();
    c.touchinfo = BuildTouchInfo();
    c.touchgun = BuildTouchGun();
    c.touchlocked = BuildTouchLocked();
    c.coin1 = BuildCoin(1);
    c.coin2 = BuildCoin(2);
    c.coin3 = BuildCoin(3);
    for (int gun = 1; gun <= 9; ++gun)
        c.shots[static_cast<std::size_t>(gun - 1)] = BuildShot(gun);
    return c;
}

const GameClips& Clips() {
    static const GameClips clips = Synthesize();
    return clips;
}

kb::Clip ShotClip(int gunNumber) {
    if (gunNumber < 1 || gunNumber > 9) return nullptr;
    return Clips().shots[static_cast<std::size_t>(gunNumber - 1)];
}

std::vector<kb::Clip> AllClips(const GameClips& c) {
    std::vector<kb::Clip> all{c.musica,    c.explosion,  c.box1,        c.box2,  c.suelo1, c.suelo2,
                              c.win,       c.countscore, c.zoom,        c.best,  c.newgun, c.touch,
                              c.touchinfo, c.touchgun,   c.touchlocked, c.coin1, c.coin2,  c.coin3};
    all.insert(all.end(), c.shots.begin(), c.shots.end());
    return all;
}

}  // namespace kickback::sounds
